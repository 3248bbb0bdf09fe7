// X events to window messages, with no X server: one table says, for each X
// event type, which kinds of our X windows select it and which translator
// handles it; the event masks windows are made with come from that table.
// What needs the server (key symbols, the focus, the ping's reply) the caller
// looks up or does.
#pragma once

#include <windows.h>

#include <X11/Xlib.h>

#include <bitset>
#include <optional>

namespace layer {

// The kinds of X window the layer makes.
enum class EventReceiver {
    TopLevel, // a top-level window's client area: keys and focus come here
    Child,    // a child window (a control)
    GlChild,  // the child with the GL visual, only where it differs from its parent's
};

// What to select on an X window of that kind.
long eventMaskFor(EventReceiver receiver);

// What key translation remembers between events.
struct KeyboardMemory {
    std::bitset<256> down;           // by key code
    unsigned int lastPressState = 0; // modifiers of the latest press, for TranslateMessage
};

struct ProtocolAtoms {
    Atom wmProtocols = 0, wmDeleteWindow = 0, netWmPing = 0;
};

// What the caller knows of the event beyond the event itself.
struct EventFacts {
    EventReceiver receiver = EventReceiver::TopLevel;
    KeySym keysym = 0; // of a key event, at shift level 0
    ProtocolAtoms atoms;
};

// Keys go to the focused window when it lies in the event's top-level, else to
// that top-level; everything else to the window the event came to.
enum class Recipient { EventWindow, KeyTarget };
// Input messages keep their order among input; others are posted.
enum class Delivery { Input, Posted };

struct WindowMessage {
    Recipient recipient = Recipient::EventWindow;
    Delivery delivery = Delivery::Input;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

struct Translation {
    std::optional<WindowMessage> message;
    bool needsPaint = false; // the window is to be painted again
    bool answerPing = false; // the window manager asked whether we are alive
    // A top-level's X window now has this size (the manager's doing or ours); 0 x 0 otherwise.
    int configuredWidth = 0, configuredHeight = 0;
    // The X window the event came to is destroyed. The layer forgets its own
    // before destroying them, so one it still knows went by another client's doing.
    bool xWindowDestroyed = false;
};

Translation translateEvent(const XEvent& event, const EventFacts& facts, KeyboardMemory& keyboard);

} // namespace layer
