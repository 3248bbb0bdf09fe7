// The thread's message queue, inside the layer.
#pragma once

#include "window/window_lifecycle.h"

#include <windows.h>

namespace layer {

// Something that needs the queue to wake it at a time (the screen-saver watch, say).
// Returns milliseconds until it wants to run, or -1 for never; `run` is called when due.
struct QueueTimer {
    long (*millisecondsUntilDue)();
    void (*run)();
};
void addQueueTimer(QueueTimer timer);

// A descriptor the queue keeps an eye on while it is asked or waits (the
// display-mode guard's stream, say). `fileDescriptor` returns the one to watch
// now, or -1 for none; `run` is called when it is readable or closed.
struct QueueFileWatch {
    int (*fileDescriptor)();
    void (*run)();
};
void addQueueFileWatch(QueueFileWatch watch);

// The queue holds window handles, so it drops a window's messages as the
// window goes; the layer's start-up subscribes it.
WindowListener messageQueueListener();

} // namespace layer
