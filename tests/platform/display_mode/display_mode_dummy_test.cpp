// Real mode switches, on an Xorg server with the dummy video driver, made by a
// helper program on the layer: the display must come back to 1024 x 768 however
// that program ends.
#include "display_probe.h"
#include "temporary_directory.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <signal.h>
#include <unistd.h>

#include <chrono>
#include <optional>
#include <ostream>
#include <cstdio>
#include <string>
#include <tuple>
#include <vector>

namespace {

using namespace std::chrono_literals;
using display_probe::DisplayState;
using display_probe::readDisplayState;
using display_probe::showsMode;
using testing_support::waitUntil;

// Shared by the polls and the wait for the helper's exit. It applies to one wait, so a test with
// several can take a multiple of it before it fails.
const std::chrono::milliseconds bound = 20s;

class DummyXorg : public testing::Test {
  protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root: an Xorg server with the dummy driver runs only as root";
        std::string whyNot;
        server = testing_support::startDummyXorg(&whyNot);
        ASSERT_FALSE(server.display.empty()) << whyNot;
        original = readDisplayState(server.display);
        ASSERT_TRUE(showsMode(original, 1024, 768));
        std::string outputTemplate = testing_support::temporaryFileTemplate("display-mode-helper");
        const int fd = mkstemp(outputTemplate.data());
        ASSERT_GE(fd, 0);
        close(fd);
        outputPath = outputTemplate;
    }

    void TearDown() override {
        // The helper goes before the server, since it is a client of that display.
        testing_support::stopProcess(helper);
        if (!server.display.empty())
            testing_support::stopXServer(server);
        if (!outputPath.empty()) {
            unlink(outputPath.c_str());
            unlink((outputPath + ".stderr").c_str());
        }
    }

    // `environment` adds to the helper's; `program` is a build of the helper.
    void startHelper(const std::string& steps, const char* program = DISPLAY_MODE_HELPER,
                     const std::vector<std::string>& environment = {}) {
        testing_support::SpawnOptions options;
        options.environment = {"DISPLAY=" + server.display, "DISPLAY_MODE_HELPER_STEPS=" + steps};
        options.environment.insert(options.environment.end(), environment.begin(),
                                   environment.end());
        options.stdoutPath = outputPath;
        options.stderrPath = outputPath + ".stderr";
        helper = testing_support::spawnProcess({program}, options);
    }

    // Reads the file afresh on each call. The helper flushes after each line, so a line it has
    // printed is there to be found while it is paused.
    std::string output() const { return testing_support::readFile(outputPath); }
    // The helper's and its guard's.
    std::string errors() const { return testing_support::readFile(outputPath + ".stderr"); }

    // Waits until the helper printed `line` (a whole line); false at the bound or
    // when the helper ended first.
    bool waitForLine(const std::string& line) {
        // The newline put in front lets the first line match as a whole one, and the one behind
        // keeps "paused 1" from matching "paused 10". The poll also stops when the helper has
        // ended, so the text is read once more afterwards: that tells the two reasons apart and
        // catches a line printed just before the end.
        return waitUntil(
                   [&] {
                       const std::string text = "\n" + output();
                       return text.find("\n" + line + "\n") != std::string::npos ||
                              !testing_support::isRunning(helper);
                   },
                   bound) &&
               ("\n" + output()).find("\n" + line + "\n") != std::string::npos;
    }

    // The helper blocks SIGUSR1 from its start and takes it in its pause, so a signal that arrives
    // a little before the wait stays pending and is not lost. Two sent before one pause would
    // merge into one.
    void resume() { testing_support::killProcess(helper, SIGUSR1); }

    bool waitForMode(int width, int height) {
        // Reads the display anew on each poll, because after the helper's death the guard restores
        // the mode in its own time.
        return waitUntil([&] { return showsMode(readDisplayState(server.display), width, height); },
                         bound);
    }

    // The one guard the helper runs, or -1.
    pid_t guard() const {
        // Gives -1 for several children as well as for none. The guard is found as a child of the
        // helper, so its pid must be fetched while the helper lives: once orphaned it has another
        // parent.
        const std::vector<pid_t> children = display_probe::livingChildren(helper.pid);
        return children.size() == 1 ? children[0] : -1;
    }

