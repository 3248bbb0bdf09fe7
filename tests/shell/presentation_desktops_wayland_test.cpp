// The program on the Wayland desktops people run, GNOME's shell and KDE's
// kwin, through their Xwayland: keys and clicks typed through the compositor
// as a user's keyboard and mouse give them, coverage judged by the
// compositor's own screenshot.
#include <gtest/gtest.h>

#include "child_process.h"
#include "compositor_input.h"
#include "display_probe.h"
#include "png_reference.h"
#include "resources/window_names.h"
#include "setup/setup_layout.h"
#include "slide_coverage.h"
#include "slide_files.h"
#include "x11_probe.h"
#include "x_server.h"

#include <X11/Xatom.h>
#include <signal.h>

#include <algorithm>
#include <iostream>
#include <cstdlib>
#include <map>
#include <memory>
#include <ostream>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

const Colour24 slideColours[5] = {
    {200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}, {200, 40, 200}};

struct Desktop {
    const char* name;
    XServer (*start)(std::string* whyNot);
    // org.gnome.SessionManager's IsInhibited answers for the keep-awake chain.
    bool answersIdleInhibition;
    // How far the setup dialog's frame may be off centre, in pixels: where the
    // manager answers no frame-extents request (kwin), or answers it with no
    // frame (mutter 48, until its frames client has started with the first X
    // client), the dialog, the first window, is framed by Windows' own metrics,
    // and its frame is off by half the difference from the manager's.
    int dialogCentring;
};

void PrintTo(const Desktop& desktop, std::ostream* out) {
    *out << desktop.name;
}

// One desktop per kind for the whole test program, started on first use: the
// cases leave it as they found it.
struct RunningDesktop {
    XServer compositor;
    CompositorInput input;
    display_probe::DisplayState native;
    Display* x = nullptr;
    std::string whyNot;
};

std::map<std::string, std::unique_ptr<RunningDesktop>> runningDesktops;

// A D-Bus call on the desktop's bus, answered as gdbus prints it.
std::string busCall(const std::string& bus, const std::vector<std::string>& call) {
    SpawnOptions options;
    options.environment = {"DBUS_SESSION_BUS_ADDRESS=" + bus};
    std::vector<std::string> argv = {"gdbus", "call", "--session"};
    argv.insert(argv.end(), call.begin(), call.end());
    std::string said;
    runCommand(argv, 10s, &said, options);
    return said.substr(0, said.find('\n'));
}

std::string shellProperty(const std::string& bus, const std::string& name) {
    return busCall(bus,
                   {"--dest", "org.gnome.Shell", "--object-path", "/org/gnome/Shell", "--method",
                    "org.freedesktop.DBus.Properties.Get", "org.gnome.Shell", name});
}

std::string gnomeSessionInhibited(const std::string& bus) {
    return busCall(bus, {"--dest", "org.gnome.SessionManager", "--object-path",
                         "/org/gnome/SessionManager", "--method",
                         "org.gnome.SessionManager.IsInhibited", "8"});
}

RunningDesktop& desktopFor(const Desktop& kind) {
    std::unique_ptr<RunningDesktop>& running = runningDesktops[kind.name];
    if (running)
        return *running;
    running = std::make_unique<RunningDesktop>();
    RunningDesktop& d = *running;
    d.compositor = kind.start(&d.whyNot);
    if (d.compositor.display.empty())
        return d;
    d.x = openDisplay(d.compositor.display);
    if (!d.x) {
        d.whyNot = "cannot open " + d.compositor.display;
        return d;
    }
    // What the output shows before the program runs is the layout it must show
    // again afterwards (output names differ between Xwayland versions).
    d.native = display_probe::readDisplayState(d.compositor.display);
    if (!d.input.start(d.compositor, &d.whyNot)) {
        d.compositor.display.clear();
        return d;
    }
    // GNOME's shell starts in its overview, which takes the first key and click.
    if (d.compositor.desktop == "gnome-shell" &&
        !waitUntil(
            [&] {
                if (shellProperty(d.compositor.sessionBus, "OverviewActive") == "(<false>,)")
                    return true;
                d.input.key("Escape");
                return false;
            },
            20s)) {
        d.whyNot = "the shell stays in its overview";
        d.compositor.display.clear();
    }
    return d;
}

