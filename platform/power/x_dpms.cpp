/*
 * Reads and sets the monitor's power level through the X server's DPMS extension. Each entry point
 * first checks the flag on the shared connection; without the extension it does nothing or returns
 * a default reading. Forced levels are flushed at once, since Xlib would otherwise keep the
 * request in its buffer.
 */
#include "power/x_dpms.h"

#include "x11/x11_connection.h"

#include <X11/extensions/dpms.h>

namespace {

bool dpmsPresent() {
    return x11().extensions.dpms;
}

MonitorLevel levelOf(CARD16 level) {
    switch (level) {
    case DPMSModeStandby:
        return MonitorStandby;
    case DPMSModeSuspend:
        return MonitorSuspend;
    case DPMSModeOff:
        return MonitorOff;
    default:
        return MonitorOn;
    }
}

} // namespace

DpmsReading readDpms() {
    DpmsReading reading;
    if (!dpmsPresent())
        return reading;
    Display* x = x11Display();
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    CARD16 standby = 0, suspend = 0, off = 0;
    // Both queries must succeed before a field is filled, so a failed one leaves present false and
    // the timeouts at 0.
    if (!DPMSInfo(x, &level, &enabled) || !DPMSGetTimeouts(x, &standby, &suspend, &off))
        return reading;
    reading.present = true;
    reading.enabled = enabled != False;
    reading.standbyTimeout = standby;
    reading.suspendTimeout = suspend;
    reading.offTimeout = off;
    reading.level = levelOf(level);
    return reading;
}

void forceMonitorOn() {
    if (!dpmsPresent())
        return;
    Display* x = x11Display();
    CARD16 level = DPMSModeOn;
    BOOL enabled = False;
    // Forcing a level needs DPMS enabled; when it is off the monitor is on anyway.
    if (DPMSInfo(x, &level, &enabled) && enabled && level != DPMSModeOn) {
        DPMSForceLevel(x, DPMSModeOn);
        XFlush(x);
    }
}

void setMonitorPower(int level) {
    if (!dpmsPresent())
        return;
    Display* x = x11Display();
    CARD16 current = 0;
    BOOL enabled = False;
    if (!DPMSInfo(x, &current, &enabled) || !enabled)
        return;
    // Level 2 gives off, 1 gives standby, and the rest, -1 included, turns the monitor on.
    DPMSForceLevel(x, level == 2 ? DPMSModeOff : level == 1 ? DPMSModeStandby : DPMSModeOn);
    XFlush(x);
}