    // Back where it started, millimetres included (no rounding drift).
    void expectOriginal() {
        const DisplayState now = readDisplayState(server.display);
        EXPECT_TRUE(showsMode(now, 1024, 768));
        EXPECT_EQ(now.screenWidthMm, original.screenWidthMm);
        EXPECT_EQ(now.screenHeightMm, original.screenHeightMm);
    }

    testing_support::XServer server;
    testing_support::ChildProcess helper;
    // Read before a helper has run, so it holds the true starting millimetres that expectOriginal
    // compares exactly.
    DisplayState original;
    std::string outputPath;
};

// Width, height, refresh rate and bits per pixel, as the helper's change step splits them at the
// colons.
const char fullscreen[] = "change:800:600:60:32";

// Restores twice from the living program. The display can be read without polling after each pause
// line, because the helper prints it only once the call before it has returned.
TEST_F(DummyXorg, SwitchesTo800x600AndTheRestoreCallSwitchesBack) {
    startHelper(std::string(fullscreen) + ",pause,restore,pause,restore,pause");
    ASSERT_TRUE(waitForLine("paused 1")) << output();
    EXPECT_NE(output().find("change -> 0\n"), std::string::npos) << output();
    // The tolerance of 1 mm below covers rounding either way: for an original width of 270 mm, 270
    // * 800 / 1024 is 210.9, so both 210 and 211 pass.
    const DisplayState changed = readDisplayState(server.display);
    EXPECT_TRUE(showsMode(changed, 800, 600));
    // The physical size keeps the density.
    EXPECT_NEAR(changed.screenWidthMm, original.screenWidthMm * 800 / 1024, 1);
    // Fetched before the restore, because afterwards the guard is expected to vanish and could no
    // longer be looked up.
    const pid_t guardPid = guard();
    ASSERT_GT(guardPid, 0) << "no guard runs while the mode is changed";

    resume();
    ASSERT_TRUE(waitForLine("paused 2")) << output();
    EXPECT_NE(output().find("restore -> 0\n"), std::string::npos) << output();
    expectOriginal();
    // Stood down: it must not act again later.
    EXPECT_TRUE(waitUntil([&] { return !display_probe::isAlive(guardPid); }, bound));

    resume(); // a second restore is harmless
    ASSERT_TRUE(waitForLine("paused 3")) << output();
    // Failure codes are negative, so this prefix catches any of them, from the first restore or
    // the second.
    EXPECT_EQ(output().find("restore -> -"), std::string::npos) << output();
    expectOriginal();
}

// After 1024x768, 800x600 and 640x480, the restore must lead to the first of them. A mode saved
// again at the second change would bring back 800x600.
TEST_F(DummyXorg, SecondChangeReusesTheGuardAndTheFirstSavedMode) {
    // 640 x 480 comes at 59.94 Hz here, which answers a request for 60.
    startHelper(std::string(fullscreen) + ",pause,change:640:480:60:32,pause,restore,pause");
    ASSERT_TRUE(waitForLine("paused 1")) << output();
    const pid_t firstGuard = guard();
    ASSERT_GT(firstGuard, 0);

    resume();
    ASSERT_TRUE(waitForLine("paused 2")) << output();
    EXPECT_TRUE(showsMode(readDisplayState(server.display), 640, 480)) << output();
    // Comparing the whole list shows two things at once: the guard kept its pid, and no second one
    // was started beside it.
    EXPECT_EQ(display_probe::livingChildren(helper.pid), std::vector<pid_t>{firstGuard});

    resume();
    ASSERT_TRUE(waitForLine("paused 3")) << output();
    expectOriginal();
}

// Both changes run before the single pause. SIGKILL cannot be caught, so the helper has no chance
// to restore anything and the return to 1024x768 must come from the guard.
TEST_F(DummyXorg, SecondChangeSurvivesTheEndOfTheProgramToo) {
    startHelper(std::string(fullscreen) + ",change:640:480:60:32,pause");
    ASSERT_TRUE(waitForLine("paused 1")) << output();
    EXPECT_TRUE(showsMode(readDisplayState(server.display), 640, 480));
    testing_support::killProcess(helper, SIGKILL);
    EXPECT_TRUE(waitForMode(1024, 768));
    expectOriginal();
}

