#include "recorder/stop_signals.h"

#include <signal.h>

namespace {

const int signals[] = {SIGINT, SIGTERM, SIGHUP};

} // namespace

StopSignalRows stopSignals() {
    return {signals, sizeof signals / sizeof signals[0]};
}

StopReport reportOfStop(const std::string& output, int64_t framesDone, int64_t total, int signal) {
    if (signal == 0 || framesDone == total)
        return {0, ""};
    if (framesDone == 0)
        return {128 + signal, "stopped before the first frame; '" + output + "' is left as it was"};
    return {128 + signal, "stopped after " + std::to_string(framesDone) + " of " +
                              std::to_string(total) + " frames; '" + output + "' ends there"};
}
