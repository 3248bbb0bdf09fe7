// Private session and system buses with stand-ins for the desktop's screen
// saver and for logind: a window that refuses holds an inhibition with each,
// named after its class, for as long as it is shown, and the presentation's
// are gone however it ends.
// GoogleTest before X11, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "layer_test_session.h"
#include "presentation_process.h"
#include "stand_in_services.h"
#include "resources/window_names.h"
#include "saver_probe.h"
#include "test_windows.h"

#include <csignal>
#include <cstdlib>
#include <thread>

namespace power_testing {
namespace {

using namespace std::chrono_literals;
using testing_support::readFile;
using testing_support::waitUntil;

const char reason[] = "Presentation running";

// The buses listen at the same place for the whole test process, so the
// layer under test finds them again after a test starts them anew.
const std::string& busDirectory() {
    static const std::string directory =
        testing_support::makeProcessTemporaryDirectory("power-buses");
    // Registered after the string is made, so it runs before the string goes.
    static const bool removedAtExit = std::atexit([] { removeDirectory(busDirectory()); }) == 0;
    (void)removedAtExit;
    return directory;
}

class PowerInhibitions : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(layer_test::startSession()) << "Xvfb did not start";
        probe = layer_test::probe();
        setIdleProbe(probe);
        ASSERT_FALSE(busDirectory().empty());
        session = startTestBus(busDirectory() + "/session.socket", "session", busDirectory());
        system = startTestBus(busDirectory() + "/system.socket", "system", busDirectory());
        ASSERT_FALSE(session.address.empty()) << "no session bus";
        ASSERT_FALSE(system.address.empty()) << "no system bus";
        ASSERT_TRUE(startScreenSaverService(session))
            << readFile(serviceLog(session, screenSaverService));
        ASSERT_TRUE(startLogindService(system)) << readFile(serviceLog(system, logindService));
        setenv("DBUS_SESSION_BUS_ADDRESS", session.address.c_str(), 1);
        setenv("DBUS_SYSTEM_BUS_ADDRESS", system.address.c_str(), 1);
        busEnvironment = {"DBUS_SESSION_BUS_ADDRESS=" + session.address,
                          "DBUS_SYSTEM_BUS_ADDRESS=" + system.address};
    }
    void TearDown() override {
        forgetTestWindows();
        stopTestBus(session);
        stopTestBus(system);
    }

    // A failed call also reads as an empty list, so the answer means something only while both
    // services are running.
    bool holdsNothing() {
        return sessionInhibitions(session.address).empty() &&
               logindInhibitors(system.address).empty();
    }
    // Asks for exactly one inhibition with each service, so a duplicate fails as well as a missing
    // one. The sizes are tested before the first elements are read.
    bool holdsBothAs(const std::string& name) {
        const auto screen = sessionInhibitions(session.address);
        const auto sleep = logindInhibitors(system.address);
        return screen.size() == 1 && screen[0].application == name && screen[0].reason == reason &&
               sleep.size() == 1 && sleep[0].who == name && sleep[0].what == "sleep:idle" &&
               sleep[0].mode == "block" && sleep[0].why == reason;
    }
    size_t callsNamed(const std::vector<CallSeen>& calls, const std::string& method) {
        size_t n = 0;
        for (const CallSeen& c : calls)
            n += c.method == method;
        return n;
    }

    Display* probe = nullptr;
    TestBus session, system;
    std::vector<std::string> busEnvironment;
};

TEST_F(PowerInhibitions, RefusingWindowHoldsBothWhileShown) {
    for (const Leaving& leaving : leavings) {
        SCOPED_TRACE(leaving.name);
        HWND window = showTestWindow(Answers{});
        // Taken before ShowWindow returns.
        EXPECT_TRUE(holdsBothAs(testWindowClass));
        leaving.leave(window);
        // Giving back is polled for up to 10 seconds, whereas taking is checked at once above.
        EXPECT_TRUE(waitUntil([&] { return holdsNothing(); }, 10s));
        forgetTestWindows();
    }
}

TEST_F(PowerInhibitions, WindowThatLetsEverythingHappenHoldsNothing) {
    Answers answers;
    answers.screenSave = {true};
    answers.denySuspend = false;
    showTestWindow(answers);
    EXPECT_TRUE(holdsNothing());
    EXPECT_EQ(callsNamed(callsTo(session.address, screenSaverService, screenSaverPath), "Inhibit"),
              0u);
    EXPECT_EQ(callsNamed(callsTo(system.address, logindService, logindPath), "Inhibit"), 0u);
}

// The two answers to the screen-saver question, first when the window is shown and then when the
// server's timeout is reached; true lets the saver start.
struct ChangeOfMind {
    const char* name;
    bool passAtShow, passAtTimeout;
};

