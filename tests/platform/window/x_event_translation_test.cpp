// gtest before the X headers, whose macros (None, Bool) would clash with it.
#include <gtest/gtest.h>

#include "window/x_event_translation.h"

#include <windows.h>

#include <X11/Xlib.h>
#include <X11/keysym.h>

// The layer's internals under test.
using namespace layer;

namespace {

constexpr Atom protocols = 101, deleteWindow = 102, ping = 103, otherAtom = 104;

XEvent keyEvent(int type, unsigned keycode, unsigned state) {
    XEvent e = {};
    e.type = type;
    e.xkey.keycode = keycode;
    e.xkey.state = state;
    return e;
}

XEvent buttonEvent(int type, unsigned button, unsigned state, int x, int y) {
    XEvent e = {};
    e.type = type;
    e.xbutton.button = button;
    e.xbutton.state = state;
    e.xbutton.x = x;
    e.xbutton.y = y;
    return e;
}

XEvent motionEvent(unsigned state, int x, int y) {
    XEvent e = {};
    e.type = MotionNotify;
    e.xmotion.state = state;
    e.xmotion.x = x;
    e.xmotion.y = y;
    return e;
}

XEvent focusEvent(int type, int mode, int detail) {
    XEvent e = {};
    e.type = type;
    e.xfocus.mode = mode;
    e.xfocus.detail = detail;
    return e;
}

XEvent protocolEvent(Atom type, Atom protocol) {
    XEvent e = {};
    e.type = ClientMessage;
    e.xclient.message_type = type;
    e.xclient.format = 32;
    e.xclient.data.l[0] = static_cast<long>(protocol);
    return e;
}

XEvent plainEvent(int type) {
    XEvent e = {};
    e.type = type;
    return e;
}

XEventInputs inputsFor(EventReceiver receiver, KeySym keysym = 0) {
    XEventInputs inputs;
    inputs.receiver = receiver;
    inputs.keysym = keysym;
    inputs.atoms = {protocols, deleteWindow, ping};
    return inputs;
}

LPARAM point(int x, int y) {
    return static_cast<LPARAM>((static_cast<DWORD>(y) << 16) | static_cast<DWORD>(x));
}

// A key's lParam: repeat count 1 and the scan code, with context, previous
// state and transition where given.
LPARAM keyFlags(unsigned code, bool alt, bool wasDown, bool release) {
    DWORD flags = 1u | (code << 16);
    if (alt)
        flags |= 0x20000000u;
    if (wasDown)
        flags |= 0x40000000u;
    if (release)
        flags |= 0x80000000u;
    return static_cast<LPARAM>(flags);
}

} // namespace

