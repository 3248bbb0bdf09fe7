/*
 * Translates X events into the window messages a Windows program expects. translateXEvent finds
 * the window an event belongs to and passes it to a helper for its kind; keys, buttons, motion and
 * focus become input messages, while a close request is posted and an exposure only marks the
 * window. Key presses also leave their modifiers in lastKeyState, from which
 * characterForKeyMessage later works out the character, so a press must be translated before its
 * character is asked for.
 */
#include "messages/x11_events.h"

#include "messages/message_queue.h"
#include "messages/virtual_keys.h"
#include "window/window_record.h"
#include "x11/x11_connection.h"

#include <X11/XKBlib.h>
#include <X11/Xutil.h>
#include <X11/keysym.h>

#include <bitset>

namespace {

// Indexed by X keycode, which fits in 8 bits; tells a first press from a repeat.
std::bitset<256> keysDown;
unsigned int lastKeyState = 0; // modifiers of the latest key press, for TranslateMessage
// Records that the request was made, not that the server granted it.
bool autoRepeatDetectable = false;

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

// Packs x into the low and y into the high 16 bits. The WORD casts keep a negative x from spilling
// into y: (-5, 10) gives 0x000AFFFB, so readers must take each half as signed.
LPARAM pointParam(int x, int y) {
    return static_cast<LPARAM>(static_cast<DWORD>(static_cast<WORD>(x)) |
                               (static_cast<DWORD>(static_cast<WORD>(y)) << 16));
}

void translateKey(HWND window, XKeyEvent& key, bool press) {
    if (!autoRepeatDetectable) {
        Bool supported = False;
        // By default X reports a held key as release and press pairs. With this on, only presses
        // repeat, so wasDown stays set and marks them as repeats.
        XkbSetDetectableAutoRepeat(x11Display(), True, &supported);
        autoRepeatDetectable = true;
    }
    // Index 0 is the unshifted symbol, so a key gives the same virtual key with or without Shift.
    const KeySym keysym = XLookupKeysym(&key, 0);
    const unsigned int virtualKey = virtualKeyFromKeysym(keysym);
    if (!virtualKey)
        return;
    const unsigned int code = key.keycode & 0xFF;
    const bool wasDown = keysDown[code];
    keysDown[code] = press;
    // X reports the modifiers from before the event, so the press of Alt itself has to be
    // recognised by its key.
    const bool alt = (key.state & Mod1Mask) != 0 || (press && virtualKey == VK_MENU);
    // Repeat count 1, scan code, context (Alt), previous state, transition.
    DWORD flags = 1u | (code << 16);
    // Keycode 38 without Alt gives 0x00260001 on the first press, 0x40260001 on a repeat and
    // 0xC0260001 on release.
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
        lastKeyState = key.state;
    queueInputMessage(keyTarget(window), message, virtualKey, static_cast<LPARAM>(flags));
}

void translateButton(HWND window, XButtonEvent& button, bool press) {
    UINT message = 0;
    // The state dates from before the event, so it lacks a button just pressed and still holds one
    // just released. Each case below corrects its own bit.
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
    // Buttons 4 and up, which X uses for the wheel among others, produce no message.
    default:
        return;
    }
    queueInputMessage(window, message, keys, pointParam(button.x, button.y));
}

void translateFocus(HWND window, XFocusChangeEvent& focus, bool in) {
    // Only top-level windows are activated. NotifyInferior means the focus moved between the
    // window and one inside it, which is no change of activation.
    if (window->parent || focus.detail == NotifyInferior || focus.detail == NotifyPointer)
        return;
    // Focus events caused by a keyboard grab starting or ending are skipped, so a short grab does
    // not look like the program losing activation.
    if (focus.mode != NotifyNormal && focus.mode != NotifyWhileGrabbed)
        return;
    queueInputMessage(window, WM_ACTIVATE, in ? WA_ACTIVE : WA_INACTIVE, 0);
}

void translateClientMessage(HWND window, XClientMessageEvent& message) {
    if (message.message_type != x11Atom("WM_PROTOCOLS"))
        return;
    const Atom protocol = static_cast<Atom>(message.data.l[0]);
    if (protocol == x11Atom("WM_DELETE_WINDOW")) {
        PostMessageA(window, WM_SYSCOMMAND, SC_CLOSE, 0);
    } else if (protocol == x11Atom("_NET_WM_PING")) {
        // The window manager checks that the program still responds. The answer is the same
        // message sent back to the root window, with its window field changed to the root.
        XEvent reply;
        reply.xclient = message;
        reply.xclient.window = x11Root();
        XSendEvent(x11Display(), x11Root(), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &reply);
    }
}

} // namespace

// Rebuilds a key press from the scan code and the latest modifiers and lets Xlib translate it;
// Ctrl+C gives 3. Keys yielding no byte or several count as no character. The unsigned cast keeps
// codes above 127 positive.
int characterForKeyMessage(unsigned int scanCode) {
    XKeyEvent key = {};
    key.type = KeyPress;
    key.display = x11Display();
    key.keycode = scanCode;
    key.state = lastKeyState;
    char text[8];
    KeySym keysym;
    const int length = XLookupString(&key, text, sizeof text, &keysym, nullptr);
    return length == 1 ? static_cast<unsigned char>(text[0]) : 0;
}

void translateXEvent(XEvent& event) {
    HWND window = windowFromXWindow(event.xany.window);
    if (!window)
        return;
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        translateKey(window, event.xkey, event.type == KeyPress);
        break;
    case ButtonPress:
    case ButtonRelease:
        translateButton(window, event.xbutton, event.type == ButtonPress);
        break;
    case MotionNotify:
        queueInputMessage(window, WM_MOUSEMOVE, mouseKeys(event.xmotion.state),
                          pointParam(event.xmotion.x, event.xmotion.y));
        break;
    case Expose:
        // Several exposures merge into this one flag, which the queue turns into WM_PAINT once no
        // other message is waiting.
        window->needsPaint = true;
        break;
    case FocusIn:
    case FocusOut:
        translateFocus(window, event.xfocus, event.type == FocusIn);
        break;
    case ClientMessage:
        translateClientMessage(window, event.xclient);
        break;
    default:
        break;
    }
}
