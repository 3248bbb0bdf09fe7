#include "controls/button_control.h"

#include "controls/classic_drawing.h"
#include "font/font_object.h"
#include "process/out_of_memory.h"

#include <algorithm>
#include <new>
#include <vector>

namespace layer {

namespace {

// What a button keeps between messages (its HWND__::classData).
struct ButtonState {
    HFONT font = nullptr; // as set by WM_SETFONT; null draws with the default font
    UINT check = BST_UNCHECKED;
    bool pushed = false;   // drawn pressed (BST_PUSHED)
    bool focused = false;  // has the keyboard focus (BST_FOCUS)
    bool tracking = false; // the left button went down on it and is still held
    bool spaceDown = false;
};

ButtonState* buttonStateOf(HWND window) {
    return static_cast<ButtonState*>(window->classData);
}

UINT buttonType(HWND window) {
    return window->style & BS_TYPEMASK;
}

// Kinds of button by the way they draw and behave.
bool isRadioType(UINT type) {
    return type == BS_RADIOBUTTON || type == BS_AUTORADIOBUTTON;
}
bool isCheckBoxType(UINT type) {
    return type == BS_CHECKBOX || type == BS_AUTOCHECKBOX;
}

// Painting: the classic look of each kind.

constexpr int markTextGap = 5;
constexpr int groupTextIndent = 8;

// Grey text with a lit copy below right, the classic disabled look.
RECT drawLabel(Canvas& c, HWND window, HFONT font, const RECT& area, TextAlign align) {
    if (window->style & WS_DISABLED) {
        const RECT lit = {area.left + 1, area.top + 1, area.right + 1, area.bottom + 1};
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
        face = {1, 1, c.width - 1, c.height - 1};
    }
    drawPushButtonFrame(c, face, state.pushed);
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
        const int py = i < 3 ? y + 5 + i : y + 7 - (i - 2);
        fillRect(c, {px, py, px + 1, py + 3}, classic::text);
    }
}

void paintMarkedButton(Canvas& c, HWND window, const ButtonState& state, HFONT font) {
    fillRect(c, {0, 0, c.width, c.height}, classic::face);
    const UINT type = buttonType(window);
    const int markY = (c.height - radioMarkSize) / 2;
    if (isRadioType(type))
        drawRadioMark(c, 0, markY, state.check == BST_CHECKED, state.pushed);
    else
        drawCheckBoxMark(c, 0, markY, state.check == BST_CHECKED, state.pushed);
    const RECT area = {radioMarkSize + markTextGap, 0, c.width, c.height};
    const RECT text = drawLabel(c, window, font, area, TextAlign::Left);
    if (state.focused && !window->text.empty())
        drawFocusRect(c, {std::max(0, static_cast<int>(text.left) - 1),
                          std::max(0, static_cast<int>(text.top) - 1),
                          std::min(c.width, static_cast<int>(text.right) + 2),
                          std::min(c.height, static_cast<int>(text.bottom) + 1)});
}

void paintGroupBox(Canvas& c, HWND window, HFONT font) {
    fillRect(c, {0, 0, c.width, c.height}, classic::face);
    const TextExtent extent = measureTextLine(font, window->text);
    // The frame runs through the middle of the caption's line.
    const int frameTop = window->text.empty() ? 0 : extent.height / 2;
    drawEtchedFrame(c, {0, frameTop, c.width, c.height});
    if (window->text.empty())
        return;
    fillRect(c, {groupTextIndent - 2, 0, groupTextIndent + extent.width + 2, extent.height},
             classic::face);
    drawLabel(c, window, font, {groupTextIndent, 0, c.width, extent.height}, TextAlign::Left);
}

void paintButton(HWND window, const ButtonState& state) {
    Canvas c = beginCanvas(window);
    const HFONT font = usableFont(state.font);
    const UINT type = buttonType(window);
    if (type == BS_GROUPBOX)
        paintGroupBox(c, window, font);
    else if (isRadioType(type) || isCheckBoxType(type))
        paintMarkedButton(c, window, state, font);
    else
        paintPushButton(c, window, state, font);
    endCanvas(c);
}

// Behaviour: mouse, keys and the BM_ messages.

// The group of a control: its siblings from the nearest WS_GROUP control at or
// before it up to the next WS_GROUP control, in creation order, as positions
// [first, last) among its parent's children. False for a control without a parent.
bool controlGroupOf(HWND control, size_t* first, size_t* last) {
    if (!control->parent)
        return false;
    const std::vector<HWND>& siblings = control->parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), control);
    if (at == siblings.end())
        return false;
    *first = static_cast<size_t>(at - siblings.begin());
    while (*first > 0 && !(siblings[*first]->style & WS_GROUP))
        --*first;
    *last = static_cast<size_t>(at - siblings.begin()) + 1;
    while (*last < siblings.size() && !(siblings[*last]->style & WS_GROUP))
        ++*last;
    return true;
}

