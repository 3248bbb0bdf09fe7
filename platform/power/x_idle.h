// The X server's idle machinery: its own screen saver (MIT-SCREEN-SAVER) and
// display power management (DPMS), where the server has them. Kept apart from
// windows.h: the DPMS header brings X's own BOOL.
#pragma once

namespace layer {

struct ScreenSaverReading {
    bool ok = false;     // false without the extension
    long idleMs = 0;     // since the last input
    int timeout = 0;     // seconds of idle time before the saver starts; 0 never
    bool active = false; // the saver is on now
};

bool screenSaverExtensionPresent();
ScreenSaverReading readScreenSaver();
// Keeps the server's timer from starting the saver (or lets it again). The
// server drops this with the connection, so nothing outlives the process;
// lifting it restarts the server's idle time.
void setScreenSaverSuspended(bool suspended);
// Starts the saver now, whatever the suspension.
void activateScreenSaverNow();

enum MonitorLevel { MonitorOn, MonitorStandby, MonitorSuspend, MonitorOff };

struct DpmsReading {
    bool present = false; // the server has DPMS and the monitor can use it
    bool enabled = false;
    int standbyTimeout = 0, suspendTimeout = 0, offTimeout = 0; // seconds; 0 never
    MonitorLevel level = MonitorOn;
};

DpmsReading readDpms();
// Turns the monitor back on without touching the DPMS settings.
void forceMonitorOn();
// The default handling of SC_MONITORPOWER, with the level as Windows encodes it
// (-1 on, 1 low power, 2 off); only where DPMS is on, as forcing a level needs
// it enabled and enabling it would change the desktop's settings beyond us.
void setMonitorPower(int level);

} // namespace layer
