// Drawing of the classic 3D look with Xlib lines and fills and Xft text, into
// an off-screen pixmap that is copied to the window in one go (no flicker).
#pragma once

#include "window/window_record.h"

#include <X11/Xft/Xft.h>

#include <string>

namespace layer {

// The classic grey scheme that dialogs, buttons and message boxes share.
namespace classic {
constexpr unsigned face = 0xC0C0C0;       // dialog and button face (COLOR_BTNFACE)
constexpr unsigned highlight = 0xFFFFFF;  // outer lit edge
constexpr unsigned light = 0xDFDFDF;      // inner lit edge
constexpr unsigned shadow = 0x808080;     // inner shaded edge, etched lines
constexpr unsigned darkShadow = 0x000000; // outer shaded edge
constexpr unsigned text = 0x000000;
constexpr unsigned window = 0xFFFFFF; // the inside of radio marks
constexpr unsigned signYellow = 0xFFFF00;
} // namespace classic

struct Canvas {
    Display* display = nullptr;
    Window target = 0;
    Pixmap pixmap = 0;
    GC gc = nullptr;
    XftDraw* text = nullptr;
    int width = 0, height = 0;
};

// A canvas the size of the window's client area.
Canvas beginCanvas(HWND window);
// Copies the canvas to its window and frees it.
void endCanvas(Canvas& canvas);

void fillRect(Canvas& canvas, const RECT& rect, unsigned rgb);

// The raised face of a push button (lit top-left, shaded bottom-right), or its
// pressed look; both fill the inside with the face colour.
void drawPushButtonFrame(Canvas& canvas, const RECT& rect, bool pushed);
// A group box's frame: a shaded line with a lit one beside it.
void drawEtchedFrame(Canvas& canvas, const RECT& rect);
// The dotted rectangle of the keyboard focus, every other pixel set.
void drawFocusRect(Canvas& canvas, const RECT& rect);
// A radio button's round mark in a `size` square at (x, y).
constexpr int radioMarkSize = 12;
void drawRadioMark(Canvas& canvas, int x, int y, bool checked, bool pushed);
// Message box signs in a 32 x 32 square: a yellow warning triangle with an
// exclamation mark, a red disc with a white cross, a blue disc with an "i".
constexpr int signSize = 32;
void drawExclamationSign(Canvas& canvas, int x, int y);
void drawErrorSign(Canvas& canvas, int x, int y);
void drawInformationSign(Canvas& canvas, int x, int y);

// Text without its mnemonic markers ("&&" is a literal ampersand).
std::string withoutMnemonics(const std::string& text);

enum class TextAlign { Left, Centre };
// One line of ANSI text in `font`, vertically centred in `rect`; returns where it went.
RECT drawTextLine(Canvas& canvas, HFONT font, const std::string& text, const RECT& rect,
                  TextAlign align, unsigned rgb);
// The same line at an exact top-left position; `mnemonics` false draws every
// ampersand as it is (message box texts).
void drawTextAt(Canvas& canvas, HFONT font, const std::string& text, int x, int top, unsigned rgb,
                bool mnemonics = true);

struct TextExtent {
    int width = 0, height = 0;
};
// The space one line of ANSI text takes in `font` (mnemonic markers removed
// unless `mnemonics` is false).
TextExtent measureTextLine(HFONT font, const std::string& text, bool mnemonics = true);

} // namespace layer
