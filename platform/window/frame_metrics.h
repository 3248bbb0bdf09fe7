// The frame sizes of this desktop, for GetSystemMetrics and for every window's
// client area: what the window manager says it draws, where it says so, else
// Windows' own. Asked once, before the first window or metric is needed, so
// every outer size the program computes from the metrics is the frame it gets
// on screen.
#pragma once

#include "window/window_style.h"

namespace layer {

const FrameMetrics& frameMetrics();

// Every manager says, on each window it frames, what frame it drew, whether
// it answered the request, and rightly, or not: the first captioned top-level
// of each kind it framed (tool windows, the others) gives the metrics of the
// windows of that kind made after it, and of the other kind too until the
// manager has said anything about those.
void learnFrameMetrics(const HWND__& window);

} // namespace layer
