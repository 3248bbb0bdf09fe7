// Sends one call that wants no reply through the layer's bus exchange twice,
// as the layer gives back a screen-saver inhibition (the connection first,
// then the message), and prints whether it had the bus each time, then that
// it went on:
//   connected|absent
//   went on
// Arguments: session|system SERVICE PATH INTERFACE METHOD BYTES, the call's
// one argument being a string of BYTES letters.
#include "power/bus_link.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

int main(int argc, char** argv) {
    if (argc != 7 ||
        (std::strcmp(argv[1], "session") != 0 && std::strcmp(argv[1], "system") != 0)) {
        std::fprintf(stderr, "usage: bus_send_probe session|system SERVICE PATH INTERFACE METHOD "
                             "BYTES\n");
        return 2;
    }
    const layer::MessageBus bus = std::strcmp(argv[1], "session") == 0 ? layer::MessageBus::Session
                                                                       : layer::MessageBus::System;
    const std::string text(std::strtoul(argv[6], nullptr, 10), 'x');
    for (int send = 0; send < 2; ++send) {
        const bool connected = layer::busConnection(bus) != nullptr;
        DBusMessage* message = dbus_message_new_method_call(argv[2], argv[3], argv[4], argv[5]);
        const char* argument = text.c_str();
        if (message)
            dbus_message_append_args(message, DBUS_TYPE_STRING, &argument, DBUS_TYPE_INVALID);
        layer::sendWithoutReply(bus, message);
        std::printf("%s\n", connected ? "connected" : "absent");
    }
    layer::closeBusConnections();
    std::printf("went on\n");
    return 0;
}