// The desktops go when the test program ends, after its last case.
class StopDesktops : public ::testing::Environment {
  public:
    void TearDown() override {
        for (auto& [name, running] : runningDesktops) {
            running->input.stop();
            if (running->x)
                XCloseDisplay(running->x);
            stopXServer(running->compositor);
        }
        runningDesktops.clear();
    }
};
::testing::Environment* const stopDesktops = ::testing::AddGlobalTestEnvironment(new StopDesktops);

class DesktopCase : public ::testing::Test {
  protected:
    void setUpOn(const Desktop& kind) {
        desktop = &desktopFor(kind);
        ASSERT_FALSE(desktop->compositor.display.empty()) << desktop->whyNot;
        ASSERT_TRUE(desktop->native.read && desktop->native.crtcWidth > 0) << "no lit output";
        x = desktop->x;
        directory = makeTemporaryDirectory();
        writeFlatSlides(directory, slideColours);
    }
    void TearDown() override {
        stopProcess(program);
        // The next case starts from the bare desktop.
        waitUntil([&] { return !windowExists(x, PRESENTATION_CAPTION); }, 10s);
        waitUntil([&] { return !windowExists(x, SETUP_DIALOG_CAPTION); }, 10s);
        removeDirectory(directory);
    }

    // The runner in "windowed" or "fullscreen" mode, or with an empty mode the
    // program itself with its setup dialog; returns the window it shows.
    Window launch(const std::string& mode) {
        const Window window = launchOnce(mode);
        // Mutter 48 frames X windows through a client of its own, which under
        // load can be late for a window: that window then stays unframed and
        // inactive, whatever the program asked for. It is launched once more;
        // a second unframed window fails the case.
        if (!window || mode != "windowed" || desktop->compositor.desktop != "gnome-shell")
            return window;
        if (waitUntil(
                [&] {
                    return !cardinalListProperty(x, window, "_NET_FRAME_EXTENTS", XA_CARDINAL)
                                .empty();
                },
                5s))
            return window;
        std::cout << "[ retried ] " << desktop->compositor.desktop
                  << " drew no frame around the window; launched once more\n";
        stopProcess(program);
        return launchOnce(mode);
    }

    Window launchOnce(const std::string& mode) {
        SpawnOptions options;
        options.workingDirectory = directory;
        options.environment = {"DISPLAY=" + desktop->compositor.display, "RUNNER_MODE=" + mode,
                               "DBUS_SESSION_BUS_ADDRESS=" + desktop->compositor.sessionBus,
                               "WAYLAND_DISPLAY="};
        options.stderrPath = directory + "/stderr.txt";
        program = spawnProcess({mode.empty() ? INTRO_PATH : RUNNER_PATH}, options);
        const auto found =
            findWindow(x, mode.empty() ? SETUP_DIALOG_CAPTION : PRESENTATION_CAPTION, 20s);
        if (!found) {
            ADD_FAILURE() << "no window; there are: " << describeNamedWindows(x);
            return 0;
        }
        return *found;
    }

    Window activeWindow() {
        const std::vector<long> active =
            cardinalListProperty(x, DefaultRootWindow(x), "_NET_ACTIVE_WINDOW", XA_WINDOW);
        return active.empty() ? 0 : static_cast<Window>(active[0]);
    }
    // The compositor gives new windows the focus itself; keys go nowhere before.
    bool becomesActive(Window window) {
        return waitUntil([&] { return activeWindow() == window; }, 10s);
    }

    int exitCode() {
        const auto code = waitForExit(program, 20s);
        return code ? *code : -1;
    }
    std::string programSaid() { return readFile(directory + "/stderr.txt"); }

