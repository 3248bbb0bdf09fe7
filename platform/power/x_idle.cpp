#include "power/x_idle.h"

#include "x11/x11_connection.h"

#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

namespace layer {

namespace {

bool suspendedNow = false;

} // namespace

bool screenSaverExtensionPresent() {
    return x11().extensions.screenSaver;
}

ScreenSaverReading readScreenSaver() {
    ScreenSaverReading reading;
    if (!screenSaverExtensionPresent())
        return reading;
    Display* x = x11Display();
    static XScreenSaverInfo* info = XScreenSaverAllocInfo();
    if (!info || !XScreenSaverQueryInfo(x, x11Root(), info))
        return reading;
    int timeout = 0, interval = 0, preferBlanking = 0, allowExposures = 0;
    XGetScreenSaver(x, &timeout, &interval, &preferBlanking, &allowExposures);
    reading.ok = true;
    reading.idleMs = static_cast<long>(info->idle);
    reading.timeout = timeout;
    reading.active = info->state == ScreenSaverOn;
    return reading;
}

void setScreenSaverSuspended(bool suspended) {
    if (suspended == suspendedNow || !screenSaverExtensionPresent())
        return;
    // The server counts suspensions per client, so they are kept balanced here.
    suspendedNow = suspended;
    XScreenSaverSuspend(x11Display(), suspended ? True : False);
    XFlush(x11Display());
}

void activateScreenSaverNow() {
    Display* x = x11Display();
    XActivateScreenSaver(x);
    // Suspension only stops the server's timer, so this normally starts the
    // saver at once. Lifting it first would restart the idle time (the server
    // counts that as input, so the idle period would begin anew); only for a
    // server that refused is the request repeated with the suspension lifted.
    if (suspendedNow && !readScreenSaver().active) {
        setScreenSaverSuspended(false);
        XActivateScreenSaver(x);
        setScreenSaverSuspended(true);
    }
    XFlush(x);
}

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
    DPMSForceLevel(x, level == 2 ? DPMSModeOff : level == 1 ? DPMSModeStandby : DPMSModeOn);
    XFlush(x);
}

} // namespace layer
