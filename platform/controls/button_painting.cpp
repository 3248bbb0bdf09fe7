/*
 * Paints a button in its current state. paintButton opens a canvas on the window, picks one of
 * three painters by button type and closes the canvas again; the painters read the ButtonState but
 * never change it. Each painter first fills the whole canvas, which is needed because
 * buttonWindowProc answers WM_ERASEBKGND without erasing. Later drawing covers earlier drawing, so
 * the order of calls within a painter matters.
 */
#include "controls/button_state.h"
#include "controls/classic_colours.h"
#include "controls/classic_drawing.h"
#include "font/font_object.h"

#include <algorithm>

namespace {

// Counted from radioMarkSize, so a check box, whose square is one pixel wider, has only four
// pixels before its caption.
constexpr int markTextGap = 5;
constexpr int groupTextIndent = 8;

// Grey text with a lit copy below right, the classic disabled look.
RECT drawLabel(Canvas& c, HWND window, HFONT font, const RECT& area, TextAlign align) {
    if (window->style & WS_DISABLED) {
        const RECT lit = {area.left + 1, area.top + 1, area.right + 1, area.bottom + 1};
        // The lit copy goes first so that the grey text lies over it. The rectangle returned is
        // that of the unshifted text.
        drawTextLine(c, font, window->text, lit, align, classic::highlight);
        return drawTextLine(c, font, window->text, area, align, classic::shadow);
    }
    return drawTextLine(c, font, window->text, area, align, classic::text);
}

void paintPushButton(Canvas& c, HWND window, const ButtonState& state, HFONT font) {
    RECT face = {0, 0, c.width, c.height};
    fillRect(c, face, classic::face);
    if (buttonType(window) == BS_DEFPUSHBUTTON) {
        // A dark outline around the whole button marks the default one.
        fillRect(c, face, classic::darkShadow);
        // The frame, label and focus rectangle are all placed from face, so shrinking it moves
        // them inside the outline.
        face = {1, 1, c.width - 1, c.height - 1};
    }
    drawPushButtonFrame(c, face, state.pushed);
    // Only the label shifts when pressed; the focus rectangle below is still measured from face
    // and stays put.
    RECT label = face;
    if (state.pushed)
        label = {face.left + 1, face.top + 1, face.right + 1, face.bottom + 1};
    drawLabel(c, window, font, label, TextAlign::Centre);
    if (state.focused)
        drawFocusRect(c, {face.left + 3, face.top + 3, face.right - 3, face.bottom - 3});
}

void drawCheckBoxMark(Canvas& c, int x, int y, bool checked, bool pushed) {
    const int s = radioMarkSize + 1;
    fillRect(c, {x, y, x + s, y + s}, pushed ? classic::face : classic::window);
    RECT frame = {x, y, x + s, y + s};
    // A sunken square: shaded top-left, lit bottom-right, two rings deep.
    fillRect(c, {frame.left, frame.top, frame.right - 1, frame.top + 1}, classic::shadow);
    fillRect(c, {frame.left, frame.top, frame.left + 1, frame.bottom - 1}, classic::shadow);
    // The lit strips run the full width and height and are drawn after the shaded ones, so the
    // top-right and bottom-left corners end up lit. The inner ring follows the same pattern one
    // pixel further in.
    fillRect(c, {frame.left, frame.bottom - 1, frame.right, frame.bottom}, classic::highlight);
    fillRect(c, {frame.right - 1, frame.top, frame.right, frame.bottom}, classic::highlight);
    fillRect(c, {frame.left + 1, frame.top + 1, frame.right - 2, frame.top + 2},
             classic::darkShadow);
    fillRect(c, {frame.left + 1, frame.top + 1, frame.left + 2, frame.bottom - 2},
             classic::darkShadow);
    fillRect(c, {frame.left + 1, frame.bottom - 2, frame.right - 1, frame.bottom - 1},
             classic::light);
    fillRect(c, {frame.right - 2, frame.top + 1, frame.right - 1, frame.bottom - 1},
             classic::light);
    if (!checked)
        return;
    // A tick, three pixels thick.
    for (int i = 0; i < 7; ++i) {
        const int px = x + 3 + i;
        // The top of the stroke goes down from y + 5 to y + 7 over the first three columns, then
        // climbs from y + 6 at i = 3 to y + 3 at i = 6.
        const int py = i < 3 ? y + 5 + i : y + 7 - (i - 2);
        fillRect(c, {px, py, px + 1, py + 3}, classic::text);
    }
}

void paintMarkedButton(Canvas& c, HWND window, const ButtonState& state, HFONT font) {
    fillRect(c, {0, 0, c.width, c.height}, classic::face);
    const UINT type = buttonType(window);
    const int markY = (c.height - radioMarkSize) / 2;
    // Only BST_CHECKED draws as checked; any other check value looks unchecked.
    if (isRadioType(type))
        drawRadioMark(c, 0, markY, state.check == BST_CHECKED, state.pushed);
    else
        drawCheckBoxMark(c, 0, markY, state.check == BST_CHECKED, state.pushed);
    const RECT area = {radioMarkSize + markTextGap, 0, c.width, c.height};
    const RECT text = drawLabel(c, window, font, area, TextAlign::Left);
    // The focus rectangle surrounds the caption rather than the whole button, using the rectangle
    // drawLabel returned. It is clamped to the canvas, and a button without a caption shows none.
    if (state.focused && !window->text.empty())
        drawFocusRect(c, {std::max(0, static_cast<int>(text.left) - 1),
                          std::max(0, static_cast<int>(text.top) - 1),
                          std::min(c.width, static_cast<int>(text.right) + 2),
                          std::min(c.height, static_cast<int>(text.bottom) + 1)});
}

void paintGroupBox(Canvas& c, HWND window, HFONT font) {
    fillRect(c, {0, 0, c.width, c.height}, classic::face);
    // Measured before the frame is drawn, since the caption's height sets the frame's top: a
    // height of 13 puts it at 6, while an empty caption puts it at 0.
    const TextExtent extent = measureTextLine(font, window->text);
    // The frame runs through the middle of the caption's line.
    const int frameTop = window->text.empty() ? 0 : extent.height / 2;
    drawEtchedFrame(c, {0, frameTop, c.width, c.height});
    if (window->text.empty())
        return;
    // Clears the part of the frame behind the caption, with two pixels to spare on each side: a
    // caption 40 wide clears from 6 to 50. This has to come after the frame and before the label.
    fillRect(c, {groupTextIndent - 2, 0, groupTextIndent + extent.width + 2, extent.height},
             classic::face);
    drawLabel(c, window, font, {groupTextIndent, 0, c.width, extent.height}, TextAlign::Left);
}

} // namespace

void paintButton(HWND window, const ButtonState& state) {
    Canvas c = beginCanvas(window);
    const HFONT font = usableFont(state.font);
    const UINT type = buttonType(window);
    // Types that are neither group box, radio button nor check box fall through to the push button
    // look.
    if (type == BS_GROUPBOX)
        paintGroupBox(c, window, font);
    else if (isRadioType(type) || isCheckBoxType(type))
        paintMarkedButton(c, window, state, font);
    else
        paintPushButton(c, window, state, font);
    endCanvas(c);
}
