// The group of a control: its siblings from the nearest WS_GROUP control at or
// before it up to the next WS_GROUP control, in creation order.
#pragma once

#include "window/window_record.h"

#include <vector>

std::vector<HWND> controlGroupOf(HWND control);
// Clears every other automatic radio button of the control's group.
void uncheckOtherAutoRadios(HWND control);
