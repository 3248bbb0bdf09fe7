#include "message_box/message_box.h"

#include "controls/button_control.h"
#include "controls/classic_drawing.h"
#include "font/font_object.h"
#include "process/out_of_memory.h"
#include "window/frame_metrics.h"
#include "x11/x11_connection.h"

#include <new>

namespace layer {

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

// The state is attached at WM_CREATE and detached at WM_NCDESTROY. Messages outside that span find
// no state and get the default handling.
LRESULT CALLBACK messageBoxWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CREATE) {
        // Here lParam is the last argument of CreateWindowExA itself, the state from createBox,
        // not a pointer to a CREATESTRUCT as in Windows.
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
        ValidateRect(window, nullptr);
        return 0;
    case WM_ERASEBKGND:
        // Claims the erasing as done, since paint fills the whole client area anyway; erasing
        // first would only add flicker.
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
        // Activation puts the focus on the button, but not once the box is answered or while there
        // is no live button.
        if (LOWORD(wParam) != WA_INACTIVE && !state->done && isLiveWindow(state->button))
            SetFocus(state->button);
        return 0;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

} // namespace

MessageBoxState* messageBoxStateOf(HWND window) {
    return static_cast<MessageBoxState*>(classDataOf(window, messageBoxWindowProc));
}

// The first answer counts and later ones are ignored. The box is only hidden here because this can
// run inside its own window procedure; showMessageBox destroys it after the loop.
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

namespace {

constexpr UINT iconMask = 0x000000F0;

// Only the icon bits decide: 0x30 gives the exclamation sign, and a value without a case, such as
// 0x20, gives none.
MessageSign signFor(UINT type) {
    switch (type & iconMask) {
    case MB_ICONEXCLAMATION:
        return MessageSign::Exclamation;
    case MB_ICONHAND:
        return MessageSign::Error;
    case MB_ICONASTERISK:
        return MessageSign::Information;
    default:
        return MessageSign::NoSign;
    }
}

HWND createBox(HWND owner, const char* caption, MessageBoxState& state) {
    const DWORD style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    const DWORD exStyle = WS_EX_TOPMOST | WS_EX_DLGMODALFRAME;
    const FrameInsets insets = frameInsets(style, exStyle, frameMetrics());
    const int width = state.layout.clientWidth + insets.left + insets.right;
    const int height = state.layout.clientHeight + insets.top + insets.bottom;
    const int x = (GetSystemMetrics(SM_CXSCREEN) - width) / 2;
    const int y = (GetSystemMetrics(SM_CYSCREEN) - height) / 2;
    // Owned by its owner's top-level, so the window manager has it modal for that.
    HWND box = CreateWindowExA(exStyle, messageBoxClassName, caption, style, x, y, width, height,
                               owner, nullptr, nullptr, &state);
    if (!box)
        return nullptr;
    const RECT& b = state.layout.button;
    state.button = CreateWindowExA(
        0, buttonClassName, "OK", WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_DEFPUSHBUTTON, b.left,
        b.top, b.right - b.left, b.bottom - b.top, box,
        reinterpret_cast<HMENU>(static_cast<intptr_t>(IDOK)), nullptr, nullptr);
    if (!state.button) {
        DestroyWindow(box);
        return nullptr;
    }
    SendMessageA(state.button, WM_SETFONT, reinterpret_cast<WPARAM>(state.font), FALSE);
    return box;
}

// Return and Escape answer the box wherever in it the focus is; the space bar
// is the focused button's own business.
bool isAnswerKey(const MSG& msg, HWND box) {
    // Checked in the loop before dispatch, because the key message goes to the focused button and
    // not to the box.
    return msg.message == WM_KEYDOWN && (msg.wParam == VK_RETURN || msg.wParam == VK_ESCAPE) &&
           isDescendant(box, msg.hwnd);
}

// The box from its layout to its answer; *madeBox is the box while it exists.
int showMessageBox(HWND owner, LPCSTR text, LPCSTR caption, UINT type, MessageBoxState& state,
                   HWND* madeBox) {
    state.sign = signFor(type);
    state.font = defaultGuiFont();
    const char* title = caption ? caption : "Error";
    // The layout measures with the font and leaves room for the sign, so both are set first. Text
    // may take five eighths of the screen's width, 1200 of 1920; multiplying first avoids 5 / 8
    // becoming 0.
    state.layout =
        layOutMessageBox(state.font, text ? text : "", title, state.sign != MessageSign::NoSign,
                         GetSystemMetrics(SM_CXSCREEN) * 5 / 8);
    HWND box = createBox(owner, title, state);
    *madeBox = box;
    if (!box)
        return 0;
    ShowWindow(box, SW_SHOW);
    SetForegroundWindow(box);
    SetFocus(state.button);

    bool quit = false;
    int quitCode = 0;
    // Someone else destroying the box ends it too (without an answer).
    while (!state.done && isLiveWindow(box)) {
        MSG msg;
        // No window filter, so the program's other windows still get their messages while the box
        // is up.
        const BOOL got = GetMessageA(&msg, nullptr, 0, 0);
        if (got == 0) {
            // The application is ending: so does the box, and the quit
            // request is left for the loop that called us.
            quit = true;
            quitCode = static_cast<int>(msg.wParam);
            break;
        }
        if (got < 0)
            break;
        if (isAnswerKey(msg, box)) {
            finishMessageBox(box, IDOK);
            // The key is used up here: it reaches neither the button nor TranslateMessage, so no
            // WM_CHAR follows.
            continue;
        }
        TranslateMessage(&msg);
        DispatchMessageA(&msg);
    }
    const int result = state.done ? state.result : 0;
    DestroyWindow(box);
    *madeBox = nullptr;
    if (quit)
        PostQuitMessage(quitCode);
    return result;
}

} // namespace

int showMessageBoxWindow(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    MessageBoxState state;
    HWND box = nullptr;
    try {
        return showMessageBox(owner, text, caption, type, state, &box);
    } catch (const std::bad_alloc&) {
        // The box goes before the state it paints from.
        reportOutOfMemory("MessageBoxA");
        DestroyWindow(box);
        return 0;
    }
}

} // namespace layer