TEST_F(DummyXorg, RequestsThatNeedNoChangeOrCannotBeMetLeaveEverything) {
    // The first request names the mode already set and succeeds with 0. The other three ask for a
    // rate, a depth and a size that cannot be had, and each gets -2, DISP_CHANGE_BADMODE.
    startHelper("change:1024:768:60:32,change:800:600:75:32,change:800:600:60:16,"
                "change:1280:1024:60:32,pause");
    ASSERT_TRUE(waitForLine("paused 1")) << output();
    EXPECT_EQ(output(), "change -> 0\nchange -> -2\nchange -> -2\nchange -> -2\npaused 1\n");
    expectOriginal();
    EXPECT_TRUE(display_probe::livingChildren(helper.pid).empty())
        << "a guard started though nothing changed";
}

// A guard that does not come up: one that ends at once, one that never says it
// is ready. The change is refused as Windows refuses one that could not be made
// (DISP_CHANGE_FAILED, -1) within a bound, and the display stays as it was: a
// mode without a guard would outlive a program that dies.
struct AbsentGuard {
    const char* name;
    const char* standIn; // STAND_IN_GUARD for stand_in_guard_main.cpp
};

void PrintTo(const AbsentGuard& absent, std::ostream* out) {
    *out << absent.name;
}

class DummyXorgWithoutAGuard : public DummyXorg, public testing::WithParamInterface<AbsentGuard> {};

TEST_P(DummyXorgWithoutAGuard, RefusesTheChangeInShortTimeAndLeavesTheMode) {
    startHelper(std::string(fullscreen) + ",metrics", STAND_IN_GUARD_HELPER,
                {std::string("STAND_IN_GUARD=") + GetParam().standIn});
    const std::optional<int> code = testing_support::waitForExit(helper, bound);
    ASSERT_TRUE(code.has_value()) << "still changing the mode after " << bound.count() << " ms:\n"
                                  << output() << errors();
    EXPECT_EQ(*code, 0) << errors();
    EXPECT_EQ(output(), "change -> -1\nmetrics 1024x768\n") << errors();
    expectOriginal();
    EXPECT_NE(errors().find("intro: cannot start the display mode guard; the display mode is left "
                            "as it is\n"),
              std::string::npos)
        << errors();
}

