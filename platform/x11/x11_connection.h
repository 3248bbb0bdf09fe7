// The one connection to the X server, opened on first use: the display, the
// atoms the layer uses (interned once, together) and the extensions present.
#pragma once

#include <X11/Xlib.h>

namespace layer {

struct X11Atoms {
    Atom wmProtocols, wmDeleteWindow, netWmPing;
    Atom netWmName, utf8String, netWmPid, netWmIcon, motifWmHints;
    // The state and type atoms themselves come with the window's description.
    Atom netWmState, netWmWindowType;
    Atom netActiveWindow;
};

struct X11Extensions {
    bool screenSaver = false; // MIT-SCREEN-SAVER
    bool dpms = false;        // DPMS, with a monitor that can use it
};

struct X11Connection {
    Display* display = nullptr;
    int screen = 0;
    Window root = 0;
    X11Atoms atoms = {};
    X11Extensions extensions;
};

// Opens the display named by DISPLAY the first time; without one, says so on
// stderr and ends the process with exit code 1.
const X11Connection& x11();
inline Display* x11Display() {
    return x11().display;
}
inline int x11Screen() {
    return x11().screen;
}
inline Window x11Root() {
    return x11().root;
}

// The default visual's pixel value for a 0xRRGGBB colour.
unsigned long pixelForRgb(unsigned rgb);

// Reports a failure of the layer itself (one line on stderr) and exits with 1.
[[noreturn]] void platformFatal(const char* what);

} // namespace layer
