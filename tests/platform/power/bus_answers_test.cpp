// What the layer hears back from the services it asks to keep the desktop
// awake, told apart: a bus that is not there, a name nothing owns (one the bus
// could start included: the layer never has it started), a service that
// refuses with an error of its own, one that never answers. The bus exchange
// says which to its callers; the callers say a refusal and a silence in one
// line each, and nothing for what is no fault.
#include <gtest/gtest.h>

#include "child_process.h"
#include "output_lines.h"
#include "stand_in_services.h"
#include "temporary_directory.h"
#include "test_bus.h"

#include <unistd.h>

#include <algorithm>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace power_testing {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// Far past the half second a bus gets: a bound on a hang, not a speed.
const auto returnBound = 10s;

enum class Stand {
    Nothing,       // a bus with no such service on it
    NoBus,         // no bus at the address
    StandIn,       // the usual stand-in, answering
    Activatable,   // a service file the bus could start it from
    Refusing,      // answers Inhibit with the row's error
    Silent,        // the stand-in, stopped: the bus takes the call and no answer comes
    AtSecondPath,  // the screen saver only at /ScreenSaver
    AtNeitherPath, // the screen saver at neither path the layer knows
};

struct Stands {
    Stand stand = Stand::Nothing;
    const char* errorName = ""; // Refusing's
};

// What a service of each bus is, as the layer asks it.
struct Asked {
    const char* service;
    const char* path;
    const char* interface;
    const char* inSignature;
    const char* outSignature;
    std::vector<std::string> arguments; // for the bus call probe
};

const Asked& askedOn(const std::string& kind) {
    static const Asked session = {screenSaverService,
                                  screenSaverPath,
                                  "org.freedesktop.ScreenSaver",
                                  "ss",
                                  "u",
                                  {"bus_call_probe", "Presentation running"}};
    static const Asked system = {
        logindService, logindPath,
        logindManager, "ssss",
        "h",           {"sleep:idle", "bus_call_probe", "Presentation running", "block"}};
    return kind == "system" ? system : session;
}

const char refusal[] = "refused by the test";

// "{session}" and "{system}" in `line` stand for the buses' addresses.
std::string withAddresses(std::string line, const std::string& session, const std::string& system) {
    for (const auto& [name, address] :
         {std::pair{std::string("{session}"), session}, std::pair{std::string("{system}"), system}})
        for (size_t at; (at = line.find(name)) != std::string::npos;)
            line.replace(at, name.size(), address);
    return line;
}

class BusAnswersBase {
  protected:
    void startBuses() {
        directory = makeTemporaryDirectory("bus-answers");
        session = startTestBus(directory + "/session.socket", "session", directory);
        system = startTestBus(directory + "/system.socket", "system", directory);
        ASSERT_FALSE(session.address.empty()) << readFile(directory + "/session-bus.log");
        ASSERT_FALSE(system.address.empty()) << readFile(directory + "/system-bus.log");
    }
    void stopBuses() {
        if (probe.pid > 0)
            stopProcess(probe);
        stopTestBus(session);
        stopTestBus(system);
        removeDirectory(directory);
    }

    std::string marker(const TestBus& bus) const { return directory + "/" + bus.kind + "-started"; }

