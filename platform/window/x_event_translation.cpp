#include "window/x_event_translation.h"

#include "window/virtual_keys.h"

namespace layer {

namespace {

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

WindowMessage inputMessage(UINT message, WPARAM wParam, LPARAM lParam) {
    return {Recipient::EventWindow, Delivery::Input, message, wParam, lParam};
}

Translation onKey(const XEvent& event, const XEventInputs& inputs, KeyboardMemory& keyboard) {
    const XKeyEvent& key = event.xkey;
    const bool press = event.type == KeyPress;
    const unsigned int virtualKey = virtualKeyFromKeysym(inputs.keysym);
    if (!virtualKey)
        return {};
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
    const UINT message =
        press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    if (press)
        keyboard.lastPressState = key.state;
    Translation t;
    t.message = {Recipient::KeyTarget, Delivery::Input, message, virtualKey,
                 static_cast<LPARAM>(flags)};
    return t;
}

Translation onButton(const XEvent& event, const XEventInputs&, KeyboardMemory&) {
    const XButtonEvent& button = event.xbutton;
    const bool press = event.type == ButtonPress;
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
        return {};
    }
    Translation t;
    t.message = inputMessage(message, keys, pointParam(button.x, button.y));
    return t;
}

Translation onMotion(const XEvent& event, const XEventInputs&, KeyboardMemory&) {
    Translation t;
    t.message = inputMessage(WM_MOUSEMOVE, mouseKeys(event.xmotion.state),
                             pointParam(event.xmotion.x, event.xmotion.y));
    return t;
}

Translation onExpose(const XEvent&, const XEventInputs&, KeyboardMemory&) {
    Translation t;
    t.needsPaint = true;
    return t;
}

// Activation is a top-level's; focus moving inside it, or following the
// pointer, or grabs starting and ending, are not.
Translation onFocus(const XEvent& event, const XEventInputs& inputs, KeyboardMemory&) {
    const XFocusChangeEvent& focus = event.xfocus;
    if (inputs.receiver != EventReceiver::TopLevel || focus.detail == NotifyInferior ||
        focus.detail == NotifyPointer)
        return {};
    if (focus.mode != NotifyNormal && focus.mode != NotifyWhileGrabbed)
        return {};
    Translation t;
    t.message = inputMessage(WM_ACTIVATE, event.type == FocusIn ? WA_ACTIVE : WA_INACTIVE, 0);
    return t;
}

Translation onConfigure(const XEvent& event, const XEventInputs& inputs, KeyboardMemory&) {
    Translation t;
    if (inputs.receiver == EventReceiver::TopLevel &&
        event.xconfigure.window == event.xany.window) {
        t.configuredWidth = event.xconfigure.width;
        t.configuredHeight = event.xconfigure.height;
    }
    return t;
}

// An X window destroyed by another client: a top-level (or the GL child that
// is its picture) is asked to close, as the user would, so the program's own
// close path runs; a control just goes from the screen.
Translation onDestroy(const XEvent& event, const XEventInputs& inputs, KeyboardMemory&) {
    Translation t;
    if (event.xdestroywindow.window != event.xdestroywindow.event)
        return t;
    t.xWindowDestroyed = true;
    if (inputs.receiver != EventReceiver::Child)
        t.message = {Recipient::EventWindow, Delivery::Posted, WM_CLOSE, 0, 0};
    return t;
}

// The window manager's close is the close box's system command.
Translation onClientMessage(const XEvent& event, const XEventInputs& inputs, KeyboardMemory&) {
    const XClientMessageEvent& message = event.xclient;
    Translation t;
    if (message.message_type != inputs.atoms.wmProtocols)
        return t;
    const Atom protocol = static_cast<Atom>(message.data.l[0]);
    if (protocol == inputs.atoms.wmDeleteWindow)
        t.message = {Recipient::EventWindow, Delivery::Posted, WM_SYSCOMMAND, SC_CLOSE, 0};
    else if (protocol == inputs.atoms.netWmPing)
        t.answerPing = true;
    return t;
}

constexpr unsigned topLevel = 1u << static_cast<int>(EventReceiver::TopLevel);
constexpr unsigned child = 1u << static_cast<int>(EventReceiver::Child);
constexpr unsigned glChild = 1u << static_cast<int>(EventReceiver::GlChild);

constexpr unsigned anyButton = 0;

struct EventRoute {
    int type;
    unsigned button;    // of a button event, the one it is for; anyButton otherwise
    long mask;          // what selects it; 0 for events X always sends
    unsigned receivers; // the kinds of window that select it
    unsigned lookups;   // what the drain looks up for it (XEventLookup)
    // null: selected, not translated
    Translation (*translate)(const XEvent& event, const XEventInputs& inputs,
                             KeyboardMemory& keyboard);
};

// Keys go to the top-level, which hands them to the focused child. Pointer
// events on the GL child go on to its parent, where the window's input is.
// A button without a row (the wheel's 4 and 5, say) means nothing.
const EventRoute routes[] = {
    {KeyPress, anyButton, KeyPressMask, topLevel, LookUpKeysym, onKey},
    {KeyRelease, anyButton, KeyReleaseMask, topLevel, LookUpKeysym, onKey},
    {ButtonPress, Button1, ButtonPressMask, topLevel | child, 0, onButton},
    {ButtonPress, Button2, ButtonPressMask, topLevel | child, 0, onButton},
    {ButtonPress, Button3, ButtonPressMask, topLevel | child, 0, onButton},
    {ButtonRelease, Button1, ButtonReleaseMask, topLevel | child, 0, onButton},
    {ButtonRelease, Button2, ButtonReleaseMask, topLevel | child, 0, onButton},
    {ButtonRelease, Button3, ButtonReleaseMask, topLevel | child, 0, onButton},
    {MotionNotify, anyButton, PointerMotionMask, topLevel | child, 0, onMotion},
    {EnterNotify, anyButton, EnterWindowMask, topLevel | child, 0, nullptr},
    {LeaveNotify, anyButton, LeaveWindowMask, topLevel | child, 0, nullptr},
    {Expose, anyButton, ExposureMask, topLevel | child | glChild, 0, onExpose},
    {FocusIn, anyButton, FocusChangeMask, topLevel, 0, onFocus},
    {FocusOut, anyButton, FocusChangeMask, topLevel, 0, onFocus},
    // The mask brings map and unmap too, which need no translation.
    {ConfigureNotify, anyButton, StructureNotifyMask, topLevel | child, 0, onConfigure},
    {DestroyNotify, anyButton, StructureNotifyMask, topLevel | child | glChild, 0, onDestroy},
    {ClientMessage, anyButton, 0, topLevel, 0, onClientMessage},
};

const EventRoute* routeFor(const XEvent& event) {
    const bool button = event.type == ButtonPress || event.type == ButtonRelease;
    for (const EventRoute& route : routes)
        if (route.type == event.type && (!button || route.button == event.xbutton.button))
            return &route;
    return nullptr;
}

} // namespace

long eventMaskFor(EventReceiver receiver) {
    const unsigned bit = 1u << static_cast<int>(receiver);
    long mask = 0;
    for (const EventRoute& route : routes)
        if (route.receivers & bit)
            mask |= route.mask;
    return mask;
}

unsigned lookupsFor(const XEvent& event) {
    const EventRoute* route = routeFor(event);
    return route ? route->lookups : 0;
}

Translation translateXEvent(const XEvent& event, const XEventInputs& inputs,
                            KeyboardMemory& keyboard) {
    const EventRoute* route = routeFor(event);
    if (!route || !route->translate)
        return {};
    return route->translate(event, inputs, keyboard);
}

} // namespace layer
