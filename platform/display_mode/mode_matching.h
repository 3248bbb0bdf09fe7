// Choosing a display mode for a request, over plain records so that it needs no X server.
#pragma once

#include <cstddef>
#include <vector>

struct ModeTiming {
    unsigned long id;
    unsigned int width;
    unsigned int height;
    unsigned long dotClock; // Hz; 0 when the server does not know it (Xvfb)
    unsigned int hTotal;
    unsigned int vTotal;
    bool doubleScan;
    bool interlaced;
};

struct ModeRequest {
    unsigned int width;
    unsigned int height;
    unsigned int refresh; // Hz; 0 or 1 asks for the default, any refresh will do
};

// Frames per second of a mode; 0 when the timing is unknown.
double refreshRate(const ModeTiming& mode);

// Within 1 Hz counts, so 59.94 Hz answers a request for 60. A mode of unknown
// timing answers any request: it is the only refresh that output has.
bool refreshMatches(double actual, unsigned int requested);

// Only the screen's own pixel depth is offered: 24-bit and 32-bit requests
// both mean the 24-bit-colour screen stored in 32-bit pixels.
bool bitsPerPixelFits(unsigned int requested, int screenDepth);

// The index of the mode to use, or -1. The current mode wins when it matches, so
// that asking for the mode in use changes nothing; otherwise the closest refresh,
// the first of equals.
int findMatchingMode(const std::vector<ModeTiming>& modes, const ModeRequest& request,
                     unsigned long currentModeId);