    // Puts `stands` on `bus`; the address the layer is to be given.
    std::string standUp(TestBus& bus, const Stands& stands) {
        const Asked& asked = askedOn(bus.kind);
        const bool onSession = bus.kind == "session";
        OneMethod service = {
            asked.service,      asked.path, asked.interface, "Inhibit", asked.inSignature,
            asked.outSignature, ""};
        switch (stands.stand) {
        case Stand::Nothing:
            break;
        case Stand::NoBus:
            return "unix:path=" + directory + "/" + bus.kind + "-nobody";
        case Stand::StandIn:
        case Stand::Silent:
            EXPECT_TRUE(onSession ? startScreenSaverService(bus) : startLogindService(bus))
                << readFile(serviceLog(bus, asked.service));
            if (stands.stand == Stand::Silent)
                suspendService(bus, asked.service);
            break;
        case Stand::Activatable: {
            addActivatableService(bus, asked.service, {"/usr/bin/touch", marker(bus)});
            const auto names = busNames(bus.address, NameList::Activatable);
            EXPECT_NE(std::find(names.begin(), names.end(), asked.service), names.end())
                << "the bus does not list it as one it can start";
            break;
        }
        case Stand::Refusing:
            service.code = refusalCode(stands.errorName, refusal);
            EXPECT_TRUE(startOneMethodService(bus, service))
                << readFile(serviceLog(bus, asked.service));
            break;
        case Stand::AtSecondPath:
        case Stand::AtNeitherPath:
            service.path = stands.stand == Stand::AtSecondPath ? "/ScreenSaver" : "/Elsewhere";
            service.code = "ret = dbus.UInt32(7)";
            EXPECT_TRUE(startOneMethodService(bus, service))
                << readFile(serviceLog(bus, asked.service));
            break;
        }
        return bus.address;
    }

    // After the probe: what a bus could have started was not, and a silent
    // service was asked once, never again.
    void expectAskedAsRequired(TestBus& bus, const Stands& stands) {
        const Asked& asked = askedOn(bus.kind);
        if (stands.stand == Stand::Activatable) {
            EXPECT_NE(access(marker(bus).c_str(), F_OK), 0) << "the bus started " << asked.service;
            EXPECT_FALSE(nameHasOwner(bus.address, asked.service));
        }
        if (stands.stand == Stand::Silent) {
            resumeService(bus, asked.service);
            size_t inhibits = 0;
            for (const CallSeen& call : callsTo(bus.address, asked.service, asked.path))
                inhibits += call.method == "Inhibit";
            EXPECT_EQ(inhibits, 1u) << "asked again after it did not answer";
        }
    }

    // Runs `argv` with the buses at `environment`; its stdout and stderr lines.
    bool run(const std::vector<std::string>& argv, const std::vector<std::string>& environment,
             std::vector<std::string>* out, std::vector<std::string>* errors) {
        SpawnOptions options;
        options.environment = environment;
        options.stdoutPath = directory + "/probe.out";
        options.stderrPath = directory + "/probe.err";
        probe = spawnProcess(argv, options);
        const std::optional<int> code = waitForExit(probe, returnBound);
        *out = linesOf(readFile(options.stdoutPath));
        *errors = linesOf(readFile(options.stderrPath));
        if (!code) {
            ADD_FAILURE() << "still asking after " << returnBound.count() << " s";
            return false;
        }
        probe = {};
        EXPECT_EQ(*code, 0) << readFile(options.stderrPath);
        return true;
    }

    std::string directory;
    TestBus session, system;
    ChildProcess probe;
};

// The bus exchange itself: what callBus says of each.

struct CallCase {
    const char* name;
    const char* bus;
    Stands stands;
    std::vector<std::string> answers; // the probe's line for each of its two calls
    std::vector<std::string> errors;  // on stderr, {session} and {system} for the addresses
};

const char noOwner[] = "no-service org.freedesktop.DBus.Error.NameHasNoOwner";
const char sessionSilence[] = "intro: org.freedesktop.ScreenSaver on the session bus at {session} "
                              "did not answer Inhibit within 500 ms; going on without the bus";
const char systemSilence[] = "intro: org.freedesktop.login1 on the system bus at {system} did "
                             "not answer Inhibit within 500 ms; going on without the bus";

