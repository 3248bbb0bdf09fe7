// A top-level window's icon as the window manager reads it.
#pragma once

#include <windows.h>

#include <X11/Xlib.h>

// Sets _NET_WM_ICON (width, height, then ARGB pixels rows top-down) from the
// icon's image; does nothing for a null icon or one without an image (cursors).
void setWindowIcon(Window xwindow, HICON icon);
