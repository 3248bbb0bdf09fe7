// Window styles told to the window manager in its own terms.
#pragma once

#include "window/window_record.h"

void setWindowManagerHints(HWND window);
void setWindowTitle(HWND window);
