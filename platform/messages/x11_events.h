// X events become window messages.
#pragma once

#include <X11/Xlib.h>

// Handles one event: queues its messages or keeps the layer's state up to date.
void translateXEvent(XEvent& event);
// The character a key message stands for, for TranslateMessage (0 if none).
int characterForKeyMessage(unsigned int scanCode);
