#include "controls/button_control.h"

#include "controls/button_state.h"

#include <algorithm>
#include <vector>

namespace {

// The group of a control: its siblings from the nearest WS_GROUP control at or
// before it up to the next WS_GROUP control, in creation order.
std::vector<HWND> controlGroupOf(HWND control) {
    if (!control->parent)
        return {control};
    const std::vector<HWND>& siblings = control->parent->children;
    const auto at = std::find(siblings.begin(), siblings.end(), control);
    if (at == siblings.end())
        return {control};
    auto first = at;
    while (first != siblings.begin() && !((*first)->style & WS_GROUP))
        --first;
    auto last = at + 1;
    while (last != siblings.end() && !((*last)->style & WS_GROUP))
        ++last;
    return std::vector<HWND>(first, last);
}

// Clears every other automatic radio button of the control's group.
void uncheckOtherAutoRadios(HWND control) {
    for (HWND sibling : controlGroupOf(control))
        if (sibling != control && isButton(sibling) && buttonType(sibling) == BS_AUTORADIOBUTTON)
            SendMessageA(sibling, BM_SETCHECK, BST_UNCHECKED, 0);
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
        window->classData = new ButtonState;
        return 0;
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
