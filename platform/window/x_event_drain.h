// The impure half of the event flow: reads what the X connection has brought,
// finds the window each event came to among ours, looks up on the server what
// its translation asks for, has the pure table (x_event_translation.h) say
// what it means, does the layer's own part (paint, size, ping, a window lost)
// and hands the messages to the queue. TranslateMessage is here too: it reads
// the keyboard's memory the key events leave.
#pragma once

#include "window/x_event_translation.h"

#include <windows.h>

#include <vector>

namespace layer {

// A message an X event brought, for the queue to keep: input keeps its order
// among input, posted goes after what the program posted.
struct XEventMessage {
    Delivery delivery = Delivery::Input;
    HWND window = nullptr;
    UINT message = 0;
    WPARAM wParam = 0;
    LPARAM lParam = 0;
};

// Takes every event the connection holds, without waiting; the messages in the order they came.
std::vector<XEventMessage> drainXEvents();

} // namespace layer