INSTANTIATE_TEST_SUITE_P(StandIns, DummyXorgWithoutAGuard,
                         testing::Values(AbsentGuard{"endsAtOnce", "ends"},
                                         AbsentGuard{"neverReady", "silent"}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct Ending {
    const char* name;
    int signal;   // sent to the paused helper; 0: resume it into its next step
    bool toGroup; // sent to the helper's process group: the whole job
    // Appended directly to the pause or loop step, so it is either empty or starts with a comma.
    const char* lastStep;
    // Death by a signal counts as 128 plus its number, as in a shell: SIGKILL, 9, gives 137.
    int exitCode;
    // The guard is killed first, while the helper runs its message loop; the
    // signal then goes to the helper alone.
    bool guardKilledFirst = false;
};

// googletest finds this by the argument's type and shows the name in its messages in place of the
// raw bytes of the struct.
void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

class DummyXorgEnding : public DummyXorg, public testing::WithParamInterface<Ending> {};

TEST_P(DummyXorgEnding, BringsTheModeBack) {
    const Ending& ending = GetParam();
    // For "crash" this gives "change:800:600:60:32,pause,abort". The newgroup step has to come
    // first: it makes the helper's pid the group's number before the change starts a guard, and
    // keeps the test program itself out of the group that is signalled below.
    startHelper(std::string(ending.toGroup ? "newgroup," : "") + fullscreen +
                (ending.guardKilledFirst ? ",loop" : ",pause") + ending.lastStep);
    ASSERT_TRUE(waitForLine("paused 1")) << output();
    ASSERT_TRUE(showsMode(readDisplayState(server.display), 800, 600)) << output();
    pid_t guardPid = guard();
    ASSERT_GT(guardPid, 0);
    // The helper is in its message loop here, not in a plain pause, and the replacement guard has
    // to appear while that loop runs.
    if (ending.guardKilledFirst) {
        const pid_t killed = guardPid;
        kill(killed, SIGKILL);
        ASSERT_TRUE(waitUntil(
            [&] {
                // Assigns the outer variable on purpose, so that the last check of the test
                // watches the new guard. Right after the kill there may be no child, which reads
                // as -1, or still the old pid; neither ends the wait.
                guardPid = guard();
                return guardPid > 0 && guardPid != killed;
            },
            bound))
            << "no new guard took the place of the one killed\n"
            << errors();
    }

    // Signal 0 stands for no signal: the helper goes on to its last step and aborts, or runs out
    // of steps and returns from WinMain.
    if (ending.signal == 0)
        resume();
    else if (ending.toGroup)
        kill(-helper.pid, ending.signal);
    else
        testing_support::killProcess(helper, ending.signal);
    // The helper's end comes first and the mode is polled after it, since the restore may finish
    // only once the program is gone.
    EXPECT_EQ(testing_support::waitForExit(helper, bound), ending.exitCode);
    EXPECT_TRUE(waitForMode(1024, 768));
    expectOriginal();
    EXPECT_TRUE(waitUntil([&] { return !display_probe::isAlive(guardPid); }, bound))
        << "the guard outlived its work";
}

INSTANTIATE_TEST_SUITE_P(
    Endings, DummyXorgEnding,
    testing::Values(Ending{"sigterm", SIGTERM, false, "", 128 + SIGTERM},
                    Ending{"sigkill", SIGKILL, false, "", 128 + SIGKILL},
                    Ending{"crash", 0, false, ",abort", 128 + SIGABRT},
                    Ending{"returnWithoutRestoring", 0, false, "", 0},
                    // Ctrl+C and a terminal's SIGTERM reach the whole job.
                    Ending{"interruptToTheGroup", SIGINT, true, "", 128 + SIGINT},
                    Ending{"sigtermToTheGroup", SIGTERM, true, "", 128 + SIGTERM},
                    Ending{"hangupToTheGroup", SIGHUP, true, "", 128 + SIGHUP},
                    // timeout -s KILL and kill -KILL -<group> reach the guard too,
                    // unless it left the job.
                    Ending{"sigkillToTheGroup", SIGKILL, true, "", 128 + SIGKILL},
                    Ending{"sigkillAfterTheGuardWasKilled", SIGKILL, false, "", 128 + SIGKILL,
                           true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST_F(DummyXorg, GuardKeepsNoFileOfTheProgramOpen) {
    std::string markerTemplate = testing_support::temporaryFileTemplate("display-mode-marker");
    const int fd = mkstemp(markerTemplate.data());
    ASSERT_GE(fd, 0);
    close(fd);
    const std::string marker = markerTemplate;
    startHelper("openfile:" + marker + "," + fullscreen + ",pause");
    ASSERT_TRUE(waitForLine("paused 1")) << output();
    const pid_t guardPid = guard();
    ASSERT_GT(guardPid, 0);
    int sockets = 0;
    for (const auto& [number, target] : display_probe::openFiles(guardPid)) {
        EXPECT_NE(target, marker) << "fd " << number;
        EXPECT_NE(target, outputPath) << "fd " << number << " is the program's stdout";
        if (number > 2) {
            EXPECT_EQ(target.rfind("socket:", 0), 0u) << "fd " << number << ": " << target;
        }
        if (target.rfind("socket:", 0) == 0)
            ++sockets;
    }
    EXPECT_EQ(sockets, 2) << "the program's stream and the guard's own X connection";
    unlink(marker.c_str());
}

TEST_F(DummyXorg, GuardIgnoresTheJobsSignalsUntilTheProgramIsGone) {
    startHelper(std::string(fullscreen) + ",pause");
    ASSERT_TRUE(waitForLine("paused 1")) << output();
    const pid_t guardPid = guard();
    ASSERT_GT(guardPid, 0);
    // Signal n is bit n - 1 of the mask: SIGINT, 2, is bit 1 and SIGTERM, 15, is bit 14.
    const unsigned long long ignored = display_probe::ignoredSignals(guardPid);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        EXPECT_TRUE(ignored & (1ull << (signal - 1))) << "signal " << signal << " not ignored";
    // Sent straight to the guard while the helper is still paused, so a guard that died of them
    // would leave nobody to restore the mode after the kill.
    kill(guardPid, SIGINT);
    kill(guardPid, SIGTERM);
    // The guard survived them if it still restores once the program is gone.
    testing_support::killProcess(helper, SIGKILL);
    EXPECT_TRUE(waitForMode(1024, 768));
}

// The helper stays paused throughout, so it is the loss of the server, not the end of the program,
// that must make the guard leave.
TEST_F(DummyXorg, GuardEndsWhenTheServerGoesAway) {
    startHelper(std::string(fullscreen) + ",pause");
    ASSERT_TRUE(waitForLine("paused 1")) << output();
    const pid_t guardPid = guard();
    ASSERT_GT(guardPid, 0);
    testing_support::stopXServer(server);
    EXPECT_TRUE(waitUntil([&] { return !display_probe::isAlive(guardPid); }, bound));
}

// Several 1024 x 768 monitors: the change switches only the primary's CRTC, in
// place, and the screen shrinks only as far as the other monitors allow.
struct Layout {
    const char* name;
    // Each entry holds the number of the dummy output, its x and y, and whether it carries the
    // primary mark.
    std::vector<testing_support::DummyMonitor> monitors;
    // Written as readDisplayState gives it: per lit output the name, a star for the primary mark,
    // size and position, and then the size of the whole screen.
    const char* before;
    const char* changed;
};

// layoutCaseName uses these values as indexes into its list of names, so the two must keep the
// same order.
enum class LayoutEnding { RestoreCall, Sigkill, Sigterm };

void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.name;
}

class DummyXorgLayout : public DummyXorg,
                        public testing::WithParamInterface<std::tuple<Layout, LayoutEnding>> {
  protected:
    // Must run before startHelper, so that the helper finds this layout as the one to save and
    // bring back.
    void arrange(const Layout& layout) {
        std::string whyNot;
        ASSERT_TRUE(testing_support::arrangeDummyMonitors(server.display, layout.monitors, &whyNot))
            << whyNot;
        arranged = readDisplayState(server.display);
        ASSERT_EQ(arranged.layout, layout.before);
    }

    // The arranged layout, millimetres included.
    bool waitForArranged() {
        // expectOriginal cannot serve here: arranging the monitors has changed the screen's size
        // from what SetUp read. Layout and millimetres are taken from one reading, so a
        // half-finished restore does not pass.
        return waitUntil(
            [&] {
                const DisplayState now = readDisplayState(server.display);
                return now.layout == arranged.layout &&
                       now.screenWidthMm == arranged.screenWidthMm &&
                       now.screenHeightMm == arranged.screenHeightMm;
            },
            bound);
    }

    DisplayState arranged;
};

TEST_P(DummyXorgLayout, ChangesThePrimaryAloneAndEverythingComesBack) {
    const Layout& layout = std::get<0>(GetParam());
    const LayoutEnding ending = std::get<1>(GetParam());
    arrange(layout);
    // The metrics steps show the program's own view, which follows the primary monitor and not the
    // whole screen: 1024x768 and then 800x600, even where the screen is 2048x768.
    startHelper(std::string("metrics,") + fullscreen + ",metrics,pause,restore,metrics,pause");
    ASSERT_TRUE(waitForLine("paused 1")) << output() << errors();
    EXPECT_EQ(output(), "metrics 1024x768\nchange -> 0\nmetrics 800x600\npaused 1\n");
    EXPECT_EQ(readDisplayState(server.display).layout, layout.changed);
    const pid_t guardPid = guard();
    ASSERT_GT(guardPid, 0);

    if (ending == LayoutEnding::RestoreCall) {
        resume();
        ASSERT_TRUE(waitForLine("paused 2")) << output();
        EXPECT_NE(output().find("restore -> 0\nmetrics 1024x768\n"), std::string::npos) << output();
    } else {
        testing_support::killProcess(helper, ending == LayoutEnding::Sigkill ? SIGKILL : SIGTERM);
    }
    EXPECT_TRUE(waitForArranged()) << readDisplayState(server.display).layout;
    // After a kill the guard must be gone within the bound. After a restore call the helper is
    // still alive and paused, and a guard that lingers is accepted.
    EXPECT_TRUE(waitUntil([&] { return !display_probe::isAlive(guardPid); }, bound) ||
                ending == LayoutEnding::RestoreCall)
        << "the guard outlived its work";
    // Shared by the helper and the guard, so a complaint from either fails the test. A restore
    // that puts everything back prints nothing.
    EXPECT_EQ(errors(), "");
}

using testing_support::DummyMonitor;

// Joins the two parts into names such as "twoPrimaryRight_sigkill".
std::string layoutCaseName(const testing::TestParamInfo<std::tuple<Layout, LayoutEnding>>& param) {
    const char* const endings[] = {"restoreCall", "sigkill", "sigterm"};
    return std::string(std::get<0>(param.param).name) + "_" +
           endings[static_cast<int>(std::get<1>(param.param))];
}

// Eight layouts times three endings make 24 tests. The screen must reach the farthest edge of any
// monitor: with the primary on the right it shrinks to 1024 + 800 = 1824, with the primary on the
// left the other monitor still ends at 1024 + 1024 = 2048. Below another monitor the height
// becomes 768 + 600 = 1368. Positions stay as they were.
INSTANTIATE_TEST_SUITE_P(
    Layouts, DummyXorgLayout,
    testing::Combine(
        testing::Values(
            Layout{"twoPrimaryRight",
                   {DummyMonitor{0, 0, 0, false}, DummyMonitor{1, 1024, 0, true}},
                   "DUMMY0 1024x768+0+0, DUMMY1* 1024x768+1024+0, screen 2048x768",
                   "DUMMY0 1024x768+0+0, DUMMY1* 800x600+1024+0, screen 1824x768"},
            Layout{"twoPrimaryLeft",
                   {DummyMonitor{0, 0, 0, true}, DummyMonitor{1, 1024, 0, false}},
                   "DUMMY0* 1024x768+0+0, DUMMY1 1024x768+1024+0, screen 2048x768",
                   "DUMMY0* 800x600+0+0, DUMMY1 1024x768+1024+0, screen 2048x768"},
            Layout{"threePrimaryLeft",
                   {DummyMonitor{0, 0, 0, true}, DummyMonitor{1, 1024, 0, false},
                    DummyMonitor{2, 2048, 0, false}},
                   "DUMMY0* 1024x768+0+0, DUMMY1 1024x768+1024+0, DUMMY2 1024x768+2048+0, "
                   "screen 3072x768",
                   "DUMMY0* 800x600+0+0, DUMMY1 1024x768+1024+0, DUMMY2 1024x768+2048+0, "
                   "screen 3072x768"},
            Layout{"threePrimaryMiddle",
                   {DummyMonitor{0, 0, 0, false}, DummyMonitor{1, 1024, 0, true},
                    DummyMonitor{2, 2048, 0, false}},
                   "DUMMY0 1024x768+0+0, DUMMY1* 1024x768+1024+0, DUMMY2 1024x768+2048+0, "
                   "screen 3072x768",
                   "DUMMY0 1024x768+0+0, DUMMY1* 800x600+1024+0, DUMMY2 1024x768+2048+0, "
                   "screen 3072x768"},
            Layout{"threePrimaryRight",
                   {DummyMonitor{0, 0, 0, false}, DummyMonitor{1, 1024, 0, false},
                    DummyMonitor{2, 2048, 0, true}},
                   "DUMMY0 1024x768+0+0, DUMMY1 1024x768+1024+0, DUMMY2* 1024x768+2048+0, "
                   "screen 3072x768",
                   "DUMMY0 1024x768+0+0, DUMMY1 1024x768+1024+0, DUMMY2* 800x600+2048+0, "
                   "screen 2848x768"},
            Layout{"monitorAboveThePrimary",
                   {DummyMonitor{0, 0, 768, true}, DummyMonitor{1, 0, 0, false}},
                   "DUMMY0* 1024x768+0+768, DUMMY1 1024x768+0+0, screen 1024x1536",
                   "DUMMY0* 800x600+0+768, DUMMY1 1024x768+0+0, screen 1024x1368"},
            // Without a primary mark, the monitor at the origin is the primary...
            Layout{"noMarkTheOneAtTheOrigin",
                   {DummyMonitor{0, 1024, 0, false}, DummyMonitor{1, 0, 0, false}},
                   "DUMMY0 1024x768+1024+0, DUMMY1 1024x768+0+0, screen 2048x768",
                   "DUMMY0 1024x768+1024+0, DUMMY1 800x600+0+0, screen 2048x768"},
            // ... and without one there, the first.
            Layout{"noMarkNoneAtTheOrigin",
                   {DummyMonitor{0, 0, 768, false}, DummyMonitor{1, 1024, 0, false}},
                   "DUMMY0 1024x768+0+768, DUMMY1 1024x768+1024+0, screen 2048x1536",
                   "DUMMY0 800x600+0+768, DUMMY1 1024x768+1024+0, screen 2048x1368"}),
        testing::Values(LayoutEnding::RestoreCall, LayoutEnding::Sigkill, LayoutEnding::Sigterm)),
    layoutCaseName);

// An output switched off while the mode is changed: nothing breaks, and the
// restore puts back what it can.
TEST_F(DummyXorg, PrimarySwitchedOffMeanwhileIsLitAgainByTheRestore) {
    std::string whyNot;
    ASSERT_TRUE(testing_support::arrangeDummyMonitors(
        server.display, {{0, 0, 0, false}, {1, 1024, 0, true}}, &whyNot))
        << whyNot;
    const DisplayState arranged = readDisplayState(server.display);
    startHelper(std::string(fullscreen) + ",pause,metrics,restore,pause");
    ASSERT_TRUE(waitForLine("paused 1")) << output();
    // The last argument is false here, so the output's mode stays on the server and the restore
    // can light it again. The tests of an output that is gone pass true.
    ASSERT_TRUE(display_probe::switchOutputOff(server.display, "DUMMY1", false));
    EXPECT_EQ(readDisplayState(server.display).layout, "DUMMY0 1024x768+0+0, screen 1024x768");
    // The metrics step comes after the pause, so it is answered with the primary already dark.
    resume();
    ASSERT_TRUE(waitForLine("paused 2")) << output() << errors();
    // The monitor left is the Windows screen meanwhile.
    EXPECT_EQ(output(), "change -> 0\npaused 1\nmetrics 1024x768\nrestore -> 0\npaused 2\n");
    // No polling is needed: the helper itself restored, and it had finished before it printed
    // "paused 2".
    EXPECT_EQ(readDisplayState(server.display).layout, arranged.layout);
    EXPECT_EQ(errors(), "");
}

// The mark is part of what is saved. The guard must give it back to DUMMY1 as well as the mode,
// although another client moved it to DUMMY0 after the change.
TEST_F(DummyXorg, PrimaryMarkMovedMeanwhileComesBackWhenTheProgramIsGone) {
    std::string whyNot;
    ASSERT_TRUE(testing_support::arrangeDummyMonitors(
        server.display, {{0, 0, 0, false}, {1, 1024, 0, true}}, &whyNot))
        << whyNot;
    const DisplayState arranged = readDisplayState(server.display);
    startHelper(std::string(fullscreen) + ",pause");
    ASSERT_TRUE(waitForLine("paused 1")) << output();
    ASSERT_TRUE(display_probe::markPrimary(server.display, "DUMMY0"));
    EXPECT_EQ(readDisplayState(server.display).layout,
              "DUMMY0* 1024x768+0+0, DUMMY1 800x600+1024+0, screen 1824x768");
    testing_support::killProcess(helper, SIGKILL);
    EXPECT_TRUE(waitUntil(
        [&] { return readDisplayState(server.display).layout == arranged.layout; }, bound))
        << readDisplayState(server.display).layout;
    EXPECT_EQ(errors(), "");
}

// The output that goes away, with its mode, while the mode is changed.
struct GoneLayout {
    const char* name;
    std::vector<DummyMonitor> monitors;
    // Name of the output that is switched off and loses its mode while the helper is paused.
    const char* gone;
    const char* changed;
    const char* restored;
    // Looked for anywhere in the stderr text, newline included, so other messages around it do no
    // harm.
    const char* complaint;
};

struct GoneEnding {
    const char* name;
    bool restoreCall; // else the program is killed and the guard restores
};

class DummyXorgOutputGone : public DummyXorg,
                            public testing::WithParamInterface<std::tuple<GoneLayout, GoneEnding>> {
};

// One output cannot come back, and the test asks for three things: the others are restored all the
// same, the screen regains its saved size, and the loss is named on stderr.
TEST_P(DummyXorgOutputGone, RestoresTheRestAndSaysWhatItCouldNot) {
    const GoneLayout& layout = std::get<0>(GetParam());
    std::string whyNot;
    ASSERT_TRUE(testing_support::arrangeDummyMonitors(server.display, layout.monitors, &whyNot))
        << whyNot;
    // Done before the helper starts, so that the configuration it saves refers to the mode that
    // later disappears.
    ASSERT_TRUE(display_probe::lightWithOwnMode(server.display, layout.gone));
    startHelper(std::string(fullscreen) + ",pause,restore,pause");
    ASSERT_TRUE(waitForLine("paused 1")) << output();
    EXPECT_EQ(readDisplayState(server.display).layout, layout.changed);
    // Its mode goes with it: the output cannot be put back.
    ASSERT_TRUE(display_probe::switchOutputOff(server.display, layout.gone, true));
    // A living program learns of the incomplete restore from the result, -1, DISP_CHANGE_FAILED.
    // When it is killed nobody receives a result, and the complaint is the one sign.
    if (std::get<1>(GetParam()).restoreCall) {
        resume();
        ASSERT_TRUE(waitForLine("paused 2")) << output();
        EXPECT_NE(output().find("restore -> -1\n"), std::string::npos) << output() << errors();
    } else {
        testing_support::killProcess(helper, SIGKILL);
    }
    EXPECT_TRUE(waitUntil(
        [&] { return readDisplayState(server.display).layout == layout.restored; }, bound))
        << readDisplayState(server.display).layout;
    // Polled apart from the layout, since the message need not be in the file at the moment the
    // display looks right.
    EXPECT_TRUE(
        waitUntil([&] { return errors().find(layout.complaint) != std::string::npos; }, bound))
        << errors();
}

void PrintTo(const GoneLayout& layout, std::ostream* out) {
    *out << layout.name;
}

void PrintTo(const GoneEnding& ending, std::ostream* out) {
    *out << ending.name;
}

// Three layouts times two endings make six tests. The restored screen is 2048x768 although the one
// monitor left covers just half of it: the saved size comes back, not one worked out from the
// outputs still lit.
INSTANTIATE_TEST_SUITE_P(
    Endings, DummyXorgOutputGone,
    testing::Combine(
        testing::Values(GoneLayout{"goneRightOfTheMarkedPrimary",
                                   {DummyMonitor{0, 0, 0, true}, DummyMonitor{1, 1024, 0, false}},
                                   "DUMMY1",
                                   "DUMMY0* 800x600+0+0, DUMMY1 1024x768+1024+0, screen 2048x768",
                                   "DUMMY0* 1024x768+0+0, screen 2048x768",
                                   "DUMMY1 could not be set back at +1024+0: its mode is gone\n"},
                        GoneLayout{"goneLeftOfTheMarkedPrimary",
                                   {DummyMonitor{0, 0, 0, false}, DummyMonitor{1, 1024, 0, true}},
                                   "DUMMY0",
                                   "DUMMY0 1024x768+0+0, DUMMY1* 800x600+1024+0, screen 1824x768",
                                   "DUMMY1* 1024x768+1024+0, screen 2048x768",
                                   "DUMMY0 could not be set back at +0+0: its mode is gone\n"},
                        // The server lists the marked primary's CRTC first; without a mark
                        // the CRTC it cannot set back comes before the primary's, which must
                        // still be set back.
                        GoneLayout{"goneBeforeTheUnmarkedPrimary",
                                   {DummyMonitor{0, 1024, 0, false}, DummyMonitor{1, 0, 0, false}},
                                   "DUMMY0",
                                   "DUMMY0 1024x768+1024+0, DUMMY1 800x600+0+0, screen 2048x768",
                                   "DUMMY1 1024x768+0+0, screen 2048x768",
                                   "DUMMY0 could not be set back at +1024+0: its mode is gone\n"}),
        testing::Values(GoneEnding{"restoreCall", true}, GoneEnding{"sigkill", false})),
    [](const auto& testCase) {
        return std::string(std::get<0>(testCase.param).name) + "_" +
               std::get<1>(testCase.param).name;
    });

} // namespace
