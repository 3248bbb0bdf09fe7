// Asks the layer twice for the session's screen-saver inhibition and twice
// for logind's sleep lock, as windows shown one after the other would, and
// prints what it got each time, then that it went on:
//   screen saver held|not held
//   sleep lock held|not held
//   went on
#include "power/bus_link.h"
#include "power/inhibitions.h"

#include <cstdio>

int main() {
    const char application[] = "keep_awake_probe";
    const char reason[] = "Presentation running";
    layer::SessionInhibition inhibitions[2];
    for (layer::SessionInhibition& inhibition : inhibitions) {
        inhibition = layer::inhibitSessionScreenSaver(application, reason);
        std::printf("screen saver %s\n", inhibition.held ? "held" : "not held");
    }
    int locks[2];
    for (int& lock : locks) {
        lock = layer::takeSleepLock(application, reason);
        std::printf("sleep lock %s\n", lock >= 0 ? "held" : "not held");
    }
    for (layer::SessionInhibition& inhibition : inhibitions)
        layer::releaseSessionScreenSaver(inhibition);
    for (int& lock : locks)
        layer::releaseSleepLock(lock);
    layer::closeBusConnections();
    std::printf("went on\n");
    return 0;
}
