// Keeps the desktop awake while a window of ours refuses the screen saver,
// monitor power-off or suspend, by putting Windows' questions to the window.
#pragma once

#include "messages/message_queue.h"
#include "window/window_lifecycle.h"

namespace layer {

// What the watch hears from windows: top-levels shown and gone, and the
// default handling of SC_SCREENSAVE and SC_MONITORPOWER. The layer's start-up
// subscribes it, once.
WindowListener powerWatchListener();
// The idle checks, due only while a window of ours is watched.
QueueTimer powerWatchTimer();

} // namespace layer
