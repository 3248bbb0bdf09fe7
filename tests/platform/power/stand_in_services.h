// Stand-ins for the services the layer asks to keep the desktop awake, on a
// test bus (python-dbusmock): the desktop's screen saver, logind, and a
// service of one method answered as the test says; and what a test asks them.
#pragma once

#include "test_bus.h"

#include <string>
#include <vector>

namespace power_testing {

extern const char screenSaverService[]; // org.freedesktop.ScreenSaver
extern const char screenSaverPath[];    // where the layer asks it first
extern const char logindService[];      // org.freedesktop.login1
extern const char logindPath[];
extern const char logindManager[]; // the interface Inhibit is on

// Each true once its name is owned on the bus.
bool startScreenSaverService(TestBus& session);
bool startLogindService(TestBus& system);

// A service owning `name` with one object at `path`, whose `method` on
// `interface` takes `inSignature` and runs `code` (python-dbusmock's: `args`,
// and `ret` for what it returns; a DBusException raised is its error reply).
struct OneMethod {
    std::string name, path, interface, method, inSignature, outSignature, code;
};
bool startOneMethodService(TestBus& bus, const OneMethod& service);
// The code of a method that answers with the error `errorName`.
std::string refusalCode(const std::string& errorName, const std::string& message);

struct SessionInhibitionSeen {
    unsigned cookie = 0;
    std::string application, reason;
};
std::vector<SessionInhibitionSeen> sessionInhibitions(const std::string& address);

struct SleepInhibitorSeen {
    std::string what, who, why, mode;
};
std::vector<SleepInhibitorSeen> logindInhibitors(const std::string& address);

struct CallSeen {
    std::string method;
    std::vector<unsigned> numbers; // the call's unsigned arguments, in order
};
// The stand-in's call log (python-dbusmock's GetCalls).
std::vector<CallSeen> callsTo(const std::string& address, const char* service, const char* path);

} // namespace power_testing
