// libFuzzer target: sequences of any X events, with any inputs the drain
// could give, through the pure translation to window messages, with the keyboard's
// memory carried from one event to the next. Each message must be the one its
// event means, in the form Windows gives it (key flags, mouse keys, points).
#include "fuzz_check.h"
#include "window/x_event_translation.h"
#include "window/virtual_keys.h"

#include <windows.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

#include <fuzzer/FuzzedDataProvider.h>

#include <stdint.h>
#include <string.h>

#include <vector>

using namespace layer;

namespace {

KeySym keysymFrom(FuzzedDataProvider& input) {
    const KeySym common[] = {XK_Escape, XK_Return, XK_space, XK_F10,  XK_F4,     XK_Alt_L,
                             XK_Alt_R,  XK_a,      XK_Tab,   XK_Left, XK_Shift_L};
    return input.ConsumeBool() ? input.PickValueInArray(common) : input.ConsumeIntegral<KeySym>();
}

int typeFrom(FuzzedDataProvider& input) {
    const int common[] = {KeyPress,     KeyRelease,      ButtonPress,   ButtonRelease,
                          MotionNotify, EnterNotify,     Expose,        FocusIn,
                          FocusOut,     ConfigureNotify, DestroyNotify, ClientMessage};
    return input.ConsumeBool() ? input.PickValueInArray(common) : input.ConsumeIntegral<int>();
}

// The event's bytes are the input's, so every field of every kind is any value;
// small ones, which meet the atoms and button numbers, are likelier.
XEvent eventFrom(FuzzedDataProvider& input) {
    XEvent event;
    memset(&event, 0, sizeof event);
    const std::vector<uint8_t> bytes = input.ConsumeBytes<uint8_t>(sizeof event);
    memcpy(&event, bytes.data(), bytes.size());
    event.type = typeFrom(input);
    if (input.ConsumeBool()) {
        event.xbutton.button = input.ConsumeIntegralInRange(0u, 6u);
        event.xclient.message_type = input.ConsumeIntegralInRange<Atom>(0, 3);
        event.xclient.data.l[0] = input.ConsumeIntegralInRange<long>(0, 3);
    }
    return event;
}

// Any inputs the drain could give, the primary monitor anywhere X coordinates reach.
XEventInputs inputsFrom(FuzzedDataProvider& input) {
    XEventInputs inputs;
    inputs.receiver = input.PickValueInArray(
        {EventReceiver::TopLevel, EventReceiver::Child, EventReceiver::GlChild});
    inputs.keysym = keysymFrom(input);
    inputs.atoms.wmProtocols = input.ConsumeIntegralInRange<Atom>(0, 3);
    inputs.atoms.wmDeleteWindow = input.ConsumeIntegralInRange<Atom>(0, 3);
    inputs.atoms.netWmPing = input.ConsumeIntegralInRange<Atom>(0, 3);
    inputs.primary.x = input.ConsumeIntegralInRange(-32768, 32767);
    inputs.primary.y = input.ConsumeIntegralInRange(-32768, 32767);
    inputs.primary.width = input.ConsumeIntegralInRange(0, 32767);
    inputs.primary.height = input.ConsumeIntegralInRange(0, 32767);
    return inputs;
}

bool noMessage(const Translation& t) {
    return !t.message && !t.needsPaint && !t.answerPing && t.configuredWidth == 0 &&
           t.configuredHeight == 0 && !t.xWindowDestroyed;
}

bool onlyMessage(const Translation& t) {
    return t.message && !t.needsPaint && !t.answerPing && t.configuredWidth == 0 &&
           t.configuredHeight == 0 && !t.xWindowDestroyed;
}

WPARAM mouseKeysOf(unsigned int state) {
    return ((state & Button1Mask) ? MK_LBUTTON : 0) | ((state & Button2Mask) ? MK_MBUTTON : 0) |
           ((state & Button3Mask) ? MK_RBUTTON : 0) | ((state & ShiftMask) ? MK_SHIFT : 0) |
           ((state & ControlMask) ? MK_CONTROL : 0);
}

LPARAM pointOf(int x, int y) {
    return static_cast<LPARAM>((static_cast<DWORD>(y & 0xffff) << 16) |
                               static_cast<DWORD>(x & 0xffff));
}

void checkKey(const XEvent& event, const XEventInputs& inputs, const KeyboardMemory& before,
              const KeyboardMemory& after, const Translation& t) {
    const unsigned int virtualKey = virtualKeyFromKeysym(inputs.keysym);
    if (!virtualKey) {
        fuzzCheck(noMessage(t) && after.down == before.down &&
                      after.lastPressState == before.lastPressState,
                  "a key the layer does not map is dropped and not remembered");
        return;
    }
    const bool press = event.type == KeyPress;
    const unsigned int code = event.xkey.keycode & 0xff;
    fuzzCheck(onlyMessage(t), "a key gives a message");
    const WindowMessage& m = *t.message;
    fuzzCheck(m.recipient == Recipient::KeyTarget && m.delivery == Delivery::Input,
              "keys are input for the focused window");
    fuzzCheck(m.wParam == virtualKey, "the key's virtual-key code");
    const DWORD flags = static_cast<DWORD>(m.lParam);
    fuzzCheck((flags & 0xffff) == 1, "a repeat count of 1");
    fuzzCheck(((flags >> 16) & 0xff) == code, "the key code as the scan code");
    fuzzCheck(((flags >> 30) & 1) == (before.down[code] || !press), "the previous state");
    fuzzCheck(((flags >> 31) & 1) == !press, "the transition state");
    const bool alt = (event.xkey.state & Mod1Mask) || (press && virtualKey == VK_MENU);
    fuzzCheck(((flags >> 29) & 1) == alt, "the context code is Alt");
    const bool system = alt || virtualKey == VK_F10;
    const UINT expected =
        press ? (system ? WM_SYSKEYDOWN : WM_KEYDOWN) : (system ? WM_SYSKEYUP : WM_KEYUP);
    fuzzCheck(m.message == expected, "key down or up, of the system with Alt or F10");
    fuzzCheck(after.down[code] == press, "the key is remembered down while pressed");
    std::bitset<256> others = after.down;
    others[code] = before.down[code];
    fuzzCheck(others == before.down, "other keys are not touched");
    fuzzCheck(after.lastPressState == (press ? event.xkey.state : before.lastPressState),
              "a press's modifiers are remembered");
}

void checkButton(const XEvent& event, const Translation& t) {
    const XButtonEvent& button = event.xbutton;
    const bool press = event.type == ButtonPress;
    UINT message;
    WPARAM own;
    switch (button.button) {
    case Button1:
        message = press ? WM_LBUTTONDOWN : WM_LBUTTONUP;
        own = MK_LBUTTON;
        break;
    case Button2:
        message = press ? WM_MBUTTONDOWN : WM_MBUTTONUP;
        own = MK_MBUTTON;
        break;
    case Button3:
        message = press ? WM_RBUTTONDOWN : WM_RBUTTONUP;
        own = MK_RBUTTON;
        break;
    default:
        fuzzCheck(noMessage(t), "wheel and other buttons give no message");
        return;
    }
    fuzzCheck(onlyMessage(t), "buttons 1 to 3 give a message");
    const WindowMessage& m = *t.message;
    fuzzCheck(m.recipient == Recipient::EventWindow && m.delivery == Delivery::Input &&
                  m.message == message,
              "the button's message, as input for its window");
    const WPARAM keys = mouseKeysOf(button.state);
    fuzzCheck(m.wParam == (press ? keys | own : keys & ~own),
              "the mouse keys, with the button down when pressed and up when released");
    fuzzCheck(m.lParam == pointOf(button.x, button.y), "the point, 16 bits a coordinate");
}

void checkOne(const XEvent& event, const XEventInputs& inputs, const KeyboardMemory& before,
              const KeyboardMemory& after, const Translation& t) {
    const bool key = event.type == KeyPress || event.type == KeyRelease;
    fuzzCheck(((lookupsFor(event) & LookUpKeysym) != 0) == key,
              "keys, and only keys, have the drain look up their symbol");
    if (!key)
        fuzzCheck(after.down == before.down && after.lastPressState == before.lastPressState,
                  "only keys change the keyboard's memory");
    switch (event.type) {
    case KeyPress:
    case KeyRelease:
        checkKey(event, inputs, before, after, t);
        return;
    case ButtonPress:
    case ButtonRelease:
        checkButton(event, t);
        return;
    case MotionNotify:
        fuzzCheck(onlyMessage(t) && t.message->message == WM_MOUSEMOVE &&
                      t.message->recipient == Recipient::EventWindow &&
                      t.message->wParam == mouseKeysOf(event.xmotion.state) &&
                      t.message->lParam == pointOf(event.xmotion.x, event.xmotion.y),
                  "motion moves the mouse, with its keys and point");
        return;
    case Expose:
        fuzzCheck(t.needsPaint && !t.message && !t.answerPing, "exposure paints again");
        return;
    case FocusIn:
    case FocusOut: {
        const XFocusChangeEvent& focus = event.xfocus;
        const bool activation = inputs.receiver == EventReceiver::TopLevel &&
                                focus.detail != NotifyInferior && focus.detail != NotifyPointer &&
                                (focus.mode == NotifyNormal || focus.mode == NotifyWhileGrabbed);
        if (!activation) {
            fuzzCheck(noMessage(t), "focus inside a top-level, or of grabs, is no activation");
            return;
        }
        fuzzCheck(onlyMessage(t) && t.message->message == WM_ACTIVATE &&
                      t.message->wParam ==
                          static_cast<WPARAM>(event.type == FocusIn ? WA_ACTIVE : WA_INACTIVE),
                  "a top-level's focus is its activation");
        return;
    }
    case ConfigureNotify: {
        // A top-level's own structure event, not one about a child.
        const XConfigureEvent& configure = event.xconfigure;
        const bool own =
            inputs.receiver == EventReceiver::TopLevel && configure.event == configure.window;
        fuzzCheck(!t.message && t.configuredWidth == (own ? configure.width : 0) &&
                      t.configuredHeight == (own ? configure.height : 0),
                  "a top-level's own new size, and no other");
        return;
    }
    case DestroyNotify: {
        // Only the event about the window itself, not one about a child, says it
        // is gone; a top-level or its GL child is then asked to close, a control not.
        const XDestroyWindowEvent& destroyed = event.xdestroywindow;
        if (destroyed.window != destroyed.event) {
            fuzzCheck(noMessage(t), "a child's destruction is its own window's news");
            return;
        }
        fuzzCheck(t.xWindowDestroyed && !t.needsPaint && !t.answerPing && t.configuredWidth == 0 &&
                      t.configuredHeight == 0,
                  "the window is gone");
        if (inputs.receiver == EventReceiver::Child)
            fuzzCheck(!t.message, "a control destroyed from outside just goes");
        else
            fuzzCheck(t.message && t.message->message == WM_CLOSE && t.message->wParam == 0 &&
                          t.message->lParam == 0 && t.message->delivery == Delivery::Posted &&
                          t.message->recipient == Recipient::EventWindow,
                      "a window destroyed from outside is asked to close, posted");
        return;
    }
    case ClientMessage: {
        const XClientMessageEvent& client = event.xclient;
        const bool protocol = client.message_type == inputs.atoms.wmProtocols;
        const Atom which = static_cast<Atom>(client.data.l[0]);
        if (protocol && which == inputs.atoms.wmDeleteWindow) {
            fuzzCheck(onlyMessage(t) && t.message->message == WM_SYSCOMMAND &&
                          t.message->wParam == SC_CLOSE &&
                          t.message->delivery == Delivery::Posted &&
                          t.message->recipient == Recipient::EventWindow,
                      "the manager's close is the close box's command, posted");
        } else if (protocol && which == inputs.atoms.netWmPing) {
            fuzzCheck(t.answerPing && !t.message && !t.needsPaint, "a ping is answered");
        } else {
            fuzzCheck(noMessage(t), "other client messages mean nothing");
        }
        return;
    }
    default:
        // X sends no event of these types; the others are the layer's to add.
        if (event.type < KeyPress || event.type >= LASTEvent)
            fuzzCheck(noMessage(t), "an event X never sends means nothing");
        return;
    }
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    FuzzedDataProvider input(data, size);
    KeyboardMemory keyboard;
    while (input.remaining_bytes() > 0) {
        const XEvent event = eventFrom(input);
        const XEventInputs inputs = inputsFrom(input);
        const KeyboardMemory before = keyboard;
        const Translation t = translateXEvent(event, inputs, keyboard);
        checkOne(event, inputs, before, keyboard, t);
    }
    for (EventReceiver receiver :
         {EventReceiver::TopLevel, EventReceiver::Child, EventReceiver::GlChild})
        fuzzCheck(((eventMaskFor(receiver) & (KeyPressMask | KeyReleaseMask)) != 0) ==
                      (receiver == EventReceiver::TopLevel),
                  "only a top-level selects keys");
    return 0;
}
