// Private message buses for tests: a session bus with a stand-in for the
// desktop's screen-saver service, and a system bus with a stand-in logind
// (python-dbusmock), and what a test asks them.
#pragma once

#include "child_process.h"

#include <string>
#include <vector>

namespace power_testing {

struct PrivateBus {
    testing_support::ChildProcess daemon;
    testing_support::ChildProcess service;
    std::string socketPath;
    std::string address; // empty when the bus did not start
};

// The bus listens at `socketPath`; `kind` is "session" or "system".
PrivateBus startPrivateBus(const std::string& socketPath, const std::string& kind,
                           const std::string& logDirectory);
// The stand-in services, each on its bus; false when it did not come up.
bool startScreenSaverService(PrivateBus& session, const std::string& logDirectory);
bool startLogindService(PrivateBus& system, const std::string& logDirectory);
void stopService(PrivateBus& bus);
void stopPrivateBus(PrivateBus& bus);

bool nameHasOwner(const std::string& address, const char* name);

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
