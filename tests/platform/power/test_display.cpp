#include "test_display.h"

#include "x_server.h"

#include <cstdlib>

namespace power_testing {

namespace {

testing_support::XServer server;
Display* probe = nullptr;

void stopServer() {
    if (probe)
        XCloseDisplay(probe);
    probe = nullptr;
    testing_support::stopXServer(server);
}

} // namespace

const std::string& testDisplay() {
    if (server.display.empty()) {
        server = testing_support::startXvfb(1024, 768, 24);
        if (!server.display.empty()) {
            setenv("DISPLAY", server.display.c_str(), 1);
            std::atexit(stopServer);
        }
    }
    return server.display;
}

Display* testProbe() {
    if (!probe && !testDisplay().empty())
        probe = XOpenDisplay(testDisplay().c_str());
    return probe;
}

} // namespace power_testing
