// Puts one call to a service through the layer's bus exchange twice, as the
// layer's callers do (the connection first, then the call), and prints how
// each ended, then that it went on:
//   replied|no-bus|no-service|refused|no-answer [<error name>]
//   went on
// Arguments: session|system SERVICE PATH INTERFACE METHOD [STRING...], the
// strings being the call's arguments.
#include "power/bus_link.h"

#include <cstdio>
#include <cstring>

namespace {

const char* word(layer::BusAnswer answer) {
    switch (answer) {
    case layer::BusAnswer::Replied:
        return "replied";
    case layer::BusAnswer::NoBus:
        return "no-bus";
    case layer::BusAnswer::NoService:
        return "no-service";
    case layer::BusAnswer::Refused:
        return "refused";
    case layer::BusAnswer::NoAnswer:
        return "no-answer";
    }
    return "?";
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 6 || (std::strcmp(argv[1], "session") != 0 && std::strcmp(argv[1], "system") != 0)) {
        std::fprintf(stderr, "usage: bus_call_probe session|system SERVICE PATH INTERFACE "
                             "METHOD [STRING...]\n");
        return 2;
    }
    const layer::MessageBus bus = std::strcmp(argv[1], "session") == 0 ? layer::MessageBus::Session
                                                                       : layer::MessageBus::System;
    for (int call = 0; call < 2; ++call) {
        layer::busConnection(bus);
        DBusMessage* message = dbus_message_new_method_call(argv[2], argv[3], argv[4], argv[5]);
        for (int argument = 6; message && argument < argc; ++argument)
            dbus_message_append_args(message, DBUS_TYPE_STRING, &argv[argument], DBUS_TYPE_INVALID);
        const layer::BusReply reply = layer::callBus(bus, message);
        std::printf("%s%s%s\n", word(reply.answer), reply.errorName.empty() ? "" : " ",
                    reply.errorName.c_str());
    }
    layer::closeBusConnections();
    std::printf("went on\n");
    return 0;
}
