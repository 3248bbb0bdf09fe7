#include "window/window_events.h"

#include "window/virtual_keys.h"
#include "window/window_record.h"
#include "x11/x11_connection.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <bitset>

namespace layer {

namespace {

// What key translation remembers between events.
struct KeyboardState {
    std::bitset<256> down;             // by key code
    unsigned int lastPressState = 0;   // modifiers of the latest press, for TranslateMessage
    bool autoRepeatDetectable = false; // asked of the server once
};

KeyboardState keyboard;

// Keys go to the window with the keyboard focus when it lies in the top-level
// the event came to; otherwise to that top-level.
HWND keyTarget(HWND eventWindow) {
    HWND top = topLevelOf(eventWindow);
    HWND focus = GetFocus();
    return (focus && isDescendant(top, focus)) ? focus : top;
}

WPARAM mouseKeys(unsigned int state) {
    WPARAM keys = 0;
    if (state & Button1Mask)
        keys |= MK_LBUTTON;
    if (state & Button2Mask)
        keys |= MK_MBUTTON;
    if (state & Button3Mask)
        keys |= MK_RBUTTON;
    if (state & ShiftMask)
        keys |= MK_SHIFT;
    if (state & ControlMask)
        keys |= MK_CONTROL;
    return keys;
}

LPARAM pointParam(int x, int y) {
    return static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(x)) |
                               (static_cast<DWORD>(static_cast<WORD>(y)) << 16));
}

void translateKey(HWND window, XKeyEvent& key, bool press, InputSink sink) {
    if (!keyboard.autoRepeatDetectable) {
        Bool supported = False;
        XkbSetDetectableAutoRepeat(x11Display(), True, &supported);
        keyboard.autoRepeatDetectable = true;
    }
    const KeySym keysym = XLookupKeysym(&key, 0);
    const unsigned int virtualKey = virtualKeyFromKeysym(keysym);
    if (!virtualKey)
        return;
    const unsigned int code = key.keycode & 0xFF;
    const bool wasDown = keyboard.down[code];
    keyboard.down[code] = press;
    const bool alt = (key.state & Mod1Mask) != 0 || (press && virtualKey == VK_MENU);
    // Repeat count 1, scan code, context (Alt), previous state, transition.
    DWORD flags = 1u | (code << 16);
    if (alt)
        flags |= 1u << 29;
    if (wasDown || !press)
        flags |= 1u << 30;
    if (!press)
        flags |= 1u << 31;
    const bool system = alt || virtualKey == VK_F10;
    UINT message =
        press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    if (press)
        keyboard.lastPressState = key.state;
    sink(keyTarget(window), message, virtualKey, static_cast<LPARAM>(flags));
}

void translateButton(HWND window, XButtonEvent& button, bool press, InputSink sink) {
    UINT message = 0;
    WPARAM keys = mouseKeys(button.state);
    switch (button.button) {
    case Button1:
        message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        keys = press ? keys | MK_LBUTTON : keys & ~static_cast<WPARAM>(MK_LBUTTON);
        break;
    case Button2:
        message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        keys = press ? keys | MK_MBUTTON : keys & ~static_cast<WPARAM>(MK_MBUTTON);
        break;
    case Button3:
        message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        keys = press ? keys | MK_RBUTTON : keys & ~static_cast<WPARAM>(MK_RBUTTON);
        break;
    default:
        return;
    }
    sink(window, message, keys, pointParam(button.x, button.y));
}

void translateFocus(HWND window, XFocusChangeEvent& focus, bool in, InputSink sink) {
    if (window->parent || focus.detail == NotifyInferior || focus.detail == NotifyPointer)
        return;
    if (focus.mode != NotifyNormal && focus.mode != NotifyWhileGrabbed)
        return;
    sink(window, WM_ACTIVATE, in ? WA_ACTIVE : WA_INACTIVE, 0);
}

