#include "test_display.h"

#include "x_server.h"

namespace power_testing {

const std::string& testDisplay() {
    return testing_support::processXServer().display;
}

Display* testProbe() {
    return testing_support::processXServerProbe();
}

} // namespace power_testing
