// What a window's styles mean, in one place: the frame the layer assumes
// around it, and what the window manager is told (decorations and functions,
// size hints, state, type). Windows reports the frame through
// GetSystemMetrics; CreateWindowExA subtracts it again, so a client area asked
// for through those metrics comes out exactly.
#pragma once

#include "window/window_record.h"

namespace layer {

constexpr int dialogFrameWidth = 3;
constexpr int dialogFrameHeight = 3;
constexpr int captionHeight = 19;
// Tool windows have the shorter caption of small windows, as on Windows.
constexpr int toolCaptionHeight = 16;
constexpr int borderWidth = 1;

struct FrameInsets {
    int left, top, right, bottom;
};

// The states of _NET_WM_STATE a style asks for.
enum WindowManagerState : unsigned {
    StateAbove = 1u << 0,
    StateSkipTaskbar = 1u << 1,
    StateSkipPager = 1u << 2,
};

enum class WindowManagerType { Normal, Utility };

struct WindowStyleTraits {
    FrameInsets insets = {0, 0, 0, 0}; // non-client insets; none for child windows
    bool fixedSize = false;            // the window manager keeps the size (min = max)
    unsigned long motifFunctions = 0;  // _MOTIF_WM_HINTS, in Motif's bits
    unsigned long motifDecorations = 0;
    unsigned states = 0; // WindowManagerState bits
    WindowManagerType type = WindowManagerType::Normal;
};

WindowStyleTraits windowStyleTraits(DWORD style, DWORD exStyle);

// A top-level popup without frame that covers the primary monitor exactly: the
// window manager is asked to keep it above panels and docks.
bool isFullscreenPopup(const HWND__& window);

// Sets the outer rectangle and derives the client area from the window's styles.
void placeWindowRects(HWND__& window, int x, int y, int width, int height);

// Everything the window manager reads from a new top-level window.
void setWindowManagerHints(HWND window);
// Position, size and the fixed-size rule, again after a move.
void setSizeHints(HWND window);
void setWindowTitle(HWND window);

} // namespace layer