    SlideCoverage coverage() {
        SlideCoverage seen;
        std::string why;
        RgbaImage shot;
        const std::string path = directory + "/shot.png";
        if (!compositorScreenshot(desktop->compositor, path, &why) || !readPng(path, &shot, &why)) {
            ADD_FAILURE() << why;
            return seen;
        }
        std::remove(path.c_str());
        return slideCoverage(
            static_cast<int>(shot.width), static_cast<int>(shot.height),
            [&](int px, int py) {
                const uint8_t* p = &shot.rgba[(static_cast<size_t>(py) * shot.width + px) * 4];
                return Rgb{p[0], p[1], p[2]};
            },
            slideColours);
    }
    // The first frames take a moment to reach the compositor.
    SlideCoverage coveredOutput() {
        SlideCoverage seen;
        waitUntil(
            [&] {
                seen = coverage();
                return seen.cornersAndEdges && seen.share > 0.99;
            },
            15s);
        return seen;
    }
    void expectCovered(const SlideCoverage& seen) {
        EXPECT_EQ(seen.width, desktop->native.crtcWidth);
        EXPECT_EQ(seen.height, desktop->native.crtcHeight);
        EXPECT_TRUE(seen.cornersAndEdges) << seen;
        EXPECT_GT(seen.share, 0.99) << seen;
    }
    // Where the pointer rests, the compositor draws nothing over the slides:
    // an arrow there would cover a fifth of a 32 x 32 square.
    void expectNoPointerAround(int px, int py) {
        std::string why;
        RgbaImage shot;
        const std::string path = directory + "/pointer.png";
        if (!compositorScreenshotWithPointer(desktop->compositor, path, &why)) {
            std::cout << "[ pointer  ] not judged: " << why << "\n";
            return;
        }
        ASSERT_TRUE(readPng(path, &shot, &why)) << why;
        std::remove(path.c_str());
        const int left = std::max(0, px - 8), top = std::max(0, py - 8);
        const SlideCoverage around = slideCoverage(
            std::min(32, static_cast<int>(shot.width) - left),
            std::min(32, static_cast<int>(shot.height) - top),
            [&](int column, int row) {
                const uint8_t* p =
                    &shot.rgba[(static_cast<size_t>(top + row) * shot.width + left + column) * 4];
                return Rgb{p[0], p[1], p[2]};
            },
            slideColours);
        EXPECT_GT(around.share, 0.95)
            << "the pointer shows at " << px << "," << py << ": " << around;
    }
    void expectDesktopAsBefore() {
        EXPECT_EQ(display_probe::readDisplayState(desktop->compositor.display).layout,
                  desktop->native.layout);
        SlideCoverage seen;
        EXPECT_TRUE(waitUntil(
            [&] {
                seen = coverage();
                return seen.share < 0.01;
            },
            10s))
            << "the desktop did not come back: " << seen;
    }

    RunningDesktop* desktop = nullptr;
    Display* x = nullptr;
    ChildProcess program;
    std::string directory;
};

// How a user ends the presentation: "close box" clicks the window manager's
// close button, found from the frame the window manager says it drew.
struct Ending {
    const char* name;
    const char* mode;
    const char* key; // empty: the close box, or SIGKILL where `kill` is set
    bool kill;
};

void PrintTo(const Ending& ending, std::ostream* out) {
    *out << ending.name;
}

const Ending windowedEndings[] = {
    {"WindowedEscape", "windowed", "Escape", false},
    {"WindowedAltF4", "windowed", "alt+F4", false},
    {"WindowedCloseBox", "windowed", "", false},
};

const Ending fullscreenEndings[] = {
    {"FullscreenEscape", "fullscreen", "Escape", false},
    {"FullscreenAltF4", "fullscreen", "alt+F4", false},
    {"FullscreenSigkill", "fullscreen", "", true},
};

class WaylandDesktopEnding : public DesktopCase,
                             public ::testing::WithParamInterface<std::tuple<Desktop, Ending>> {
  protected:
    void SetUp() override { setUpOn(std::get<0>(GetParam())); }
};

