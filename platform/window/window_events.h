// X events become window messages. One table says, for each X event type,
// which of our X windows select it and which translator handles it; the event
// masks windows are made with come from that table.
#pragma once

#include <windows.h>

#include <X11/Xlib.h>

namespace layer {

// The kinds of X window the layer makes.
enum class EventReceiver {
    TopLevel, // a top-level window's client area: keys and focus come here
    Child,    // a child window (a control)
    GlChild,  // the child with the GL visual, only where it differs from its parent's
};

// What to select on an X window of that kind.
long eventMaskFor(EventReceiver receiver);

// Where translated input goes: the queue's input messages, in order.
using InputSink = void (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Handles one event: hands its messages to `sink` or keeps the layer's state up to date.
void translateXEvent(XEvent& event, InputSink sink);

} // namespace layer
