// X windows destroyed by another client. No other process can destroy a
// window on Windows; on X any client can. The records stay live, without X
// windows, until the program destroys them itself.
#pragma once

#include <windows.h>

#include <X11/Xlib.h>

namespace layer {

// Another client destroyed `xwindow`: the window's own X window, whose
// children's X windows went with it, or only its GL child. What went is
// forgotten and becomes 0 (the device context's drawable too), so the layer
// makes no request on it, and nothing of it needs painting. True the first
// time the window loses its X window or its picture.
bool loseXWindow(HWND window, Window xwindow);

} // namespace layer
