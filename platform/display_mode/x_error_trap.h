// Catches the X errors of a few requests that the server may refuse, on any
// connection, instead of letting Xlib's handler end the process.
#pragma once

#include <X11/Xlib.h>

// Syncs, then routes errors of `display` to the trap until endXErrorTrap.
void beginXErrorTrap(Display* display);
// Syncs, puts the previous handler back and returns the first error code seen, or 0.
int endXErrorTrap(Display* display);
