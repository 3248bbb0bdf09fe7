// A top-level window's icon: LoadIconA reads it from the program's resources,
// setWindowIcon hands it to the window manager.
#pragma once

#include <windows.h>

#include <X11/Xlib.h>

namespace layer {

// Sets _NET_WM_ICON (width, height, then ARGB pixels rows top-down) from the
// icon's image; does nothing for a null icon or one without an image (cursors).
void setWindowIcon(Window xwindow, HICON icon);

} // namespace layer
