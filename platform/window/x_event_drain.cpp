#include "window/x_event_drain.h"

#include "window/primary_screen.h"
#include "window/window_record.h"
#include "window/x_window_loss.h"
#include "x11/x11_connection.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>

namespace layer {

namespace {

KeyboardMemory keyboard;
bool autoRepeatDetectable = false; // asked of the server once

// Keys go to the window with the keyboard focus when it lies in the top-level
// the event came to; otherwise to that top-level.
HWND keyTarget(HWND eventWindow) {
    HWND top = topLevelOf(eventWindow);
    HWND focus = GetFocus();
    return (focus && isDescendant(top, focus)) ? focus : top;
}

EventReceiver receiverOf(const HWND__& window, Window xwindow) {
    if (window.glWindow && xwindow == window.glWindow)
        return EventReceiver::GlChild;
    return window.parent ? EventReceiver::Child : EventReceiver::TopLevel;
}

void answerPing(const XClientMessageEvent& message) {
    XEvent reply;
    reply.xclient = message;
    reply.xclient.window = x11Root();
    XSendEvent(x11Display(), x11Root(), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &reply);
}

int characterForKeyMessage(unsigned int scanCode) {
    XKeyEvent key = {};
    key.type = KeyPress;
    key.display = x11Display();
    key.keycode = scanCode;
    key.state = keyboard.lastPressState;
    char text[8];
    KeySym keysym;
    const int length = XLookupString(&key, text, sizeof text, &keysym, nullptr);
    return length == 1 ? static_cast<unsigned char>(text[0]) : 0;
}

// The GL child fills the window the manager gave; the picture is scaled into
// it at each swap.
void followManagersSize(HWND__& window, int width, int height) {
    window.shownWidth = width;
    window.shownHeight = height;
    if (window.glWindow)
        XResizeWindow(x11Display(), window.glWindow, static_cast<unsigned>(width),
                      static_cast<unsigned>(height));
}

// The server sends a held key as presses alone, so a repeat is a press of a
// key still down, as on Windows; asked once, before the first key is read.
void makeAutoRepeatDetectable() {
    if (autoRepeatDetectable)
        return;
    Bool supported = False;
    XkbSetDetectableAutoRepeat(x11Display(), True, &supported);
    autoRepeatDetectable = true;
}

XEventInputs inputsFor(XEvent& event, const HWND__& window) {
    XEventInputs inputs;
    inputs.receiver = receiverOf(window, event.xany.window);
    const X11Atoms& atoms = x11().atoms;
    inputs.atoms = {atoms.wmProtocols, atoms.wmDeleteWindow, atoms.netWmPing};
    const unsigned lookups = lookupsFor(event);
    if (lookups & LookUpKeysym) {
        makeAutoRepeatDetectable();
        inputs.keysym = XLookupKeysym(&event.xkey, 0);
    }
    if (lookups & LookUpPrimaryScreen)
        inputs.primary = primaryScreen();
    return inputs;
}

// One event: the layer's own part done here, its message (if any) added to `messages`.
void takeXEvent(XEvent& event, std::vector<XEventMessage>& messages) {
    HWND window = windowFromXWindow(event.xany.window);
    if (!window)
        return;
    const Translation t = translateXEvent(event, inputsFor(event, *window), keyboard);
    // A window asks to close once, whether its GL child or itself goes first.
    if (t.xWindowDestroyed && !loseXWindow(window, event.xdestroywindow.window))
        return;
    if (t.needsPaint)
        window->needsPaint = true;
    if (t.configuredWidth > 0 && window->pictureScaled)
        followManagersSize(*window, t.configuredWidth, t.configuredHeight);
    if (t.answerPing)
        answerPing(event.xclient);
    if (!t.message)
        return;
    const WindowMessage& m = *t.message;
    HWND to = m.recipient == Recipient::KeyTarget ? keyTarget(window) : window;
    messages.push_back({m.delivery, to, m.message, m.wParam, m.lParam});
}

} // namespace

std::vector<XEventMessage> drainXEvents() {
    std::vector<XEventMessage> messages;
    Display* x = x11Display();
    while (XPending(x)) {
        XEvent event;
        XNextEvent(x, &event);
        takeXEvent(event, messages);
    }
    return messages;
}

extern "C" BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    const int character = characterForKeyMessage((msg->lParam >> 16) & 0xFF);
    if (!character)
        return FALSE;
    const UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    PostMessageA(msg->hwnd, charMessage, static_cast<WPARAM>(character), msg->lParam);
    return TRUE;
}

} // namespace layer
