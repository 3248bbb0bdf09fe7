// What the layer keeps about the display mode from one call to the next, in
// one record: the layout to put back, the mode the server only
// emulates, and the guard process that puts it back if the program dies.
#pragma once

#include "display_mode/crtc_layout.h"

#include <sys/types.h>

namespace layer {

struct DisplayModeState {
    // Written by ChangeDisplaySettingsA (change_display_settings.cpp): the
    // layout from before the first change, while it is to be put back.
    bool haveSaved = false;
    CrtcLayout saved;
    // The size of a mode the server only emulates, or that the layer keeps for
    // itself under Xwayland with a window manager, 0 x 0 for none; noted by
    // ChangeDisplaySettingsA, read by primary_monitor.cpp.
    int emulatedWidth = 0;
    int emulatedHeight = 0;
    // The guard process, owned by guard_launcher.cpp.
    pid_t guardPid = -1;
    int guardSocket = -1;   // our end; the guard sees end of stream when we are gone
    pid_t unreapedPid = -1; // a guard that had not yet ended when we stood it down
};

extern DisplayModeState displayMode;

} // namespace layer
