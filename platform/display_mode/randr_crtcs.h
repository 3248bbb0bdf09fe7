// Reading and setting the CRTCs, the primary output and the screen size through
// XRandR 1.2, on whichever connection the caller has: the program's own, or the
// guard's.
#pragma once

#include "display_mode/crtc_layout.h"
#include "display_mode/mode_matching.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

// The output a fullscreen change applies to (the primary monitor's), as it is now.
struct FullscreenOutput {
    unsigned long output = 0;
    CrtcSetting current;
    std::vector<ModeTiming> modes; // those the output offers
    bool sideways = false;         // rotated by 90 or 270 degrees
};

bool randrUsable(Display* display);

bool findFullscreenOutput(Display* display, FullscreenOutput* found);

// Every lit CRTC, the primary output and the screen size, as they are now.
bool readCrtcLayout(Display* display, CrtcLayout* layout);

// Pixels asked of the server. Millimetres come from the connection's start-up
// figures, scaled when the size changed since.
ScreenSize currentScreenSize(Display* display);

bool screenSizeAllowed(Display* display, int width, int height);

// The smallest screen that holds every CRTC of the layout (from the
// origin, as X screens go); the modes' sizes are looked up on the server.
bool boundingScreenSize(Display* display, const std::vector<CrtcSetting>& crtcs, int* width,
                        int* height);

// True when each CRTC of the layout shows its setting, the primary is the
// same and the screen has the layout's pixel size.
bool crtcLayoutIsCurrent(Display* display, const CrtcLayout& layout);

// What applyCrtcLayout could not do.
struct ApplyOutcome {
    bool roomRefused = false;         // the screen could not grow to hold the CRTCs
    std::vector<CrtcSetting> refused; // CRTCs the server refused (or no longer has)
    bool primaryRefused = false;
    bool sizeRefused = false; // the final screen size
};

// Sets the CRTCs that differ, the primary output and the screen size, in an order
// the server accepts: the screen grows before the CRTCs change and shrinks after.
// It goes on past a refused CRTC, so that what can be put back is.
ApplyOutcome applyCrtcLayout(Display* display, const CrtcLayout& target);

// The size of the area the CRTC shows now; false when it is dark or gone. Where
// the server only emulates a mode (Xwayland), the CRTC names the mode set but
// keeps the native size.
bool crtcSizeNow(Display* display, unsigned long crtc, int* width, int* height);

// One line per failure of the outcome, for stderr, naming the outputs.
std::string describeFailures(Display* display, const ApplyOutcome& outcome);
