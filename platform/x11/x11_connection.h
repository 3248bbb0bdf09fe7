// The one connection to the X server, opened on first use.
#pragma once

#include <X11/Xlib.h>

// Opens the display named by DISPLAY the first time; without one, says so on
// stderr and ends the process with exit code 1.
Display* x11Display();
int x11Screen();
Window x11Root();
Atom x11Atom(const char* name);

// Reports a failure of the layer itself (one line on stderr) and exits with 1.
[[noreturn]] void platformFatal(const char* what);