void translateClientMessage(HWND window, XClientMessageEvent& message) {
    if (message.message_type != x11().atoms.wmProtocols)
        return;
    const Atom protocol = static_cast<Atom>(message.data.l[0]);
    if (protocol == x11().atoms.wmDeleteWindow) {
        PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (protocol == x11().atoms.netWmPing) {
        XEvent reply;
        reply.xclient = message;
        reply.xclient.window = x11Root();
        XSendEvent(x11Display(), x11Root(), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &reply);
    }
}

int characterForKeyMessage(unsigned int scanCode) {
    // The key message carries no modifier state, so a key press is rebuilt from the key code and
    // the remembered state. Keys that give no text, such as arrows, end as 0.
    XKeyEvent key = {};
    key.type = KeyPress;
    key.display = x11Display();
    key.keycode = scanCode;
    key.state = keyboard.lastPressState;
    char text[8];
    KeySym keysym;
    const int length = XLookupString(&key, text, sizeof text, &keysym, nullptr);
    // The cast keeps bytes above 127 positive: 0xE9 gives 233, not -23.
    return length == 1 ? static_cast<unsigned char>(text[0]) : 0;
}

void onKey(HWND window, XEvent& event, InputSink sink) {
    translateKey(window, event.xkey, event.type == KeyPress, sink);
}

void onButton(HWND window, XEvent& event, InputSink sink) {
    translateButton(window, event.xbutton, event.type == ButtonPress, sink);
}

void onMotion(HWND window, XEvent& event, InputSink sink) {
    sink(window, WM_MOUSEMOVE, mouseKeys(event.xmotion.state),
         pointParam(event.xmotion.x, event.xmotion.y));
}

void onExpose(HWND window, XEvent&, InputSink) {
    window->needsPaint = true;
}

void onFocus(HWND window, XEvent& event, InputSink sink) {
    translateFocus(window, event.xfocus, event.type == FocusIn, sink);
}

void onClientMessage(HWND window, XEvent& event, InputSink) {
    translateClientMessage(window, event.xclient);
}

constexpr unsigned topLevel = 1u << static_cast<int>(EventReceiver::TopLevel);
constexpr unsigned child = 1u << static_cast<int>(EventReceiver::Child);
constexpr unsigned glChild = 1u << static_cast<int>(EventReceiver::GlChild);

struct EventRoute {
    int type;
    long mask;          // what selects it; 0 for events X always sends
    unsigned receivers; // the kinds of window that select it
    void (*translate)(HWND window, XEvent& event, InputSink sink); // null: selected, not translated
};

// Keys go to the top-level, which hands them to the focused child. Pointer
// events on the GL child go on to its parent, where the window's input is.
const EventRoute routes[] = {
    {KeyPress, KeyPressMask, topLevel, onKey},
    {KeyRelease, KeyReleaseMask, topLevel, onKey},
    {ButtonPress, ButtonPressMask, topLevel | child, onButton},
    {ButtonRelease, ButtonReleaseMask, topLevel | child, onButton},
    {MotionNotify, PointerMotionMask, topLevel | child, onMotion},
    {EnterNotify, EnterWindowMask, topLevel | child, nullptr},
    {LeaveNotify, LeaveWindowMask, topLevel | child, nullptr},
    {Expose, ExposureMask, topLevel | child | glChild, onExpose},
    {FocusIn, FocusChangeMask, topLevel, onFocus},
    {FocusOut, FocusChangeMask, topLevel, onFocus},
    // The mask brings the other structure events (map, unmap, destroy) too.
    {ConfigureNotify, StructureNotifyMask, topLevel | child, nullptr},
    {ClientMessage, 0, topLevel, onClientMessage},
};

} // namespace

long eventMaskFor(EventReceiver receiver) {
    const unsigned bit = 1u << static_cast<int>(receiver);
    long mask = 0;
    for (const EventRoute& route : routes)
        if (route.receivers & bit)
            mask |= route.mask;
    return mask;
}

void translateXEvent(XEvent& event, InputSink sink) {
    HWND window = windowFromXWindow(event.xany.window);
    if (!window)
        return;
    for (const EventRoute& route : routes)
        if (route.type == event.type && route.translate) {
            route.translate(window, event, sink);
            return;
        }
}

extern "C" BOOL WINAPI TranslateMessage(const MSG* msg) {
    if (!msg || (msg->message != WM_KEYDOWN && msg->message != WM_SYSKEYDOWN))
        return FALSE;
    // Bits 16 to 23 hold the key code: an lParam of 0x00260001 gives 0x26, or 38.
    const int character = characterForKeyMessage((msg->lParam >> 16) & 0xFF);
    if (!character)
        return FALSE;
    const UINT charMessage = msg->message == WM_KEYDOWN ? WM_CHAR : WM_SYSCHAR;
    PostMessageA(msg->hwnd, charMessage, static_cast<WPARAM>(character), msg->lParam);
    return TRUE;
}

} // namespace layer
