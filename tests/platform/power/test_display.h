// One Xvfb for the test process: the layer under test opens DISPLAY once.
#pragma once

#include <X11/Xlib.h>

#include <string>

namespace power_testing {

// Started on first use (DISPLAY is set for the layer), stopped at exit.
const std::string& testDisplay();
// The test's own connection to it, apart from the layer's.
Display* testProbe();

} // namespace power_testing
