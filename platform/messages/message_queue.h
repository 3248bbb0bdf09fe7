// The thread's message queue, inside the layer.
#pragma once

#include <windows.h>

// Queues a message that came from the X server (input, activation, close requests).
void queueInputMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam);
// Drops every queued message for a window that is being destroyed.
void purgeMessagesFor(HWND window);

// Something that needs the queue to wake it at a time (the screen-saver watch, say).
// Returns milliseconds until it wants to run, or -1 for never; `run` is called when due.
struct QueueTimer {
    long (*millisecondsUntilDue)();
    void (*run)();
};
void addQueueTimer(QueueTimer timer);
