// What a test sees of the X server's screen saver from its own connection.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace power_testing {

struct SaverSettings {
    int timeout = 0, interval = 0, preferBlanking = 0, allowExposures = 0;
    bool operator==(const SaverSettings& o) const {
        return timeout == o.timeout && interval == o.interval &&
               preferBlanking == o.preferBlanking && allowExposures == o.allowExposures;
    }
};

SaverSettings saverSettings(Display* x);
// Sets the timeout in seconds, keeping the other settings.
void setSaverTimeout(Display* x, int seconds);
bool saverOn(Display* x);
long idleMilliseconds(Display* x);
// Turns the saver off and starts a new idle period, as input would.
void simulateInput(Display* x);

std::string describe(const SaverSettings& s);

} // namespace power_testing
