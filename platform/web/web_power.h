// Keeps the screen awake while a window of ours refuses the screen saver, as
// Windows does by asking the foreground window first: when a top-level
// window is shown the layer asks it (WM_SYSCOMMAND SC_SCREENSAVE, only to
// learn the answer), as the Linux layer does, and a refusal takes the Screen
// Wake Lock, held until the window goes or the process ends. The browser
// drops the lock while the page is hidden; it is taken again when the page
// is shown.
#pragma once

#include <windows.h>

namespace layer {

// Once, at the layer's start: watches the top-level windows.
void startPower();

} // namespace layer
