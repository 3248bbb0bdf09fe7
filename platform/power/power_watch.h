// Keeps the desktop awake while a window of ours refuses the screen saver,
// monitor power-off or suspend, by putting Windows' questions to the window.
#pragma once

namespace layer {

// Subscribes the watch to the windows' lifecycle and to the default handling of
// SC_SCREENSAVE and SC_MONITORPOWER; once, at the layer's start.
void startPowerWatch();

} // namespace layer
