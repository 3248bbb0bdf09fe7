#include "controls/classic_colours.h"
#include "dialog/dialog_state.h"
#include "x11/x11_connection.h"

namespace {

bool isControlOf(HWND dialog, HWND window) {
    return window && window != dialog && isDescendant(dialog, window);
}

// Coming back to the dialog puts the focus where it was when the dialog was left.
void activate(HWND window, DialogState& state, WPARAM wParam) {
    HWND focus = GetFocus();
    if (LOWORD(wParam) == WA_INACTIVE) {
        if (isControlOf(window, focus))
            state.lastFocus = focus;
        return;
    }
    if (state.ended)
        return;
    if (isControlOf(window, focus)) {
        state.lastFocus = focus;
        return;
    }
    if (isLiveWindow(state.lastFocus) && isControlOf(window, state.lastFocus)) {
        SetFocus(state.lastFocus);
    } else if (HWND first = firstTabStop(window)) {
        SetFocus(first);
    } else {
        SetFocus(window);
    }
}

// What follows a dialog procedure that left a message to the system.
LRESULT defaultProcessing(HWND window, DialogState& state, UINT message, WPARAM wParam,
                          LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        PostMessageA(window, WM_COMMAND, MAKEWPARAM(IDCANCEL, BN_CLICKED),
                     reinterpret_cast<LPARAM>(GetDlgItem(window, IDCANCEL)));
        return 0;
    case WM_COMMAND:
        return 0;
    case WM_ACTIVATE:
        activate(window, state, wParam);
        return 0;
    case WM_SHOWWINDOW:
        if (wParam && !window->parent)
            PostMessageA(window, activateAfterShowMessage, 0, 0);
        return 0;
    case WM_SETFONT:
        state.font = reinterpret_cast<HFONT>(wParam);
        return 0;
    case WM_GETFONT:
        return reinterpret_cast<LRESULT>(state.font);
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

DialogState* dialogStateOf(HWND window) {
    if (!isLiveWindow(window) || !window->windowClass ||
        window->windowClass->proc != dialogWindowProc)
        return nullptr;
    return static_cast<DialogState*>(window->classData);
}

HWND firstTabStop(HWND dialog) {
    for (HWND control : dialog->children)
        if ((control->style & WS_TABSTOP) && (control->style & WS_VISIBLE) &&
            !(control->style & WS_DISABLED))
            return control;
    return nullptr;
}

LRESULT CALLBACK dialogWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        window->classData = reinterpret_cast<DialogState*>(lParam);
        // The server fills newly exposed parts grey before the dialog repaints them.
        XSetWindowBackground(x11Display(), window->xwindow, pixelForRgb(classic::face));
    }
    auto* state = static_cast<DialogState*>(window->classData);
    if (!state)
        return DefWindowProcA(window, message, wParam, lParam);
    if (message == activateAfterShowMessage) {
        if (window->visible && !state->ended)
            SetForegroundWindow(window);
        return 0;
    }
    // The dialog procedure is attached once the window exists, as on Windows: its
    // first messages are WM_SETFONT and WM_INITDIALOG, never WM_CREATE.
    const bool forProcedure = state->proc && message != WM_CREATE;
    const INT_PTR answer = forProcedure ? state->proc(window, message, wParam, lParam) : FALSE;
    if (message == WM_NCDESTROY) {
        if (state->ownsFont)
            DeleteObject(state->font);
        delete state;
        window->classData = nullptr;
        return 0;
    }
    // The procedure may have destroyed its dialog.
    if (!isLiveWindow(window) || window->classData != state)
        return answer;
    if (answer)
        return answer;
    return defaultProcessing(window, *state, message, wParam, lParam);
}

void registerDialogClass() {
    // The dialog face is the light grey stock brush; DefWindowProcA erases with it.
    registerInternalClass(dialogClassName, dialogWindowProc,
                          static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)));
}
