// Reading and setting the CRTC and screen size through XRandR 1.2, on whichever
// connection the caller has: the program's own, or the guard's.
#pragma once

#include "display_mode/display_configuration.h"
#include "display_mode/mode_matching.h"

#include <X11/Xlib.h>

#include <vector>

// The output a fullscreen change applies to, as it is now.
struct FullscreenOutput {
    unsigned long output = 0;
    CrtcSetting current;
    std::vector<ModeTiming> modes; // those the output offers
    bool sideways = false;         // rotated by 90 or 270 degrees
};

bool randrUsable(Display* display);

// The primary output, else the first connected output that drives a CRTC.
bool findFullscreenOutput(Display* display, FullscreenOutput* found);

// Pixels asked of the server. Millimetres come from the connection's start-up
// figures, scaled when the size changed since.
ScreenSize currentScreenSize(Display* display);

bool screenSizeAllowed(Display* display, int width, int height);

// True when the CRTC shows the configuration and the screen has its pixel size.
bool configurationIsCurrent(Display* display, const DisplayConfiguration& configuration);

// Sets the CRTC and the screen size in an order the server accepts: the screen
// grows before the CRTC changes and shrinks after. False when the server refused
// a step; the steps before it stay done.
bool applyConfiguration(Display* display, const DisplayConfiguration& target);
