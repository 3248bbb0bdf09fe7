// What the X server and the desktop on it say of themselves: whether a window
// manager runs, and whether the server is Xwayland. Each answer comes from the
// server, never from a desktop's name.
#pragma once

#include <X11/Xlib.h>

namespace layer {

// A window manager that follows the desktop conventions names its check window
// on the root (_NET_SUPPORTING_WM_CHECK), and the window names itself again;
// a stale property left by a manager that died is not taken for one. Asked at
// each call, since a manager may come and go.
bool windowManagerRuns(Display* display);

// Xwayland has its own extension (from version 23) and, before that, names
// its RandR outputs XWAYLAND<n>. Asked once.
bool serverIsXwayland(Display* display);

} // namespace layer