// Clears every other automatic radio button of the control's group. The
// siblings are read in place, since unchecking a button changes no window.
void uncheckOtherAutoRadios(HWND control) {
    size_t first = 0, last = 0;
    if (!controlGroupOf(control, &first, &last))
        return;
    const std::vector<HWND>& siblings = control->parent->children;
    for (size_t i = first; i < last && i < siblings.size(); ++i) {
        HWND sibling = siblings[i];
        if (sibling != control && isButton(sibling) && buttonType(sibling) == BS_AUTORADIOBUTTON)
            SendMessageA(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
    }
}

bool acceptsInput(HWND window) {
    return buttonType(window) != BS_GROUPBOX && !(window->style & WS_DISABLED);
}

void setPushed(HWND window, ButtonState& state, bool pushed) {
    if (state.pushed == pushed)
        return;
    state.pushed = pushed;
    InvalidateRect(window, nullptr, FALSE);
}

void setCheck(HWND window, ButtonState& state, UINT check) {
    if (state.check == check)
        return;
    state.check = check;
    InvalidateRect(window, nullptr, FALSE);
}

bool insideClient(HWND window, LPARAM point) {
    // Coordinates are signed 16-bit words; outside the button they may be negative.
    const int x = static_cast<short>(LOWORD(point));
    const int y = static_cast<short>(HIWORD(point));
    return x >= 0 && y >= 0 && x < clientWidth(*window) && y < clientHeight(*window);
}

// The state change of a click comes before the parent hears of it, as the
// parent reads the new state in its WM_COMMAND.
void click(HWND window, ButtonState& state) {
    switch (buttonType(window)) {
    case BS_AUTORADIOBUTTON:
        setCheck(window, state, BST_CHECKED);
        uncheckOtherAutoRadios(window);
        break;
    case BS_AUTOCHECKBOX:
        setCheck(window, state, state.check == BST_CHECKED ? BST_UNCHECKED : BST_CHECKED);
        break;
    default:
        break;
    }
    if (window->parent)
        SendMessageA(window->parent, WM_COMMAND,
                     MAKEWPARAM(static_cast<WORD>(window->id), BN_CLICKED),
                     reinterpret_cast<LPARAM>(window));
}

LRESULT mouseMessage(HWND window, ButtonState& state, UINT message, LPARAM lParam) {
    switch (message) {
    case WM_LBUTTONDOWN:
        if (!acceptsInput(window))
            return 0;
        SetFocus(window);
        state.tracking = true;
        setPushed(window, state, true);
        return 0;
    case WM_MOUSEMOVE:
        // X keeps sending the pointer to the window the press went to, which
        // tells whether the pointer is still over it.
        if (state.tracking)
            setPushed(window, state, insideClient(window, lParam));
        return 0;
    case WM_LBUTTONUP:
        if (!state.tracking)
            return 0;
        state.tracking = false;
        setPushed(window, state, false);
        if (insideClient(window, lParam))
            click(window, state);
        return 0;
    default:
        return 0;
    }
}

LRESULT keyMessage(HWND window, ButtonState& state, UINT message, WPARAM wParam, LPARAM lParam) {
    if (wParam != VK_SPACE || !acceptsInput(window))
        return DefWindowProcA(window, message, wParam, lParam);
    if (message == WM_KEYDOWN) {
        if (!state.tracking) {
            state.spaceDown = true;
            setPushed(window, state, true);
        }
    } else if (state.spaceDown) {
        state.spaceDown = false;
        setPushed(window, state, false);
        click(window, state);
    }
    return 0;
}

LRESULT buttonMessage(HWND window, ButtonState& state, UINT message, WPARAM wParam) {
    const UINT type = buttonType(window);
    switch (message) {
    case BM_GETCHECK:
        return (isRadioType(type) || isCheckBoxType(type)) ? state.check : BST_UNCHECKED;
    case BM_SETCHECK:
        if (isRadioType(type) || isCheckBoxType(type))
            setCheck(window, state, static_cast<UINT>(wParam));
        return 0;
    case BM_GETSTATE:
        return static_cast<LRESULT>(
            ((isRadioType(type) || isCheckBoxType(type)) ? state.check : 0) |
            (state.pushed ? BST_PUSHED : 0) | (state.focused ? BST_FOCUS : 0));
    case BM_SETSTATE:
        setPushed(window, state, wParam != 0);
        return 0;
    case BM_CLICK:
        // As a press and release on the button itself.
        SendMessageA(window, WM_LBUTTONDOWN, MK_LBUTTON, 0);
        SendMessageA(window, WM_LBUTTONUP, 0, 0);
        return 0;
    default:
        return 0;
    }
}

} // namespace

bool isButton(HWND window) {
    return isLiveWindow(window) && window->windowClass &&
           window->windowClass->proc == buttonWindowProc;
}

LRESULT CALLBACK buttonWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // Without memory for its state the button is not made, as a window
        // whose WM_CREATE answers -1.
        window->classData = new (std::nothrow) ButtonState;
        if (window->classData)
            return 0;
        reportOutOfMemory("CreateWindowExA");
        return -1;
    }
    ButtonState* state = buttonStateOf(window);
    if (!state)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        delete state;
        window->classData = nullptr;
        return 0;
    case WM_PAINT:
        paintButton(window, *state);
        ValidateRect(window, nullptr);
        return 0;
    case WM_ERASEBKGND:
        return 1; // the paint covers every pixel
    case WM_SETFONT:
        state->font = reinterpret_cast<HFONT>(wParam);
        if (LOWORD(lParam))
            InvalidateRect(window, nullptr, TRUE);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state->font);
    case WM_SETFOCUS:
        state->focused = true;
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_KILLFOCUS:
        state->focused = false;
        state->spaceDown = false;
        if (!state->tracking)
            setPushed(window, *state, false);
        InvalidateRect(window, nullptr, FALSE);
        return 0;
    case WM_LBUTTONDOWN:
    case WM_MOUSEMOVE:
    case WM_LBUTTONUP:
        return mouseMessage(window, *state, message, lParam);
    case WM_KEYDOWN:
    case WM_KEYUP:
        return keyMessage(window, *state, message, wParam, lParam);
    case BM_GETCHECK:
    case BM_SETCHECK:
    case BM_GETSTATE:
    case BM_SETSTATE:
    case BM_CLICK:
        return buttonMessage(window, *state, message, wParam);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

void registerButtonClass() {
    registerInternalClass(buttonClassName, buttonWindowProc, nullptr);
}

} // namespace layer
