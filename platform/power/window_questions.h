// The questions Windows puts to a window before it starts the screen saver or
// suspends, put by the layer where nothing asks on Linux. A procedure that
// returns without passing SC_SCREENSAVE to DefWindowProcA has refused it.
#pragma once

#include <windows.h>

// Only learns the answer: the default handling does not start the saver.
bool screenSaveRefusedAtShow(HWND window);
// The real question when the idle time has run out: the default handling starts the saver.
bool screenSaveRefusedAtTimeout(HWND window);
// PBT_APMQUERYSUSPEND, answered with BROADCAST_QUERY_DENY to refuse.
bool suspendRefused(HWND window);

// The default handling of SC_SCREENSAVE (DefWindowProcA's). Starts the screen
// saver, except while the layer only asks a window that is being shown whether
// it would let the saver start: then it just notes the answer.
void screenSaverRequestedByDefaultHandling();
