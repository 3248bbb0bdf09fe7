// A private message bus for tests: a dbus-daemon on a socket of its own, with
// a directory of services it may start on demand, holding as many services as
// the test starts on it; and the names a bus lists.
#pragma once

#include "child_process.h"

#include <dbus/dbus.h>

#include <string>
#include <vector>

namespace power_testing {

struct BusService {
    std::string name; // the bus name it owns
    testing_support::ChildProcess process;
};

struct TestBus {
    testing_support::ChildProcess daemon;
    std::vector<BusService> services; // started by the test, in that order
    std::string kind;                 // "session" or "system"
    std::string directory;            // its configuration, services directory and logs
    std::string socketPath;
    std::string address; // empty when the bus did not start
};

// The bus listens at `socketPath`; `kind` is "session" or "system". Its
// configuration and log go to `directory` as KIND-bus.conf and KIND-bus.log.
TestBus startTestBus(const std::string& socketPath, const std::string& kind,
                     const std::string& directory);
// Stops its services and the daemon, and removes its socket.
void stopTestBus(TestBus& bus);

// Runs `argv` with the bus's address in its environment (as the session or the
// system bus, by the bus's kind) and its output in serviceLog(); true once it
// owns `name`, false when it ended first or did not come up in a while.
bool startService(TestBus& bus, const std::string& name, const std::vector<std::string>& argv);
std::string serviceLog(const TestBus& bus, const std::string& name);
bool serviceRunning(const TestBus& bus, const std::string& name);
// Stops it reading: the bus takes calls for it, and no answer comes.
void suspendService(TestBus& bus, const std::string& name);
void resumeService(TestBus& bus, const std::string& name);
void stopService(TestBus& bus, const std::string& name);
void stopServices(TestBus& bus);
bool anyServiceRunning(const TestBus& bus);

std::string servicesDirectory(const TestBus& bus);
// A service the bus would start itself for a call that asks it to: a file in
// its services directory that runs `argv` (no shell) for `name`. Nothing is
// started until such a call comes.
void addActivatableService(TestBus& bus, const std::string& name,
                           const std::vector<std::string>& argv);

enum class NameList {
    Owned,       // ListNames: what is on the bus now
    Activatable, // ListActivatableNames: what the bus could start
};
std::vector<std::string> busNames(const std::string& address, NameList list);
bool nameHasOwner(const std::string& address, const std::string& name);

// One call (taking it over) on a connection of its own, with a bound; the
// reply, or nullptr on an error reply or none.
DBusMessage* callOnBus(const std::string& address, DBusMessage* message);

} // namespace power_testing
