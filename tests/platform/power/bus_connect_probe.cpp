// Asks the layer for the connection to each bus named on its command line
// (session or system, in that order) twice, as the presentation does when it
// is shown and again when it hides, and prints what it got each time, then
// that it went on:
//   connected|absent <milliseconds the call took>
//   went on
#include "power/bus_link.h"

#include <chrono>
#include <cstdio>
#include <cstring>

int main(int argc, char** argv) {
    for (int argument = 1; argument < argc; ++argument)
        if (std::strcmp(argv[argument], "session") != 0 &&
            std::strcmp(argv[argument], "system") != 0) {
            std::fprintf(stderr, "usage: bus_connect_probe session|system...\n");
            return 2;
        }
    for (int argument = 1; argument < argc; ++argument) {
        const layer::MessageBus bus = std::strcmp(argv[argument], "session") == 0
                                          ? layer::MessageBus::Session
                                          : layer::MessageBus::System;
        for (int call = 0; call < 2; ++call) {
            const auto start = std::chrono::steady_clock::now();
            const bool connected = layer::busConnection(bus) != nullptr;
            const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
                std::chrono::steady_clock::now() - start);
            std::printf("%s %lld\n", connected ? "connected" : "absent",
                        static_cast<long long>(took.count()));
        }
    }
    layer::closeBusConnections();
    std::printf("went on\n");
    return 0;
}
