// The monitor that plays the Windows screen: its rectangle in X screen
// coordinates is where Windows' (0, 0) and SM_CXSCREEN x SM_CYSCREEN lie.
#pragma once

#include <vector>

// Xlib's connection type, without Xlib's macros.
typedef struct _XDisplay Display;

struct MonitorArea {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    unsigned long output = 0; // the RandR output showing it; 0 for the bare X screen
    bool primary = false;     // marked primary by the server
};

// The index of the primary among `monitors` (in the server's order): the one
// marked primary, else the one at the origin, else the first; -1 for none.
int choosePrimaryMonitor(const std::vector<MonitorArea>& monitors);

// Asked of the server each time, as a mode change or xrandr may move things:
// RandR 1.5 monitors where the server lists them, else the lit outputs of RandR
// 1.2, else the X screen itself. A mode the server only emulates counts at the
// size it was set to.
MonitorArea primaryMonitor(Display* display);

// Xwayland accepts a mode change but goes on showing its clients the native mode:
// the compositor scales the client's windows instead. The layer notes the size
// it set, or 0 x 0 when the change is undone.
void noteEmulatedPrimaryMode(int width, int height);
bool primaryModeIsEmulated();
