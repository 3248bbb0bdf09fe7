// Monitor power through DPMS, where the server has it.
#pragma once

// The level as Windows encodes it for SC_MONITORPOWER: -1 on, 1 low power, 2 off.
void setMonitorPower(int level);