TEST_P(WaylandDesktopEnding, EndsAsAUserEndsIt) {
    const Ending& ending = std::get<1>(GetParam());
    const Window window = launch(ending.mode);
    ASSERT_NE(window, 0u);
    const bool fullscreen = std::string(ending.mode) == "fullscreen";
    if (fullscreen)
        expectCovered(coveredOutput());
    EXPECT_TRUE(becomesActive(window)) << "active: " << activeWindow();
    if (ending.kill) {
        killProcess(program, SIGKILL);
        waitForExit(program, 20s);
    } else if (*ending.key) {
        ASSERT_TRUE(desktop->input.key(ending.key)) << desktop->input.lastError();
        EXPECT_EQ(exitCode(), 0) << programSaid();
    } else {
        // The close button sits at the right end of the title bar, a button's
        // width in; the title bar is the frame's top extent.
        const std::vector<long> extents =
            cardinalListProperty(x, window, "_NET_FRAME_EXTENTS", XA_CARDINAL);
        ASSERT_EQ(extents.size(), 4u) << "the window manager drew no frame";
        ASSERT_GT(extents[2], 0) << "no title bar";
        const ScreenRect client = windowRectOnScreen(x, window);
        const int titleBar = static_cast<int>(extents[2]);
        const int rightEdge = client.x + client.width + static_cast<int>(extents[1]);
        ASSERT_TRUE(desktop->input.click(rightEdge - titleBar / 2 - 2, client.y - titleBar / 2))
            << desktop->input.lastError();
        EXPECT_EQ(exitCode(), 0) << programSaid();
    }
    expectDesktopAsBefore();
}

// A viewable child window of `parent` with exactly the control's place and size.
bool childShownAt(Display* x, Window parent, const ControlPlacement& place) {
    Window root = 0, up = 0, *children = nullptr;
    unsigned int count = 0;
    bool shown = false;
    if (XQueryTree(x, parent, &root, &up, &children, &count))
        for (unsigned int i = 0; i < count && !shown; ++i) {
            XWindowAttributes a;
            shown = XGetWindowAttributes(x, children[i], &a) && a.map_state == IsViewable &&
                    a.x == place.x && a.y == place.y && a.width == place.width &&
                    a.height == place.height;
        }
    if (children)
        XFree(children);
    return shown;
}

class WaylandDesktop : public DesktopCase, public ::testing::WithParamInterface<Desktop> {
  protected:
    void SetUp() override { setUpOn(GetParam()); }
};

// Each scenario its own suite, instantiated for the desktops it runs on.
class SetupDialogOnWayland : public WaylandDesktop {};
class RunFromTheDialogOnWayland : public WaylandDesktop {};
class KeepAwakeOnWayland : public WaylandDesktop {};

TEST_P(SetupDialogOnWayland, IsCentredAndFocused) {
    const Window dialog = launch("");
    ASSERT_NE(dialog, 0u);
    EXPECT_TRUE(becomesActive(dialog)) << "active: " << activeWindow();
    // Centred as a user sees it: the frame the compositor says it drew (mutter's
    // frame window reaches further, with invisible borders to grab).
    const ScreenRect client = windowRectOnScreen(x, dialog);
    std::vector<long> extents;
    ASSERT_TRUE(waitUntil(
        [&] {
            extents = cardinalListProperty(x, dialog, "_NET_FRAME_EXTENTS", XA_CARDINAL);
            return extents.size() == 4;
        },
        5s))
        << "no frame extents";
    const long left = client.x - extents[0], right = client.x + client.width + extents[1];
    const long top = client.y - extents[2], bottom = client.y + client.height + extents[3];
    // Frames drawn differently for dialogs than for ordinary windows may
    // leave the program's outer size a pixel or two off.
    const int off = GetParam().dialogCentring;
    EXPECT_LE(std::abs(left + right - desktop->native.crtcWidth), 2 * off)
        << "frame from x " << left << " to " << right << " (extents " << extents[0] << ", "
        << extents[1] << ") on an output " << desktop->native.crtcWidth << " wide";
    EXPECT_LE(std::abs(top + bottom - desktop->native.crtcHeight), 2 * off)
        << "frame from y " << top << " to " << bottom << " (extents " << extents[2] << ", "
        << extents[3] << ") on an output " << desktop->native.crtcHeight << " high";
    // Alt+F4 goes to the focused window: the dialog ends the program.
    ASSERT_TRUE(desktop->input.key("alt+F4")) << desktop->input.lastError();
    EXPECT_EQ(exitCode(), 0) << programSaid();
}

