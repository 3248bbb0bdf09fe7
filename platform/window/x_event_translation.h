// X events to window messages, with no X server: the pure half of the event
// flow. One table says, for each X event (and button), which kinds of our X
// windows select it, what the drain must look up for it beyond the event, and
// which translator makes its messages; the event masks windows are made with
// come from that table. The impure half, which reads the connection, looks
// windows up and delivers, is x_event_drain.h.
#pragma once

#include "window/screen_coordinates.h"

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

// What the drain looks up for an event, where its row asks, so that only the
// events that need it pay: the primary monitor is two round trips each time.
enum XEventLookup : unsigned {
    LookUpKeysym = 1u << 0,        // the key's symbol at shift level 0
    LookUpPrimaryScreen = 1u << 1, // where Windows' screen coordinates start
};
unsigned lookupsFor(const XEvent& event);

// What key translation remembers between events.
struct KeyboardMemory {
    std::bitset<256> down;           // by key code
    unsigned int lastPressState = 0; // modifiers of the latest press, for TranslateMessage
};

struct ProtocolAtoms {
    Atom wmProtocols = 0, wmDeleteWindow = 0, netWmPing = 0;
};

// Everything a translator knows beyond the event itself. The receiver and the
// atoms are always given; the rest only where lookupsFor asks for it.
struct XEventInputs {
    EventReceiver receiver = EventReceiver::TopLevel;
    ProtocolAtoms atoms;
    KeySym keysym = 0;     // LookUpKeysym
    PrimaryScreen primary; // LookUpPrimaryScreen: for points in screen coordinates (fromXRoot)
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

// What one event means; `keyboard` is read and updated by key events only.
Translation translateXEvent(const XEvent& event, const XEventInputs& inputs,
                            KeyboardMemory& keyboard);

} // namespace layer
