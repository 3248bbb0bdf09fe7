/*
 * Works out a mode's refresh rate from its timing and picks a list entry by exact size first, then
 * by that rate. It keeps no state: the answer depends on the arguments alone.
 */
#include "display_mode/mode_matching.h"

#include <cmath>

double refreshRate(const ModeTiming& mode) {
    // As the xrandr tool counts it: a double-scanned mode sends every line twice,
    // an interlaced one sends half the lines per field.
    double lines = mode.vTotal;
    if (mode.doubleScan)
        lines *= 2;
    if (mode.interlaced)
        lines /= 2;
    const double pixelsPerFrame = static_cast<double>(mode.hTotal) * lines;
    // A clock or total of 0 means unknown timing; leaving here also avoids dividing by zero.
    // Otherwise 148500000 Hz over 2200 x 1125 gives 60.
    if (mode.dotClock == 0 || pixelsPerFrame <= 0)
        return 0;
    return static_cast<double>(mode.dotClock) / pixelsPerFrame;
}

bool refreshMatches(double actual, unsigned int requested) {
    if (requested <= 1 || actual <= 0)
        return true;
    return std::fabs(actual - requested) <= 1.0;
}

bool bitsPerPixelFits(unsigned int requested, int screenDepth) {
    const bool trueColourScreen = screenDepth == 24 || screenDepth == 32;
    if (trueColourScreen)
        return requested == 24 || requested == 32;
    return screenDepth > 0 && requested == static_cast<unsigned int>(screenDepth);
}

int findMatchingMode(const std::vector<ModeTiming>& modes, const ModeRequest& request,
                     unsigned long currentModeId) {
    int best = -1;
    double bestDistance = 0;
    for (std::size_t i = 0; i < modes.size(); ++i) {
        const ModeTiming& mode = modes[i];
        if (mode.width != request.width || mode.height != request.height)
            continue;
        const double rate = refreshRate(mode);
        if (!refreshMatches(rate, request.refresh))
            continue;
        // Returns at once, so a current mode at 59.94 Hz wins over an exact 60 elsewhere in the
        // list.
        if (mode.id == currentModeId)
            return static_cast<int>(i);
        // Distance 0 where no refresh was asked for or the rate is unknown; only a strictly
        // smaller distance replaces the best, so the first such mode stays.
        const double distance =
            request.refresh > 1 && rate > 0 ? std::fabs(rate - request.refresh) : 0;
        if (best < 0 || distance < bestDistance) {
            best = static_cast<int>(i);
            bestDistance = distance;
        }
    }
    return best;
}
