// GNOME's keep-awake chain as a bare session has it, for the desktop harnesses
// (X11 and Wayland), which each start their processes and watch the session
// bus their own way.
#pragma once

#include <functional>
#include <string>
#include <vector>

namespace testing_support {

struct DesktopProcesses {
    // Starts one of the desktop's programs, its output in the log `logName`.
    std::function<void(const std::vector<std::string>& argv, const std::string& logName)> spawn;
    // Waits, with a bound, until `busName` has an owner on the session bus;
    // else says why, with what the log `logName` holds.
    std::function<bool(const std::string& busName, const std::string& logName, std::string* whyNot)>
        waitForName;
    // The desktop's environment, for asking a program what it offers.
    std::vector<std::string> environment;
};

// gnome-session's manager with an empty session and no autostart (which would
// bring every settings daemon), then gsd-screensaver-proxy, which forwards
// org.freedesktop.ScreenSaver's inhibitions to it. Its session file goes under
// `configHome` (the desktop's XDG_CONFIG_HOME), which must exist.
bool startGnomeKeepAwake(const DesktopProcesses& desktop, const std::string& configHome,
                         std::string* whyNot);

} // namespace testing_support
