/*
 * Reads and changes the X server's screen saver over whatever connection the caller passes,
 * keeping no state between calls. Both setters end in XSync, so the server has handled the change
 * before they return.
 */
#include "saver_probe.h"

#include <X11/extensions/scrnsaver.h>

namespace power_testing {

SaverSettings saverSettings(Display* x) {
    SaverSettings s;
    XGetScreenSaver(x, &s.timeout, &s.interval, &s.preferBlanking, &s.allowExposures);
    return s;
}

void setSaverTimeout(Display* x, int seconds) {
    SaverSettings s = saverSettings(x);
    // XSetScreenSaver takes all four values together, so the three just read go back unchanged.
    XSetScreenSaver(x, seconds, s.interval, s.preferBlanking, s.allowExposures);
    XSync(x, False);
}

namespace {

XScreenSaverInfo query(Display* x) {
    XScreenSaverInfo info = {};
    // Without the extension the call fills in nothing, and the zeroed info reads as saver off,
    // idle 0.
    XScreenSaverQueryInfo(x, DefaultRootWindow(x), &info);
    return info;
}

} // namespace

bool saverOn(Display* x) {
    return query(x).state == ScreenSaverOn;
}

long idleMilliseconds(Display* x) {
    return static_cast<long>(query(x).idle);
}

void simulateInput(Display* x) {
    XResetScreenSaver(x);
    XSync(x, False);
}

std::string describe(const SaverSettings& s) {
    return "timeout " + std::to_string(s.timeout) + ", interval " + std::to_string(s.interval) +
           ", blanking " + std::to_string(s.preferBlanking) + ", exposures " +
           std::to_string(s.allowExposures);
}

} // namespace power_testing
