// Windows' screen coordinates have their (0, 0) at the primary monitor's
// top-left corner, X's root coordinates at the X screen's: a point crosses
// from one to the other here, both ways, and nowhere else.
#pragma once

#include <windows.h>

namespace layer {

// The primary monitor in X root coordinates, which plays the Windows screen,
// and whether its mode is one the server only emulates (Xwayland).
struct PrimaryScreen {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool modeEmulated = false;
};

POINT toXRoot(const PrimaryScreen& primary, POINT windows);
POINT fromXRoot(const PrimaryScreen& primary, POINT root);

} // namespace layer
