// The real presentation under Xvfb with a two-second screen-saver timeout and
// no message bus at all: it keeps the saver off however long nobody touches
// anything, and however it ends the server is left as it was.
// GoogleTest before X11, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "layer_test_session.h"
#include "presentation_process.h"
#include "saver_probe.h"

#include <csignal>

namespace power_testing {
namespace {

using namespace std::chrono_literals;
using testing_support::readFile;
using testing_support::waitUntil;

const int timeoutSeconds = 2;

// Nowhere to reach a bus: nothing may fail or be printed for that.
const std::vector<std::string> withoutBuses = {
    "DBUS_SESSION_BUS_ADDRESS=unix:path=/nonexistent/intro-session-bus",
    "DBUS_SYSTEM_BUS_ADDRESS=unix:path=/nonexistent/intro-system-bus",
    "XDG_RUNTIME_DIR=/nonexistent",
};

struct Ending {
    const char* name;
    int signal; // 0: Escape
};

const Ending endings[] = {{"Escape", 0}, {"SIGTERM", SIGTERM}, {"SIGKILL", SIGKILL}};

TEST(PresentationAwake, SaverStaysOffWhileItRunsAndWorksAgainAfterItEnds) {
    ASSERT_TRUE(layer_test::startSession()) << "Xvfb did not start";
    Display* probe = layer_test::probe();
    const SaverSettings original = saverSettings(probe);
    setSaverTimeout(probe, timeoutSeconds);
    const SaverSettings before = saverSettings(probe);

    for (const Ending& ending : endings) {
        SCOPED_TRACE(ending.name);
        simulateInput(probe);
        Presentation presentation = startPresentation(layer_test::display(), probe, withoutBuses);
        PresentationGuard guard{presentation};
        EXPECT_NE(presentation.window, 0u) << readFile(presentation.stderrPath);
        if (!presentation.window)
            continue; // the next row still runs; the guard stops this one

        bool cameOn = false;
        EXPECT_TRUE(waitUntil(
            [&] {
                cameOn = cameOn || saverOn(probe);
                return idleMilliseconds(probe) >= timeoutSeconds * 1000 + 1500;
            },
            20s));
        EXPECT_FALSE(cameOn);
        EXPECT_TRUE(testing_support::isRunning(presentation.process));

        if (ending.signal) {
            testing_support::killProcess(presentation.process, ending.signal);
            EXPECT_EQ(testing_support::waitForExit(presentation.process, 20s), 128 + ending.signal);
        } else {
            EXPECT_EQ(endWithEscape(presentation, layer_test::display()), 0);
        }
        const std::string errors = readFile(presentation.stderrPath);
        for (const char* noise : {"dbus", "D-Bus", "Xlib", "DPMS", "MIT-SCREEN-SAVER"})
            EXPECT_EQ(errors.find(noise), std::string::npos) << errors;
        stopPresentation(presentation);

        EXPECT_EQ(saverSettings(probe), before) << describe(saverSettings(probe));
        simulateInput(probe);
        EXPECT_TRUE(waitUntil([&] { return saverOn(probe); }, 15s))
            << "the saver did not start after the program ended";
    }
    XSetScreenSaver(probe, original.timeout, original.interval, original.preferBlanking,
                    original.allowExposures);
    simulateInput(probe);
}

} // namespace
} // namespace power_testing
