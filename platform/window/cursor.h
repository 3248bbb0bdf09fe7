// The pointer shown over our windows: the class cursor, or none while the
// ShowCursor display counter is below zero.
#pragma once

#include "window/window_record.h"

namespace layer {

void applyWindowCursor(HWND window);

} // namespace layer