const CallCase callCases[] = {
    {"AnsweringSession", "session", {Stand::StandIn}, {"replied", "replied"}, {}},
    {"AnsweringSystem", "system", {Stand::StandIn}, {"replied", "replied"}, {}},
    // Asked again: a missing name is no reason to leave the bus alone.
    {"MissingSession", "session", {Stand::Nothing}, {noOwner, noOwner}, {}},
    {"MissingSystem", "system", {Stand::Nothing}, {noOwner, noOwner}, {}},
    {"ActivatableSession", "session", {Stand::Activatable}, {noOwner, noOwner}, {}},
    {"RefusingAccessDeniedSession",
     "session",
     {Stand::Refusing, "org.freedesktop.DBus.Error.AccessDenied"},
     {"refused org.freedesktop.DBus.Error.AccessDenied",
      "refused org.freedesktop.DBus.Error.AccessDenied"},
     {}},
    {"RefusingNotSupportedSystem",
     "system",
     {Stand::Refusing, "org.freedesktop.DBus.Error.NotSupported"},
     {"refused org.freedesktop.DBus.Error.NotSupported",
      "refused org.freedesktop.DBus.Error.NotSupported"},
     {}},
    // A service that forwards the call, and whose own callee is missing, refuses.
    {"ServiceSaysNoOwnerSession",
     "session",
     {Stand::Refusing, "org.freedesktop.DBus.Error.NameHasNoOwner"},
     {"refused org.freedesktop.DBus.Error.NameHasNoOwner",
      "refused org.freedesktop.DBus.Error.NameHasNoOwner"},
     {}},
    // Said once, by the exchange; the bus is not asked again.
    {"SilentSession", "session", {Stand::Silent}, {"no-answer", "no-bus"}, {sessionSilence}},
    {"SilentSystem", "system", {Stand::Silent}, {"no-answer", "no-bus"}, {systemSilence}},
    {"NoBusSession", "session", {Stand::NoBus}, {"no-bus", "no-bus"}, {}},
    {"NoBusSystem", "system", {Stand::NoBus}, {"no-bus", "no-bus"}, {}},
};

void PrintTo(const CallCase& callCase, std::ostream* out) {
    *out << callCase.name;
}

class BusAnswers : public BusAnswersBase, public ::testing::TestWithParam<CallCase> {
  protected:
    void SetUp() override { startBuses(); }
    void TearDown() override { stopBuses(); }
};

TEST_P(BusAnswers, CallBusSaysWhichAndSilenceOnlyOnce) {
    const CallCase& row = GetParam();
    TestBus& bus = std::string(row.bus) == "system" ? system : session;
    const std::string address = standUp(bus, row.stands);
    ASSERT_FALSE(HasFailure());
    const Asked& asked = askedOn(bus.kind);
    std::vector<std::string> argv = {BUS_CALL_PROBE, row.bus,         asked.service,
                                     asked.path,     asked.interface, "Inhibit"};
    argv.insert(argv.end(), asked.arguments.begin(), asked.arguments.end());
    std::vector<std::string> out, errors;
    ASSERT_TRUE(run(argv,
                    {std::string(bus.kind == "system" ? "DBUS_SYSTEM_BUS_ADDRESS="
                                                      : "DBUS_SESSION_BUS_ADDRESS=") +
                     address},
                    &out, &errors));
    std::vector<std::string> expected = row.answers;
    expected.push_back("went on");
    EXPECT_EQ(out, expected);
    std::vector<std::string> expectedErrors;
    for (const std::string& line : row.errors)
        expectedErrors.push_back(withAddresses(line, session.address, system.address));
    EXPECT_EQ(errors, expectedErrors);
    expectAskedAsRequired(bus, row.stands);
}

