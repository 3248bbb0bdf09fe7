/*
 * Runs the message box's window: it paints the stored layout and turns the OK button or a close
 * request into a result. The window keeps only a pointer to a MessageBoxState owned by its
 * creator, set on WM_CREATE and cleared on WM_NCDESTROY. Each way of answering ends in
 * finishMessageBox, which records the result and hides the box without destroying it.
 */
#include "message_box/message_box_window.h"

#include "controls/classic_colours.h"
#include "controls/classic_drawing.h"
#include "x11/x11_connection.h"

namespace {

void paint(HWND window, const MessageBoxState& state) {
    Canvas c = beginCanvas(window);
    fillRect(c, {0, 0, c.width, c.height}, classic::face);
    const MessageBoxLayout& layout = state.layout;
    switch (state.sign) {
    case MessageSign::Exclamation:
        drawExclamationSign(c, layout.signX, layout.signY);
        break;
    case MessageSign::Error:
        drawErrorSign(c, layout.signX, layout.signY);
        break;
    case MessageSign::Information:
        drawInformationSign(c, layout.signX, layout.signY);
        break;
    case MessageSign::NoSign:
        break;
    }
    int top = layout.textY;
    for (const std::string& line : layout.lines) {
        drawTextAt(c, state.font, line, layout.textX, top, classic::text, false);
        top += layout.lineHeight;
    }
    endCanvas(c);
}

LRESULT CALLBACK messageBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // Whoever creates the window must hand over the MessageBoxState as lParam, and keep it
        // alive until WM_NCDESTROY.
        window->classData = reinterpret_cast<MessageBoxState*>(lParam);
        XSetWindowBackground(x11Display(), window->xwindow, pixelForRgb(classic::face));
        return 0;
    }
    auto* state = static_cast<MessageBoxState*>(window->classData);
    if (!state)
        return DefWindowProcA(window, message, wParam, lParam);
    switch (message) {
    case WM_NCDESTROY:
        window->classData = nullptr; // the state belongs to MessageBoxA's frame
        return 0;
    case WM_PAINT:
        paint(window, *state);
        // Without this the queue would keep producing WM_PAINT for the box.
        ValidateRect(window, nullptr);
        return 0;
    case WM_ERASEBKGND:
        // paint fills the whole client area itself, so no separate erase is needed.
        return 1;
    case WM_COMMAND:
        if (LOWORD(wParam) == IDOK)
            finishMessageBox(window, IDOK);
        return 0;
    case WM_CLOSE:
        // The close box, Alt+F4 and the window manager's close all answer OK,
        // the box's only choice.
        finishMessageBox(window, IDOK);
        return 0;
    case WM_ACTIVATE:
        // A finished box must not pull the focus back to its button.
        if (LOWORD(wParam) != WA_INACTIVE && !state->done && isLiveWindow(state->button))
            SetFocus(state->button);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

// classData is untyped, so the window procedure is compared before the cast. The result can still
// be null, before WM_CREATE or after WM_NCDESTROY.
MessageBoxState* messageBoxStateOf(HWND window) {
    if (!isLiveWindow(window) || !window->windowClass ||
        window->windowClass->proc != messageBoxWindowProc)
        return nullptr;
    return static_cast<MessageBoxState*>(window->classData);
}

// The first answer wins; later calls change nothing. done is set before hiding, so a message
// handled during ShowWindow already sees the box as finished.
void finishMessageBox(HWND box, int result) {
    MessageBoxState* state = messageBoxStateOf(box);
    if (!state || state->done)
        return;
    state->done = true;
    state->result = result;
    ShowWindow(box, SW_HIDE);
}

void registerMessageBoxClass() {
    registerInternalClass(messageBoxClassName, messageBoxWindowProc, nullptr);
}
