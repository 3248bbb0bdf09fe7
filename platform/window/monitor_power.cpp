#include "window/monitor_power.h"

#include "x11/x11_connection.h"

// Kept apart from windows.h: the DPMS header brings X's own BOOL.
#include <X11/extensions/dpms.h>

void setMonitorPower(int level) {
    Display* x = x11Display();
    int event, error;
    if (!DPMSQueryExtension(x, &event, &error) || !DPMSCapable(x))
        return;
    DPMSEnable(x);
    DPMSForceLevel(x, level == 2 ? DPMSModeOff : level == 1 ? DPMSModeStandby : DPMSModeOn);
    XFlush(x);
}