INSTANTIATE_TEST_SUITE_P(Services, BusAnswers, ::testing::ValuesIn(callCases),
                         [](const ::testing::TestParamInfo<CallCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

// The callers: the session's screen-saver inhibition and logind's sleep lock,
// each asked twice, and the lines they print.

struct KeepAwakeCase {
    const char* name;
    Stands session, system;
    bool screenSaverHeld, sleepLockHeld;
    std::vector<std::string> errors; // {session} and {system} for the addresses
};

std::string refusedLine(const char* service, const char* bus, const char* errorName) {
    return std::string("intro: ") + service + " on the " + bus + " bus at {" + bus +
           "} refused Inhibit (" + errorName + ": " + refusal + "); going on without it";
}

const KeepAwakeCase keepAwakeCases[] = {
    {"BothAnswer", {Stand::StandIn}, {Stand::StandIn}, true, true, {}},
    // No fault: a desktop without the service, or without logind.
    {"NeitherThere", {Stand::Nothing}, {Stand::Nothing}, false, false, {}},
    {"NeitherRunning", {Stand::Activatable}, {Stand::Activatable}, false, false, {}},
    {"NoBuses", {Stand::NoBus}, {Stand::NoBus}, false, false, {}},
    // Each refusal said once, though asked twice.
    {"BothRefuse",
     {Stand::Refusing, "org.freedesktop.DBus.Error.NotSupported"},
     {Stand::Refusing, "org.freedesktop.DBus.Error.AccessDenied"},
     false,
     false,
     {refusedLine(screenSaverService, "session", "org.freedesktop.DBus.Error.NotSupported"),
      refusedLine(logindService, "system", "org.freedesktop.DBus.Error.AccessDenied")}},
    {"ScreenSaverForwardsToNobody",
     {Stand::Refusing, "org.freedesktop.DBus.Error.NameHasNoOwner"},
     {Stand::StandIn},
     false,
     true,
     {refusedLine(screenSaverService, "session", "org.freedesktop.DBus.Error.NameHasNoOwner")}},
    // Each bus said once, and not asked again.
    {"BothSilent", {Stand::Silent}, {Stand::Silent}, false, false, {sessionSilence, systemSilence}},
    {"ScreenSaverAtTheSecondPath", {Stand::AtSecondPath}, {Stand::Nothing}, true, false, {}},
    {"ScreenSaverAtNeitherPath",
     {Stand::AtNeitherPath},
     {Stand::Nothing},
     false,
     false,
     {"intro: org.freedesktop.ScreenSaver on the session bus at {session} refused Inhibit "
      "(org.freedesktop.DBus.Error.UnknownMethod: "}},
};

void PrintTo(const KeepAwakeCase& keepAwakeCase, std::ostream* out) {
    *out << keepAwakeCase.name;
}

class KeepAwakeBusAnswers : public BusAnswersBase, public ::testing::TestWithParam<KeepAwakeCase> {
  protected:
    void SetUp() override { startBuses(); }
    void TearDown() override { stopBuses(); }
};

TEST_P(KeepAwakeBusAnswers, CallersSayRefusalsAndSilencesOnceAndNothingElse) {
    const KeepAwakeCase& row = GetParam();
    const std::string sessionAddress = standUp(session, row.session);
    const std::string systemAddress = standUp(system, row.system);
    ASSERT_FALSE(HasFailure());
    std::vector<std::string> out, errors;
    ASSERT_TRUE(run(
        {KEEP_AWAKE_PROBE},
        {"DBUS_SESSION_BUS_ADDRESS=" + sessionAddress, "DBUS_SYSTEM_BUS_ADDRESS=" + systemAddress},
        &out, &errors));
    const std::string screenSaver =
        std::string("screen saver ") + (row.screenSaverHeld ? "held" : "not held");
    const std::string sleepLock =
        std::string("sleep lock ") + (row.sleepLockHeld ? "held" : "not held");
    EXPECT_EQ(
        out, (std::vector<std::string>{screenSaver, screenSaver, sleepLock, sleepLock, "went on"}));
    ASSERT_EQ(errors.size(), row.errors.size()) << readFile(directory + "/probe.err");
    for (size_t i = 0; i < errors.size(); ++i) {
        // A line that ends in a space is said up to there; the rest is the library's.
        const std::string expected = withAddresses(row.errors[i], session.address, system.address);
        if (!expected.empty() && expected.back() == ' ')
            EXPECT_EQ(errors[i].substr(0, expected.size()), expected);
        else
            EXPECT_EQ(errors[i], expected);
    }
    expectAskedAsRequired(session, row.session);
    expectAskedAsRequired(system, row.system);
}

INSTANTIATE_TEST_SUITE_P(Services, KeepAwakeBusAnswers, ::testing::ValuesIn(keepAwakeCases),
                         [](const ::testing::TestParamInfo<KeepAwakeCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

} // namespace
} // namespace power_testing
