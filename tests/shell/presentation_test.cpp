// The presentation as a user meets it: a real window on a private X server,
// real key events, the process's exit code.
#include <gtest/gtest.h>

#include "display_probe.h"
#include "slide_files.h"
#include "child_process.h"
#include "resources/window_names.h"
#include "x11_probe.h"
#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <iostream>
#include <ostream>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

// One flat colour per slide, all different, so a pixel read from the screen tells which slide is
// showing.
const Colour24 slideColours[5] = {
    {200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}, {200, 40, 200}};

std::string fileName(const std::string& path) {
    return path.substr(path.rfind('/') + 1);
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

// A test calls startServer first, since startPresentation needs the server's display name and the
// open connection x to find the window. The members then hold what TearDown has to stop.
class Presentation : public ::testing::Test {
  protected:
    void startServer(int width, int height, bool withWindowManager) {
        server = startXvfb(width, height);
        ASSERT_FALSE(server.display.empty());
        x = openDisplay(server.display);
        ASSERT_NE(x, nullptr);
        if (withWindowManager)
            windowManager = startOpenbox(server.display);
    }
    // Replaces program, directory and window, so a second call within one test must wait until the
    // first program has exited, or TearDown would lose track of it.
    void startPresentation(const char* mode) {
        directory = makeTemporaryDirectory();
        // The slides must be on disk before the spawn, because the program starts with this
        // directory as its working directory.
        writeFlatSlides(directory, slideColours);
        SpawnOptions options;
        options.workingDirectory = directory;
        options.environment = {"DISPLAY=" + server.display, std::string("RUNNER_MODE=") + mode};
        options.stderrPath = directory + "/stderr.txt";
        program = spawnProcess({RUNNER_PATH}, options);
        auto found = findWindow(x, PRESENTATION_CAPTION, 20s);
        ASSERT_TRUE(found.has_value()) << "no presentation window";
        window = *found;
    }
    int exitCode() {
        auto code = waitForExit(program, 20s);
        // -1 stands for a program still running after 20 seconds, so a hang shows up as a failed
        // comparison with 0.
        return code ? *code : -1;
    }
    void TearDown() override {
        // The clients go before the server they are connected to. The null check on x covers a
        // test that failed before the connection was opened.
        stopProcess(program);
        stopProcess(windowManager);
        if (x)
            XCloseDisplay(x);
        stopXServer(server);
    }
    // What the window manager offers for the window (openbox sets this).
    std::vector<std::string> allowedActions() {
        std::vector<std::string> actions;
        // Polled because the property may appear later than the window itself. If it stays empty
        // for 5 seconds the empty list is returned, and a check that expects an action fails.
        waitUntil(
            [&] {
                actions = atomListProperty(x, window, "_NET_WM_ALLOWED_ACTIONS");
                return !actions.empty();
            },
            5s);
        return actions;
    }

    XServer server;
    Display* x = nullptr;
    ChildProcess windowManager;
    ChildProcess program;
    std::string directory;
    Window window = 0;
};

TEST_F(Presentation, FullscreenIsAnUndecoratedTopmostPopupAtTheOrigin) {
    startServer(1024, 768, true);
    startPresentation("fullscreen");
    // The desktop knows the window by the program's name; its Win32 class is the instance.
    EXPECT_EQ(classHint(x, window),
              std::make_pair(std::string(PRESENTATION_CLASS_NAME), fileName(RUNNER_PATH)));
    EXPECT_EQ(stringProperty(x, window, "_NET_WM_NAME"), PRESENTATION_CAPTION);
    ScreenRect client = windowRectOnScreen(x, window);
    EXPECT_EQ(client.x, 0);
    EXPECT_EQ(client.y, 0);
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    // No frame: the window manager added nothing around it.
    ScreenRect frame = frameRectOnScreen(x, window);
    EXPECT_EQ(frame.width, 800);
    EXPECT_EQ(frame.height, 600);
    EXPECT_TRUE(contains(atomListProperty(x, window, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"));
    // Not fullscreen for the window manager, which would stretch it over the monitor.
    EXPECT_FALSE(
        contains(atomListProperty(x, window, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN"));
    // The 800 x 600 mode does not exist on this server: the desktop keeps its size.
    EXPECT_EQ(screenSize(x).width, 1024);
    pressKey(server.display, window, "Escape");
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(Presentation, WindowedIsFramedWithCloseAndMinimizeAndPlacedAsAsked) {
    startServer(1024, 768, true);
    startPresentation("windowed");
    ScreenRect client = windowRectOnScreen(x, window);
    EXPECT_EQ(client.width, 800);
    EXPECT_EQ(client.height, 600);
    // The outer frame's corner is where the window was asked to go.
    ScreenRect frame = frameRectOnScreen(x, window);
    // The bare 800 x 600 is centred, not the framed size: the corner belongs at (112, 84), and the
    // frame then reaches further right and down than a centred one would.
    EXPECT_EQ(frame.x, (1024 - 800) / 2);
    EXPECT_EQ(frame.y, (768 - 600) / 2);
    EXPECT_GT(frame.height, client.height); // a title bar
    std::vector<std::string> actions = allowedActions();
    EXPECT_TRUE(contains(actions, "_NET_WM_ACTION_CLOSE"));
    EXPECT_TRUE(contains(actions, "_NET_WM_ACTION_MINIMIZE"));
    EXPECT_FALSE(contains(actions, "_NET_WM_ACTION_RESIZE"));
    EXPECT_FALSE(contains(atomListProperty(x, window, "_NET_WM_STATE"), "_NET_WM_STATE_ABOVE"));
    pressKey(server.display, window, "Escape");
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(Presentation, OtherKeysDoNotEndIt) {
    startServer(1024, 768, false);
    startPresentation("windowed");
    // Each key goes to the window in turn without a check in between; an exit caused by any of
    // them is caught by the single wait below.
    for (const char* key : {"a", "Return", "space", "F1", "Left"})
        pressKey(server.display, window, key);
    // The wait is the check: a full second must pass with the program still running. Escape
    // afterwards shows that it was still taking keys.
    EXPECT_FALSE(waitForExit(program, 1s).has_value());
    pressKey(server.display, window, "Escape");
    EXPECT_EQ(exitCode(), 0);
}

TEST_F(Presentation, WindowManagersCloseEndsIt) {
    startServer(1024, 768, true);
    startPresentation("windowed");
    // What a click on the close box does: the window manager is asked to close it.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window;
    // A request defined by the EWMH window manager standard. It asks the window manager to close
    // the window, rather than telling the program directly.
    event.xclient.message_type = XInternAtom(x, "_NET_CLOSE_WINDOW", False);
    event.xclient.format = 32;
    // The source indication: 2 means a pager or similar tool acting for the user. The timestamp in
    // l[0] stays 0 from the initialisation.
    event.xclient.data.l[1] = 2;
    // Sent to the root window with the substructure masks, because that is where a window manager
    // listens for such requests.
    XSendEvent(x, DefaultRootWindow(x), False, SubstructureRedirectMask | SubstructureNotifyMask,
               &event);
    // XSendEvent merely puts the request in Xlib's output buffer. Without the flush it could stay
    // there while the test waits for the exit.
    XFlush(x);
    EXPECT_EQ(exitCode(), 0);
}

// The window manager is part of the case because it may take Alt+F4 for itself and turn it into a
// close request, while without one the program has to act on the key alone.
struct AltF4Case {
    const char* mode;
    bool windowManager;
};

// Serves as test name suffix and as failure text, so it must stay unique per case and use only
// characters GoogleTest accepts in names, as in "windowedUnderOpenbox".
std::string altF4Name(const AltF4Case& c) {
    return std::string(c.mode) + (c.windowManager ? "UnderOpenbox" : "WithoutWindowManager");
}

// GoogleTest finds this by argument lookup; without it a failure would show the raw bytes of the
// struct.
void PrintTo(const AltF4Case& c, std::ostream* out) {
    *out << altF4Name(c);
}

class AltF4 : public Presentation, public ::testing::WithParamInterface<AltF4Case> {};

TEST_P(AltF4, EndsIt) {
    startServer(1024, 768, GetParam().windowManager);
    startPresentation(GetParam().mode);
    pressKey(server.display, window, "alt+F4");
    EXPECT_EQ(exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    WithAndWithoutWindowManager, AltF4,
    ::testing::Values(AltF4Case{"windowed", true}, AltF4Case{"windowed", false},
                      AltF4Case{"fullscreen", true}, AltF4Case{"fullscreen", false}),
    [](const ::testing::TestParamInfo<AltF4Case>& testCase) { return altF4Name(testCase.param); });

TEST_F(Presentation, FullscreenHidesThePointerAndWindowedDoesNot) {
    startServer(1024, 768, false);
    startPresentation("fullscreen");
    EXPECT_TRUE(pointerInvisibleAt(x, server.display, 400, 300));
    pressKey(server.display, window, "Escape");
    EXPECT_EQ(exitCode(), 0);

    // Uses the same server again. The first program has exited by now, so the search by caption
    // can only meet the new window.
    startPresentation("windowed");
    const ScreenRect client = windowRectOnScreen(x, window);
    // The middle of the 800 x 600 client area, counted from where the window really is, since the
    // windowed one is not at the screen's origin.
    EXPECT_FALSE(pointerInvisibleAt(x, server.display, client.x + 400, client.y + 300));
    pressKey(server.display, window, "Escape");
    EXPECT_EQ(exitCode(), 0);
}

// Started by a launcher that left standard streams closed: the X connection
// must not take the number of a stream that Mesa and the layer write to.
struct ClosedStreamsCase {
    const char* name;
    std::vector<int> closed;
};

void PrintTo(const ClosedStreamsCase& c, std::ostream* out) {
    *out << c.name;
}

class ClosedStreams : public Presentation,
                      public ::testing::WithParamInterface<ClosedStreamsCase> {};

TEST_P(ClosedStreams, PresentsAndEndsOnEscape) {
    startServer(1024, 768, false);
    // Repeats the steps of startPresentation with other options. No stderrPath is set, because
    // stderr is among the closed streams in every case.
    directory = makeTemporaryDirectory();
    writeFlatSlides(directory, slideColours);
    SpawnOptions options;
    options.workingDirectory = directory;
    // A shader cache Mesa cannot make: it says so on stderr while the GL
    // context is made, every time.
    options.environment = {"DISPLAY=" + server.display, "RUNNER_MODE=windowed",
                           "XDG_CACHE_HOME=/proc/no-cache-here"};
    options.closedDescriptors = GetParam().closed;
    program = spawnProcess({RUNNER_PATH}, options);
    auto found = findWindow(x, PRESENTATION_CAPTION, 20s);
    ASSERT_TRUE(found.has_value()) << "no presentation window";
    window = *found;
    // Each closed stream is there, on /dev/null, not the X connection or another file.
    for (int fd : GetParam().closed) {
        // readlink does not terminate what it writes. The zeroed buffer and the size reduced by
        // one leave a zero at the end for the string comparison.
        char path[64], target[256] = {};
        std::snprintf(path, sizeof path, "/proc/%d/fd/%d", static_cast<int>(program.pid), fd);
        EXPECT_GT(readlink(path, target, sizeof target - 1), 0) << "descriptor " << fd;
        EXPECT_STREQ(target, "/dev/null") << "descriptor " << fd;
    }
    const ScreenRect client = windowRectOnScreen(x, window);
    // The first slide at the corner: frames are drawn and swapped.
    EXPECT_TRUE(waitUntil(
        [&] {
            // Read 3 pixels inside the client corner, and polled because the window can be found
            // before its first frame is on the screen. The last argument of colourNear leaves some
            // room for rounding.
            const Rgb seen = pixelOnScreen(x, client.x + 3, client.y + 3);
            return colourNear(seen, {slideColours[0].r, slideColours[0].g, slideColours[0].b}, 12);
        },
        10s));
    pressKey(server.display, window, "Escape");
    EXPECT_EQ(exitCode(), 0);
}

INSTANTIATE_TEST_SUITE_P(LeftByALauncher, ClosedStreams,
                         ::testing::Values(ClosedStreamsCase{"stderr", {2}},
                                           ClosedStreamsCase{"stdoutAndStderr", {1, 2}},
                                           ClosedStreamsCase{"allThree", {0, 1, 2}}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// The layer's own failures are reported, not hidden behind exit code 0.
TEST(PresentationFailures, NoDisplayOrNoGlxIsOneLineAndANonZeroExit) {
    XServer noGlx = startXvfb(1024, 768, 24, {"-extension", "GLX"});
    ASSERT_FALSE(noGlx.display.empty());
    const struct {
        std::string display;
        const char* says;
    } cases[] = {
        {":" + std::to_string(9000 + getpid() % 500), "cannot open the X display"},
        {noGlx.display, "offers no GLX"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("DISPLAY=" + c.display);
        std::string directory = makeTemporaryDirectory();
        writeFlatSlides(directory, slideColours);
        SpawnOptions options;
        options.workingDirectory = directory;
        options.environment = {"DISPLAY=" + c.display, "RUNNER_MODE=windowed"};
        options.stderrPath = directory + "/stderr.txt";
        ChildProcess program = spawnProcess({RUNNER_PATH}, options);
        auto code = waitForExit(program, 20s);
        stopProcess(program);
        EXPECT_TRUE(code.has_value()) << c.display;
        if (!code)
            continue;
        EXPECT_EQ(*code, 1) << c.display;
        const std::string said = readFile(directory + "/stderr.txt");
        EXPECT_NE(said.find(c.says), std::string::npos) << said;
        EXPECT_EQ(std::count(said.begin(), said.end(), '\n'), 1) << said;
    }
    stopXServer(noGlx);
}

// On a server whose outputs offer 800 x 600, the mode really changes, and
// comes back however the program ends.
class RealModeSwitch : public ::testing::Test {
  protected:
    void SetUp() override {
        // Skips instead of failing without root. GoogleTest still runs TearDown after a skip, so
        // TearDown has to cope with a null x and with nothing started.
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root: an Xorg server with the dummy driver runs only as root";
        std::string why;
        server = startDummyXorg(&why);
        ASSERT_FALSE(server.display.empty()) << why;
        x = openDisplay(server.display);
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override {
        stopProcess(program);
        stopProcess(windowManager);
        if (x)
            XCloseDisplay(x);
        stopXServer(server);
    }
    // The runner in the given mode, or with an empty mode the program itself,
    // which starts with its setup dialog.
    void launch(const std::string& mode = "fullscreen") {
        directory = makeTemporaryDirectory();
        writeFlatSlides(directory, slideColours);
        SpawnOptions options;
        options.workingDirectory = directory;
        options.environment = {"DISPLAY=" + server.display, "RUNNER_MODE=" + mode};
        options.stderrPath = directory + "/stderr.txt";
        // Makes the program's pid the id of its group as well, which the test that kills the whole
        // group relies on.
        options.ownProcessGroup = true; // a job, as a shell starts it
        program = spawnProcess({mode.empty() ? INTRO_PATH : RUNNER_PATH}, options);
        // The caption has to match the program that was spawned: the dialog's for the empty mode,
        // the presentation's otherwise.
        auto found = findWindow(x, mode.empty() ? SETUP_DIALOG_CAPTION : PRESENTATION_CAPTION, 20s);
        ASSERT_TRUE(found.has_value());
        window = *found;
    }
    int exitCode() {
        auto code = waitForExit(program, 20s);
        return code ? *code : -1;
    }
    void start() {
        launch();
        // The window is found before this check, so the switch is waited for separately. A test
        // that went on without it could pass its restore check on a display that never changed.
        ASSERT_TRUE(waitUntil([&] { return screenSize(x).width == 800; }, 10s))
            << "the display did not switch to 800 x 600";
        EXPECT_EQ(screenSize(x).height, 600);
    }
    bool restored() {
        // Polls both dimensions, since after a kill the mode is put back by another process,
        // possibly some time after the program is gone.
        return waitUntil([&] { return screenSize(x).width == 1024 && screenSize(x).height == 768; },
                         15s);
    }
    XServer server;
    Display* x = nullptr;
    ChildProcess program;
    ChildProcess windowManager;
    std::string directory;
    Window window = 0;
};

TEST_F(RealModeSwitch, RestoredAfterEscape) {
    start();
    pressKey(server.display, window, "Escape");
    auto code = waitForExit(program, 20s);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0);
    EXPECT_TRUE(restored());
}

TEST_F(RealModeSwitch, RestoredAfterSigterm) {
    start();
    killProcess(program, SIGTERM);
    // Waits for the end but leaves the exit code open; what counts here is the display.
    waitForExit(program, 20s);
    EXPECT_TRUE(restored());
}

TEST_F(RealModeSwitch, RestoredAfterSigkill) {
    start();
    // SIGKILL cannot be caught, so none of the program's own cleanup runs and another process has
    // to restore the mode.
    killProcess(program, SIGKILL);
    waitForExit(program, 20s);
    EXPECT_TRUE(restored());
}

// As timeout -s KILL does, or kill -KILL -<group>.
TEST_F(RealModeSwitch, RestoredAfterSigkillToItsWholeProcessGroup) {
    start();
    // A negative pid signals every process in that group. A helper that had stayed in the
    // program's group would die along with it, so the restoring must be done from outside.
    kill(-program.pid, SIGKILL);
    waitForExit(program, 20s);
    EXPECT_TRUE(restored());
}

TEST_F(RealModeSwitch, RestoredAfterSigkillToTheGuardAndThenToTheProgram) {
    start();
    // The pid is kept so that a replacement can be told from the guard that is about to be killed.
    const std::vector<pid_t> guards = display_probe::livingChildren(program.pid);
    ASSERT_EQ(guards.size(), 1u) << "the display-mode guard is the program's one child";
    kill(guards[0], SIGKILL);
    EXPECT_TRUE(waitUntil(
        [&] {
            // Needs exactly one living child with a different pid. The moment with no child, or
            // with the old one still listed, does not count.
            const std::vector<pid_t> now = display_probe::livingChildren(program.pid);
            return now.size() == 1 && now[0] != guards[0];
        },
        10s))
        << "no new guard took the place of the one killed";
    // Now only the replacement is left to restore the mode, which shows that it took over the duty
    // and not just the place.
    killProcess(program, SIGKILL);
    waitForExit(program, 20s);
    EXPECT_TRUE(restored());
}

// Once the mode fits the window, the window manager is asked to keep it
// fullscreen, above panels and docks.
TEST_F(RealModeSwitch, FullscreenStateIsAskedOnceTheMonitorIsTheWindowsSize) {
    // Started before the program, so that it is there to manage the window from the moment it
    // appears.
    windowManager = startOpenbox(server.display);
    start();
    std::vector<std::string> states;
    EXPECT_TRUE(waitUntil(
        [&] {
            // Each poll overwrites states, and the ABOVE check below uses the list from the last
            // one, so both states are seen together.
            states = atomListProperty(x, window, "_NET_WM_STATE");
            return contains(states, "_NET_WM_STATE_FULLSCREEN");
        },
        5s));
    EXPECT_TRUE(contains(states, "_NET_WM_STATE_ABOVE"));
    const ScreenRect frame = frameRectOnScreen(x, window);
    EXPECT_EQ(frame.x, 0);
    EXPECT_EQ(frame.y, 0);
    EXPECT_EQ(frame.width, 800);
    EXPECT_EQ(frame.height, 600);
    pressKey(server.display, window, "Escape");
    EXPECT_EQ(exitCode(), 0);
    EXPECT_TRUE(restored());
}

// Another client destroying the presentation window (xdotool windowclose is
// XDestroyWindow) ends the presentation as a close does: exit code 0 and the
// display back, with no stream of X errors about the window that is gone.
struct DestroyedCase {
    const char* name;
    const char* mode;
    bool windowManager; // under openbox a fullscreen picture is scaled through a framebuffer
};

void PrintTo(const DestroyedCase& c, std::ostream* out) {
    *out << c.name;
}

// LeakSanitizer's check at exit stops every thread under a tracer of its own;
// with the window just gone, as the renderer's threads wind down, that tracer
// can itself take a SIGSEGV ("Tracer caught signal 11") and the check gives up
// with exit code 1 (3 runs in about 130 under ASan here, Debian 12 and 13). The
// program had ended as it should: such a run is tried once more.
bool leakCheckBrokeDown(int exitCode, const std::string& said) {
    return exitCode == 1 && said.find("Tracer caught signal") != std::string::npos &&
           said.find("LeakSanitizer has encountered a fatal error") != std::string::npos;
}

class DestroyedByAnotherClient : public RealModeSwitch,
                                 public ::testing::WithParamInterface<DestroyedCase> {};

TEST_P(DestroyedByAnotherClient, EndsAsACloseDoes) {
    const DestroyedCase& c = GetParam();
    if (c.windowManager)
        windowManager = startOpenbox(server.display);
    // Mesa 25's software renderer reads the drawable's size back while a frame
    // is drawn and, when the window has gone just then, can take a size the
    // server never sent and crash in its rasteriser threads (about one run in
    // a hundred under load, on Debian 13). That crash is the renderer's, so a
    // run it ends by SIGSEGV is tried once more; a second one fails the case.
    for (int attempt = 1;; ++attempt) {
        launch(c.mode);
        if (std::string(c.mode) == "fullscreen") {
            ASSERT_TRUE(waitUntil([&] { return screenSize(x).width == 800; }, 10s));
        }
        // Frames are being drawn into it: the first slide shows.
        const ScreenRect client = windowRectOnScreen(x, window);
        ASSERT_TRUE(waitUntil(
            [&] {
                const Rgb seen = pixelOnScreen(x, client.x + 3, client.y + 3);
                return colourNear(seen, {slideColours[0].r, slideColours[0].g, slideColours[0].b},
                                  12);
            },
            10s));
        XDestroyWindow(x, window);
        XFlush(x);
        const auto code = waitForExit(program, 10s);
        const std::string said = readFile(directory + "/stderr.txt");
        if (code && (*code == 128 + SIGSEGV || leakCheckBrokeDown(*code, said)) && attempt == 1) {
            std::cout << "[ renderer ] the run crashed as its window went; once more\n"
                      << said.substr(0, 2000);
            EXPECT_TRUE(restored());
            continue;
        }
        size_t errors = 0;
        for (size_t at = said.find("X error"); at != std::string::npos;
             at = said.find("X error", at + 1))
            ++errors;
        // A frame under way as the window went may fail; none after.
        EXPECT_LE(errors, 3u) << said.substr(0, 1000);
        ASSERT_TRUE(code.has_value()) << "still running 10 s after its window was destroyed";
        EXPECT_EQ(*code, 0) << said.substr(0, 4000);
        EXPECT_TRUE(restored());
        break;
    }
}

INSTANTIATE_TEST_SUITE_P(Modes, DestroyedByAnotherClient,
                         ::testing::Values(DestroyedCase{"fullscreen", "fullscreen", false},
                                           DestroyedCase{"fullscreenUnderOpenbox", "fullscreen",
                                                         true},
                                           DestroyedCase{"windowed", "windowed", false},
                                           DestroyedCase{"windowedUnderOpenbox", "windowed", true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Two and three monitors: only the primary switches, in place, and every
// output, the primary mark and the screen size come back.
struct MonitorsCase {
    const char* name;
    std::vector<DummyMonitor> monitors;
    // The exact layout text expected while the presentation runs: each output with size and
    // position, an asterisk on the primary, then the size of the whole screen.
    const char* during;
    bool sigkill; // else Escape
};

void PrintTo(const MonitorsCase& c, std::ostream* out) {
    *out << c.name;
}

class RealModeSwitchMonitors : public RealModeSwitch,
                               public ::testing::WithParamInterface<MonitorsCase> {};

TEST_P(RealModeSwitchMonitors, OnlyThePrimarySwitchesAndAllComesBack) {
    const MonitorsCase& c = GetParam();
    std::string why;
    ASSERT_TRUE(arrangeDummyMonitors(server.display, c.monitors, &why)) << why;
    // Read back from the server after arranging, so the final comparison is with what was really
    // in force. It covers sizes, positions, the primary mark and the screen in one string.
    const std::string arranged = display_probe::readDisplayState(server.display).layout;
    launch();
    // Comparing the whole layout also catches a neighbour that moved or changed size, which a look
    // at the primary alone would miss.
    EXPECT_TRUE(waitUntil(
        [&] { return display_probe::readDisplayState(server.display).layout == c.during; }, 10s))
        << display_probe::readDisplayState(server.display).layout;
    if (c.sigkill) {
        killProcess(program, SIGKILL);
        waitForExit(program, 20s);
    } else {
        pressKey(server.display, window, "Escape");
        EXPECT_EQ(exitCode(), 0);
    }
    EXPECT_TRUE(waitUntil(
        [&] { return display_probe::readDisplayState(server.display).layout == arranged; }, 15s))
        << display_probe::readDisplayState(server.display).layout << " instead of " << arranged;
}

// The primary shrinks in place at x 1024, so the screen ends at 1024 + 800 = 1824, while the other
// monitor still needs the height of 768.
const char twoPrimaryRightDuring[] = "DUMMY0 1024x768+0+0, DUMMY1* 800x600+1024+0, screen 1824x768";
// The third monitor stays at 2048 although the middle one now ends at 1824. The gap between them
// is expected, and the screen keeps its width of 2048 + 1024 = 3072.
const char threePrimaryMiddleDuring[] =
    "DUMMY0 1024x768+0+0, DUMMY1* 800x600+1024+0, DUMMY2 1024x768+2048+0, screen 3072x768";
// The primary lies below the other monitor, so its shorter mode gives a screen height of 768 + 600
// = 1368, with the width still set by the upper one.
const char aboveDuring[] = "DUMMY0* 800x600+0+768, DUMMY1 1024x768+0+0, screen 1024x1368";

// Each layout runs once with Escape and once with SIGKILL, so both ways of restoring are held to
// the same expected text.
INSTANTIATE_TEST_SUITE_P(
    Layouts, RealModeSwitchMonitors,
    ::testing::Values(
        MonitorsCase{"twoPrimaryRightEscape",
                     {{0, 0, 0, false}, {1, 1024, 0, true}},
                     twoPrimaryRightDuring,
                     false},
        MonitorsCase{"twoPrimaryRightSigkill",
                     {{0, 0, 0, false}, {1, 1024, 0, true}},
                     twoPrimaryRightDuring,
                     true},
        MonitorsCase{"threePrimaryMiddleEscape",
                     {{0, 0, 0, false}, {1, 1024, 0, true}, {2, 2048, 0, false}},
                     threePrimaryMiddleDuring,
                     false},
        MonitorsCase{"threePrimaryMiddleSigkill",
                     {{0, 0, 0, false}, {1, 1024, 0, true}, {2, 2048, 0, false}},
                     threePrimaryMiddleDuring,
                     true},
        MonitorsCase{
            "monitorAboveEscape", {{0, 0, 768, true}, {1, 0, 0, false}}, aboveDuring, false},
        MonitorsCase{
            "monitorAboveSigkill", {{0, 0, 768, true}, {1, 0, 0, false}}, aboveDuring, true}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// Where the windows land with several monitors: on the primary, whose corner
// is Windows' (0, 0), as the Windows build does under Wine. Without a window
// manager a top-level's X window is where its outer frame was asked to go.
struct PlacementCase {
    const char* name;
    std::vector<DummyMonitor> monitors;
    ScreenRect primary; // before the mode change, on the X screen
};

void PrintTo(const PlacementCase& c, std::ostream* out) {
    *out << c.name;
}

class MonitorPlacement : public RealModeSwitch,
                         public ::testing::WithParamInterface<PlacementCase> {};

TEST_P(MonitorPlacement, DialogWindowedAndFullscreenLandOnThePrimary) {
    const PlacementCase& c = GetParam();
    std::string why;
    ASSERT_TRUE(arrangeDummyMonitors(server.display, c.monitors, &why)) << why;
    const std::string arranged = display_probe::readDisplayState(server.display).layout;
    const ScreenRect& primary = c.primary;
    const auto expectAt = [&](int expectedX, int expectedY, int width, int height) {
        ScreenRect r;
        EXPECT_TRUE(waitUntil(
            [&] {
                r = windowRectOnScreen(x, window);
                return r.x == expectedX && r.y == expectedY;
            },
            5s))
            << "at " << r.x << "," << r.y << " instead of " << expectedX << "," << expectedY;
        EXPECT_EQ(r.width, width);
        EXPECT_EQ(r.height, height);
    };

    // Every window of the program carries its name as the class.
    launch("");
    EXPECT_EQ(classHint(x, window).second, fileName(INTRO_PATH));
    stopProcess(program);

    // The dialog, centred by its outer size: 248 x 160 inside, with a 3-pixel
    // frame and a 19-pixel caption 254 x 185 outside, and 3 pixels more client
    // height for the shorter caption of a tool window.
    launch("");
    expectAt(primary.x + (primary.width - 254) / 2, primary.y + (primary.height - 185) / 2, 248,
             163);
    stopProcess(program);

    // Windowed: the outer window's corner where the bare 800 x 600 would be centred.
    launch("windowed");
    expectAt(primary.x + (primary.width - 800) / 2, primary.y + (primary.height - 600) / 2, 800,
             600);
    pressKey(server.display, window, "Escape");
    EXPECT_EQ(exitCode(), 0);

    // Fullscreen: over the primary, switched to 800 x 600 in place.
    launch("fullscreen");
    expectAt(primary.x, primary.y, 800, 600);
    pressKey(server.display, window, "Escape");
    EXPECT_EQ(exitCode(), 0);
    EXPECT_TRUE(waitUntil(
        [&] { return display_probe::readDisplayState(server.display).layout == arranged; }, 15s))
        << display_probe::readDisplayState(server.display).layout << " instead of " << arranged;
}

// The layouts put the primary at a zero and a non-zero offset, both across and down, so that
// mixing up screen and primary coordinates fails in at least one of them.
INSTANTIATE_TEST_SUITE_P(
    Layouts, MonitorPlacement,
    ::testing::Values(
        PlacementCase{
            "twoPrimaryRight", {{0, 0, 0, false}, {1, 1024, 0, true}}, {1024, 0, 1024, 768}},
        PlacementCase{"twoPrimaryLeft", {{0, 0, 0, true}, {1, 1024, 0, false}}, {0, 0, 1024, 768}},
        PlacementCase{"threePrimaryMiddle",
                      {{0, 0, 0, false}, {1, 1024, 0, true}, {2, 2048, 0, false}},
                      {1024, 0, 1024, 768}},
        PlacementCase{"monitorAbove", {{0, 0, 768, true}, {1, 0, 0, false}}, {0, 768, 1024, 768}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
