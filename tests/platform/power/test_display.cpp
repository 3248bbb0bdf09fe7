#include "test_display.h"

#include "x_server.h"

#include "start/layer_start.h"

// The layer's internals under test.
using namespace layer;

namespace power_testing {

const std::string& testDisplay() {
    // The layer as a program has it: started, with the power watch subscribed.
    startLayer();
    return testing_support::processXServer().display;
}

Display* testProbe() {
    return testing_support::processXServerProbe();
}

} // namespace power_testing
