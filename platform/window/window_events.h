// X events become window messages: the window an event came to is looked up
// among ours, what needs the server is asked of it, and the pure translation
// (event_translation.h) says what to post.
#pragma once

#include "window/event_translation.h"

#include <windows.h>

#include <X11/Xlib.h>

namespace layer {

// Where translated input goes: the queue's input messages, in order.
using InputSink = void (*)(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

// Handles one event: hands its messages to `sink` or keeps the layer's state up to date.
void translateXEvent(XEvent& event, InputSink sink);

} // namespace layer