TEST_P(RunFromTheDialogOnWayland, CoversTheOutputUntilEscape) {
    const Window dialog = launch("");
    ASSERT_NE(dialog, 0u);
    // Run, clicked as a user would once it shows: the default mode is fullscreen.
    const ControlPlacement run = setupControlPlacement(IDC_RUN);
    EXPECT_TRUE(waitUntil([&] { return childShownAt(x, dialog, run); }, 10s)) << "no Run button";
    // Once the compositor has made it the active window, a click reaches it.
    EXPECT_TRUE(becomesActive(dialog)) << "active: " << activeWindow();
    const ScreenRect client = windowRectOnScreen(x, dialog);
    ASSERT_TRUE(
        desktop->input.click(client.x + run.x + run.width / 2, client.y + run.y + run.height / 2))
        << desktop->input.lastError();
    const auto presentation = findWindow(x, PRESENTATION_CAPTION, 20s);
    ASSERT_TRUE(presentation.has_value())
        << "Run did not start the presentation; there are: " << describeNamedWindows(x)
        << programSaid();
    expectCovered(coveredOutput());
    EXPECT_TRUE(becomesActive(*presentation));
    expectNoPointerAround(client.x + run.x + run.width / 2, client.y + run.y + run.height / 2);
    ASSERT_TRUE(desktop->input.key("Escape")) << desktop->input.lastError();
    EXPECT_EQ(exitCode(), 0) << programSaid();
    expectDesktopAsBefore();
}

// While the presentation runs, the desktop's idle inhibition holds, and it
// goes with the program.
TEST_P(KeepAwakeOnWayland, HoldsWhileThePresentationRuns) {
    if (!GetParam().answersIdleInhibition)
        GTEST_SKIP() << "a bare " << GetParam().name
                     << " has no owner of org.freedesktop.ScreenSaver to ask";
    const std::string& bus = desktop->compositor.sessionBus;
    ASSERT_EQ(gnomeSessionInhibited(bus), "(false,)");
    ASSERT_NE(launch("fullscreen"), 0u);
    EXPECT_TRUE(waitUntil([&] { return gnomeSessionInhibited(bus) == "(true,)"; }, 10s))
        << gnomeSessionInhibited(bus);
    ASSERT_TRUE(desktop->input.key("Escape")) << desktop->input.lastError();
    EXPECT_EQ(exitCode(), 0) << programSaid();
    EXPECT_TRUE(waitUntil([&] { return gnomeSessionInhibited(bus) == "(false,)"; }, 10s))
        << gnomeSessionInhibited(bus);
}

const Desktop gnomeShell = {"gnome_shell", startGnomeShellXwayland, true, 8};
const Desktop kwin = {"kwin", startKwinXwayland, false, 8};
const Desktop desktops[] = {gnomeShell, kwin};

std::string desktopName(const ::testing::TestParamInfo<Desktop>& testCase) {
    return testCase.param.name;
}

std::string endingName(const ::testing::TestParamInfo<std::tuple<Desktop, Ending>>& testCase) {
    return std::string(std::get<0>(testCase.param).name) + "_" + std::get<1>(testCase.param).name;
}

INSTANTIATE_TEST_SUITE_P(Desktops, SetupDialogOnWayland, ::testing::ValuesIn(desktops),
                         desktopName);
INSTANTIATE_TEST_SUITE_P(Desktops, RunFromTheDialogOnWayland, ::testing::ValuesIn(desktops),
                         desktopName);
INSTANTIATE_TEST_SUITE_P(Desktops, KeepAwakeOnWayland, ::testing::ValuesIn(desktops), desktopName);
INSTANTIATE_TEST_SUITE_P(Windowed, WaylandDesktopEnding,
                         ::testing::Combine(::testing::ValuesIn(desktops),
                                            ::testing::ValuesIn(windowedEndings)),
                         endingName);
INSTANTIATE_TEST_SUITE_P(Fullscreen, WaylandDesktopEnding,
                         ::testing::Combine(::testing::ValuesIn(desktops),
                                            ::testing::ValuesIn(fullscreenEndings)),
                         endingName);

} // namespace
