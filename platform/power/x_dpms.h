// Display power management (DPMS), where the X server has it. Kept apart from
// windows.h: the DPMS header brings X's own BOOL.
#pragma once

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
