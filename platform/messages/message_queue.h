// The thread's message queue, inside the layer.
#pragma once

#include <windows.h>

namespace layer {

// Something that needs the queue to wake it at a time (the screen-saver watch, say).
// Returns milliseconds until it wants to run, or -1 for never; `run` is called when due.
struct QueueTimer {
    long (*millisecondsUntilDue)();
    void (*run)();
};
void addQueueTimer(QueueTimer timer);

} // namespace layer