const ChangeOfMind changesOfMind[] = {
    {"refuses, then lets the saver start", false, true},
    {"lets it, then refuses", true, false},
};

TEST_F(PowerInhibitions, ScreenSaverInhibitionFollowsTheLatestAnswer) {
    const SaverSettings original = saverSettings(probe);
    setSaverTimeout(probe, 2);
    for (const ChangeOfMind& change : changesOfMind) {
        SCOPED_TRACE(change.name);
        simulateInput(probe);
        Answers answers;
        answers.screenSave = {change.passAtShow, change.passAtTimeout};
        HWND window = showTestWindow(answers);
        EXPECT_EQ(sessionInhibitions(session.address).size(), change.passAtShow ? 0u : 1u);
        const bool askedAtTimeout =
            layer_test::pumpUntil([&] { return heardScreenSave(window).size() >= 2; }, 15s);
        EXPECT_TRUE(askedAtTimeout);
        if (askedAtTimeout) {
            EXPECT_TRUE(waitUntil(
                [&] {
                    return sessionInhibitions(session.address).size() ==
                           (change.passAtTimeout ? 0u : 1u);
                },
                10s));
            EXPECT_EQ(saverOn(probe), change.passAtTimeout);
        }
        forgetTestWindows();
    }
    XSetScreenSaver(probe, original.timeout, original.interval, original.preferBlanking,
                    original.allowExposures);
    simulateInput(probe);
}

struct Ending {
    const char* name;
    int signal; // 0: Escape
};

const Ending endings[] = {{"Escape", 0}, {"SIGTERM", SIGTERM}};

TEST_F(PowerInhibitions, PresentationHoldsBothUnderItsClassNameUntilItEnds) {
    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        Presentation presentation = startPresentation(layer_test::display(), probe, busEnvironment);
        PresentationGuard guard{presentation};
        EXPECT_NE(presentation.window, 0u) << readFile(presentation.stderrPath);
        if (!presentation.window)
            continue; // the next row still runs; the guard stops this one
        EXPECT_TRUE(waitUntil([&] { return holdsBothAs(PRESENTATION_CLASS_NAME); }, 10s));
        const auto held = sessionInhibitions(session.address);

        if (ending.signal) {
            testing_support::killProcess(presentation.process, ending.signal);
            EXPECT_EQ(testing_support::waitForExit(presentation.process, 20s), 128 + ending.signal);
        } else {
            EXPECT_EQ(endWithEscape(presentation, layer_test::display()), 0);
            // Given back by the program itself, not only dropped with its connection.
            bool released = false;
            for (const CallSeen& c : callsTo(session.address, screenSaverService, screenSaverPath))
                released = released || (c.method == "UnInhibit" && !held.empty() &&
                                        c.numbers == std::vector<unsigned>{held[0].cookie});
            EXPECT_TRUE(released);
        }
        EXPECT_TRUE(waitUntil([&] { return holdsNothing(); }, 10s));
        stopPresentation(presentation);
    }
}

struct BusLoss {
    const char* name;
    bool daemons; // the buses themselves, or only the services on them
};

const BusLoss busLosses[] = {{"services stop", false}, {"buses stop", true}};

TEST_F(PowerInhibitions, PresentationRunsOnWhenTheBusesGoAway) {
    for (const BusLoss& loss : busLosses) {
        SCOPED_TRACE(loss.name);
        if (!testing_support::isRunning(session.daemon)) {
            session = startTestBus(busDirectory() + "/session.socket", "session", busDirectory());
            system = startTestBus(busDirectory() + "/system.socket", "system", busDirectory());
        }
        if (!serviceRunning(session, screenSaverService)) {
            const bool started = startScreenSaverService(session) && startLogindService(system);
            EXPECT_TRUE(started);
            if (!started)
                continue;
        }
        Presentation presentation = startPresentation(layer_test::display(), probe, busEnvironment);
        PresentationGuard guard{presentation};
        EXPECT_NE(presentation.window, 0u) << readFile(presentation.stderrPath);
        if (!presentation.window)
            continue; // the next row still runs; the guard stops this one
        EXPECT_TRUE(waitUntil([&] { return holdsBothAs(PRESENTATION_CLASS_NAME); }, 10s));

        if (loss.daemons) {
            stopTestBus(session);
            stopTestBus(system);
        } else {
            stopServices(session);
            stopServices(system);
        }
        std::this_thread::sleep_for(1500ms);
        EXPECT_TRUE(testing_support::isRunning(presentation.process));
        EXPECT_EQ(endWithEscape(presentation, layer_test::display()), 0);
        const std::string errors = readFile(presentation.stderrPath);
        for (const char* noise : {"dbus", "D-Bus"})
            EXPECT_EQ(errors.find(noise), std::string::npos) << errors;
        stopPresentation(presentation);
    }
}

} // namespace
} // namespace power_testing
