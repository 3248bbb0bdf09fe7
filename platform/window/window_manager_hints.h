// Window styles told to the window manager in its own terms.
#pragma once

#include "window/window_record.h"

void setWindowManagerHints(HWND window);

// A top-level popup without frame that covers the primary monitor exactly: the
// window manager is asked to keep it above panels and docks.
bool isFullscreenPopup(const HWND__& window);
void setWindowTitle(HWND window);
