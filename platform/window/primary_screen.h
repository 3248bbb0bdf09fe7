// The Windows screen as the server has it now.
#pragma once

#include "window/screen_coordinates.h"

namespace layer {

// Asked of the server at each call (two round trips, some 0.1 ms), so neither
// a mode change nor an output going dark leaves it stale.
PrimaryScreen primaryScreen();

} // namespace layer