TEST(EventTranslation, GivesTheMessagesEachEventPosts) {
    const EventReceiver top = EventReceiver::TopLevel, child = EventReceiver::Child;
    const struct {
        const char* what;
        XEvent event;
        XEventInputs inputs;
        bool posts;
        Recipient recipient;
        Delivery delivery;
        UINT message;
        WPARAM wParam;
        LPARAM lParam;
    } cases[] = {
        {"Escape pressed", keyEvent(KeyPress, 9, 0), inputsFor(top, XK_Escape), true,
         Recipient::KeyTarget, Delivery::Input, WM_KEYDOWN, VK_ESCAPE,
         keyFlags(9, false, false, false)},
        {"Alt+F4: a system key", keyEvent(KeyPress, 70, Mod1Mask), inputsFor(top, XK_F4), true,
         Recipient::KeyTarget, Delivery::Input, WM_SYSKEYDOWN, VK_F4,
         keyFlags(70, true, false, false)},
        {"F10 alone: a system key", keyEvent(KeyPress, 76, 0), inputsFor(top, XK_F10), true,
         Recipient::KeyTarget, Delivery::Input, WM_SYSKEYDOWN, VK_F10,
         keyFlags(76, false, false, false)},
        {"Alt pressed gives its own context", keyEvent(KeyPress, 64, 0), inputsFor(top, XK_Alt_L),
         true, Recipient::KeyTarget, Delivery::Input, WM_SYSKEYDOWN, VK_MENU,
         keyFlags(64, true, false, false)},
        {"a released key", keyEvent(KeyRelease, 38, 0), inputsFor(top, XK_a), true,
         Recipient::KeyTarget, Delivery::Input, WM_KEYUP, 'A', keyFlags(38, false, true, true)},
        {"a key without a virtual key", keyEvent(KeyPress, 49, 0), inputsFor(top, XK_dead_grave),
         false, Recipient::EventWindow, Delivery::Input, 0, 0, 0},
        {"left button with Shift", buttonEvent(ButtonPress, Button1, ShiftMask, 10, 20),
         inputsFor(child), true, Recipient::EventWindow, Delivery::Input, WM_LBUTTONDOWN,
         MK_LBUTTON | MK_SHIFT, point(10, 20)},
        {"left button released", buttonEvent(ButtonRelease, Button1, Button1Mask, 3, 4),
         inputsFor(top), true, Recipient::EventWindow, Delivery::Input, WM_LBUTTONUP, 0,
         point(3, 4)},
        {"right button released with the middle held",
         buttonEvent(ButtonRelease, Button3, Button3Mask | Button2Mask, 5, 6), inputsFor(top), true,
         Recipient::EventWindow, Delivery::Input, WM_RBUTTONUP, MK_MBUTTON, point(5, 6)},
        {"middle button with Control", buttonEvent(ButtonPress, Button2, ControlMask, 7, 8),
         inputsFor(top), true, Recipient::EventWindow, Delivery::Input, WM_MBUTTONDOWN,
         MK_MBUTTON | MK_CONTROL, point(7, 8)},
        {"the wheel: no message", buttonEvent(ButtonPress, Button4, 0, 1, 1), inputsFor(top), false,
         Recipient::EventWindow, Delivery::Input, 0, 0, 0},
        {"a side button: no message", buttonEvent(ButtonRelease, 8, 0, 1, 1), inputsFor(top), false,
         Recipient::EventWindow, Delivery::Input, 0, 0, 0},
        {"motion with the left button held", motionEvent(Button1Mask, 640, 480), inputsFor(top),
         true, Recipient::EventWindow, Delivery::Input, WM_MOUSEMOVE, MK_LBUTTON, point(640, 480)},
        {"motion left of the window", motionEvent(0, -1, 2), inputsFor(top), true,
         Recipient::EventWindow, Delivery::Input, WM_MOUSEMOVE, 0, point(0xFFFF, 2)},
        {"the top-level gets the focus", focusEvent(FocusIn, NotifyNormal, NotifyNonlinear),
         inputsFor(top), true, Recipient::EventWindow, Delivery::Input, WM_ACTIVATE, WA_ACTIVE, 0},
        {"the top-level loses it during a grab",
         focusEvent(FocusOut, NotifyWhileGrabbed, NotifyNonlinear), inputsFor(top), true,
         Recipient::EventWindow, Delivery::Input, WM_ACTIVATE, WA_INACTIVE, 0},
        {"focus moving inside the top-level", focusEvent(FocusOut, NotifyNormal, NotifyInferior),
         inputsFor(top), false, Recipient::EventWindow, Delivery::Input, 0, 0, 0},
        {"focus following the pointer", focusEvent(FocusIn, NotifyNormal, NotifyPointer),
         inputsFor(top), false, Recipient::EventWindow, Delivery::Input, 0, 0, 0},
        {"a grab starting", focusEvent(FocusOut, NotifyGrab, NotifyNonlinear), inputsFor(top),
         false, Recipient::EventWindow, Delivery::Input, 0, 0, 0},
        {"focus on a child", focusEvent(FocusIn, NotifyNormal, NotifyNonlinear), inputsFor(child),
         false, Recipient::EventWindow, Delivery::Input, 0, 0, 0},
        {"the window manager's close", protocolEvent(protocols, deleteWindow), inputsFor(top), true,
         Recipient::EventWindow, Delivery::Posted, WM_SYSCOMMAND, SC_CLOSE, 0},
        {"a client message of another kind", protocolEvent(otherAtom, deleteWindow), inputsFor(top),
         false, Recipient::EventWindow, Delivery::Input, 0, 0, 0},
        {"entering a window", plainEvent(EnterNotify), inputsFor(top), false,
         Recipient::EventWindow, Delivery::Input, 0, 0, 0},
        {"a configure", plainEvent(ConfigureNotify), inputsFor(top), false, Recipient::EventWindow,
         Delivery::Input, 0, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyboardMemory keyboard;
        if (c.event.type == KeyRelease)
            keyboard.down[c.event.xkey.keycode] = true;
        const Translation t = translateXEvent(c.event, c.inputs, keyboard);
        EXPECT_FALSE(t.needsPaint);
        EXPECT_FALSE(t.answerPing);
        EXPECT_EQ(t.message.has_value(), c.posts);
        if (!t.message || !c.posts)
            continue;
        EXPECT_EQ(t.message->recipient, c.recipient);
        EXPECT_EQ(t.message->delivery, c.delivery);
        EXPECT_EQ(t.message->message, c.message);
        EXPECT_EQ(t.message->wParam, c.wParam);
        EXPECT_EQ(t.message->lParam, c.lParam);
    }
}

TEST(EventTranslation, KeysRememberWhetherTheyWereDown) {
    KeyboardMemory keyboard;
    const XEventInputs inputs = inputsFor(EventReceiver::TopLevel, XK_space);
    const Translation first = translateXEvent(keyEvent(KeyPress, 65, ShiftMask), inputs, keyboard);
    const Translation repeat = translateXEvent(keyEvent(KeyPress, 65, ShiftMask), inputs, keyboard);
    const Translation release = translateXEvent(keyEvent(KeyRelease, 65, 0), inputs, keyboard);
    const Translation again = translateXEvent(keyEvent(KeyPress, 65, 0), inputs, keyboard);
    ASSERT_TRUE(first.message && repeat.message && release.message && again.message);
    EXPECT_EQ(first.message->lParam, keyFlags(65, false, false, false));
    EXPECT_EQ(repeat.message->lParam, keyFlags(65, false, true, false));
    EXPECT_EQ(release.message->lParam, keyFlags(65, false, true, true));
    EXPECT_EQ(again.message->lParam, keyFlags(65, false, false, false));
    // TranslateMessage finds its characters with the latest press's modifiers.
    EXPECT_EQ(keyboard.lastPressState, 0u);
    translateXEvent(keyEvent(KeyPress, 38, ShiftMask), inputsFor(EventReceiver::TopLevel, XK_a),
                    keyboard);
    EXPECT_EQ(keyboard.lastPressState, static_cast<unsigned>(ShiftMask));
}

TEST(EventTranslation, ExposureAndPingAreTheLayersOwn) {
    const struct {
        const char* what;
        XEvent event;
        EventReceiver receiver;
        bool needsPaint, answerPing;
    } cases[] = {
        {"exposed top-level", plainEvent(Expose), EventReceiver::TopLevel, true, false},
        {"exposed GL child", plainEvent(Expose), EventReceiver::GlChild, true, false},
        {"the window manager's ping", protocolEvent(protocols, ping), EventReceiver::TopLevel,
         false, true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyboardMemory keyboard;
        const Translation t = translateXEvent(c.event, inputsFor(c.receiver), keyboard);
        EXPECT_FALSE(t.message.has_value());
        EXPECT_EQ(t.needsPaint, c.needsPaint);
        EXPECT_EQ(t.answerPing, c.answerPing);
    }
}

TEST(EventTranslation, EachKindOfWindowSelectsWhatItTranslates) {
    const struct {
        EventReceiver receiver;
        long mask;
    } cases[] = {
        {EventReceiver::TopLevel, KeyPressMask | KeyReleaseMask | ButtonPressMask |
                                      ButtonReleaseMask | PointerMotionMask | EnterWindowMask |
                                      LeaveWindowMask | ExposureMask | FocusChangeMask |
                                      StructureNotifyMask},
        {EventReceiver::Child, ButtonPressMask | ButtonReleaseMask | PointerMotionMask |
                                   EnterWindowMask | LeaveWindowMask | ExposureMask |
                                   StructureNotifyMask},
        {EventReceiver::GlChild, ExposureMask | StructureNotifyMask},
    };
    for (const auto& c : cases)
        EXPECT_EQ(eventMaskFor(c.receiver), c.mask) << static_cast<int>(c.receiver);
}

// The drain looks up what an event's row asks for (the primary monitor is two
// round trips), so each event asks for what its translation reads and no more.
TEST(EventTranslation, EachEventAsksTheDrainForWhatItsTranslationReads) {
    const struct {
        const char* what;
        XEvent event;
        unsigned lookups;
    } cases[] = {
        {"a key pressed", keyEvent(KeyPress, 9, 0), LookUpKeysym},
        {"a key released", keyEvent(KeyRelease, 9, 0), LookUpKeysym},
        {"the left button", buttonEvent(ButtonPress, Button1, 0, 1, 1), 0},
        {"the wheel", buttonEvent(ButtonPress, Button4, 0, 1, 1), 0},
        {"motion", motionEvent(0, 1, 1), 0},
        {"an exposure", plainEvent(Expose), 0},
        {"a focus change", focusEvent(FocusIn, NotifyNormal, NotifyNonlinear), 0},
        {"a configure", plainEvent(ConfigureNotify), 0},
        {"a destroy", plainEvent(DestroyNotify), 0},
        {"the window manager's close", protocolEvent(protocols, deleteWindow), 0},
        {"an event with no row", plainEvent(MapNotify), 0},
    };
    for (const auto& c : cases)
        EXPECT_EQ(lookupsFor(c.event), c.lookups) << c.what;
}

// A window manager that resizes a top-level says so with ConfigureNotify; only
// the top-level's own event gives its new size.
TEST(EventTranslation, ConfigureGivesATopLevelsOwnNewSize) {
    const auto configure = [](Window event, Window window, int width, int height) {
        XEvent e = plainEvent(ConfigureNotify);
        e.xconfigure.event = event;
        e.xconfigure.window = window;
        e.xconfigure.width = width;
        e.xconfigure.height = height;
        return e;
    };
    const struct {
        const char* what;
        XEvent event;
        EventReceiver receiver;
        int width, height;
    } cases[] = {
        {"the top-level resized", configure(7, 7, 1280, 720), EventReceiver::TopLevel, 1280, 720},
        {"a child of the top-level resized", configure(7, 8, 100, 20), EventReceiver::TopLevel, 0,
         0},
        {"a control resized", configure(9, 9, 100, 20), EventReceiver::Child, 0, 0},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyboardMemory keyboard;
        const Translation t = translateXEvent(c.event, inputsFor(c.receiver), keyboard);
        EXPECT_EQ(t.configuredWidth, c.width);
        EXPECT_EQ(t.configuredHeight, c.height);
        EXPECT_FALSE(t.message.has_value());
    }
}

// Another client destroying one of our X windows: the layer forgets its own
// before destroying them, so any destroy that reaches a known window is
// another's doing. The window itself hears of it, not its parent.
TEST(EventTranslation, DestroyAsksATopLevelToCloseAndTellsTheLayer) {
    const auto destroy = [](Window event, Window window) {
        XEvent e = plainEvent(DestroyNotify);
        e.xdestroywindow.event = event;
        e.xdestroywindow.window = window;
        return e;
    };
    const struct {
        const char* what;
        XEvent event;
        EventReceiver receiver;
        bool destroyed, closes;
    } cases[] = {
        {"the top-level destroyed", destroy(7, 7), EventReceiver::TopLevel, true, true},
        {"the GL child, the window's picture, destroyed", destroy(8, 8), EventReceiver::GlChild,
         true, true},
        {"a control destroyed", destroy(9, 9), EventReceiver::Child, true, false},
        {"a window below the one told destroyed", destroy(7, 9), EventReceiver::TopLevel, false,
         false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        KeyboardMemory keyboard;
        const Translation t = translateXEvent(c.event, inputsFor(c.receiver), keyboard);
        EXPECT_EQ(t.xWindowDestroyed, c.destroyed);
        EXPECT_EQ(t.message.has_value(), c.closes);
        if (!t.message || !c.closes)
            continue;
        // Posted, after whatever the program posted before, as Escape's close is.
        EXPECT_EQ(t.message->recipient, Recipient::EventWindow);
        EXPECT_EQ(t.message->delivery, Delivery::Posted);
        EXPECT_EQ(t.message->message, static_cast<UINT>(WM_CLOSE));
        EXPECT_EQ(t.message->wParam, 0u);
        EXPECT_EQ(t.message->lParam, 0);
    }
}
