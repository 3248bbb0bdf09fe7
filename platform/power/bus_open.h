// Opening a private connection to a message bus with a deadline. The library
// resolves the address and connects with blocking calls of its own, which a
// bus that does not accept (its backlog full, a daemon that stopped reading)
// holds for minutes or for ever; here they run on a thread of their own, and
// the caller waits for them no longer than it was told.
#pragma once

#include <dbus/dbus.h>

#include <chrono>
#include <string>

namespace layer {

enum class BusOpening {
    Opened,
    Failed,   // refused, no such address, out of memory: the bus is not there
    TooLate,  // still connecting at the deadline; given up on
    NoThread, // no thread could be started for it
};

struct OpenedBus {
    DBusConnection* connection = nullptr; // the caller's, when Opened
    BusOpening opening = BusOpening::Failed;
};

// The connection is connected but not yet authenticated; it does not end the
// program when the bus goes away. A connect still under way at the deadline
// goes on alone and closes what it gets; nothing waits for it, exit neither.
OpenedBus openBusUntil(const std::string& address, std::chrono::steady_clock::time_point deadline);

} // namespace layer
