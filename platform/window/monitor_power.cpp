#include "window/monitor_power.h"

#include "x11/x11_connection.h"

// Kept apart from windows.h: the DPMS header brings X's own BOOL.
#include <X11/extensions/dpms.h>

// Only where DPMS is on: forcing a level needs it enabled, and enabling it
// would change the desktop's settings beyond this process.
void setMonitorPower(int level) {
    Display* x = x11Display();
    int event, error;
    if (!DPMSQueryExtension(x, &event, &error) || !DPMSCapable(x))
        return;
    CARD16 current = 0;
    BOOL enabled = False;
    if (!DPMSInfo(x, &current, &enabled) || !enabled)
        return;
    DPMSForceLevel(x, level == 2 ? DPMSModeOff : level == 1 ? DPMSModeStandby : DPMSModeOn);
    XFlush(x);
}
