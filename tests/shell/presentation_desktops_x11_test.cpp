// The program on the X11 desktops people run: GNOME's shell, KWin, Xfce and
// i3, each on a real Xorg that switches modes, with keys and clicks typed
// through XTEST as a keyboard and a mouse give them, so the managers' own key
// grabs and frames are in the way as they are for a user. One desktop per test
// process (the registration filters by desktop), started once for all cases.
#include <gtest/gtest.h>

#include "child_process.h"
#include "display_probe.h"
#include "resources/window_names.h"
#include "slide_coverage.h"
#include "slide_files.h"
#include "x11_desktops.h"
#include "x11_probe.h"
#include "x_server.h"

#include <X11/Xlib.h>
#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <iostream>
#include <map>
#include <ostream>
#include <tuple>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

const Colour24 slideColours[5] = {
    {200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}, {200, 40, 200}};

struct DesktopCase {
    const char* name;
    X11DesktopKind kind;
    bool closeBox;  // the manager draws a close box on the title bar
    bool keepAwake; // a bare run has the session's keep-awake service
};

void PrintTo(const DesktopCase& desktop, std::ostream* out) {
    *out << desktop.name;
}

const DesktopCase gnome = {"gnome", X11DesktopKind::Gnome, true, true};
const DesktopCase kde = {"kde", X11DesktopKind::Kde, true, false};
const DesktopCase xfce = {"xfce", X11DesktopKind::Xfce, true, false};
const DesktopCase i3 = {"i3", X11DesktopKind::I3, false, false};

// The X server and the desktop on it, kept from one case to the next.
struct Session {
    XServer server;
    X11Desktop desktop;
    Display* x = nullptr;
    std::string layout; // the outputs as the desktop found them
    std::string startedFor;
    std::string failure;
};

Session session;

void endSession() {
    if (session.x)
        XCloseDisplay(session.x);
    session.x = nullptr;
    stopX11Desktop(session.desktop);
    stopXServer(session.server);
    session.startedFor.clear();
}

class SessionEnvironment : public ::testing::Environment {
  public:
    void TearDown() override {
        if (!session.startedFor.empty() && session.failure.empty())
            std::cout << "[ desktop  ] " << session.startedFor << " ("
                      << session.desktop.managerName << ") started in "
                      << session.desktop.startTime.count() << " ms\n";
        endSession();
    }
};
[[maybe_unused]] const auto* const environment =
    ::testing::AddGlobalTestEnvironment(new SessionEnvironment);

// The desktop running, started on first use; a case for another desktop
// stops this one first.
Session& sessionFor(const DesktopCase& desktop) {
    if (session.startedFor == desktop.name &&
        (!session.failure.empty() || x11DesktopRunning(session.desktop)))
        return session;
    endSession();
    session.startedFor = desktop.name;
    session.failure.clear();
    std::string why;
    session.server = startDummyXorg(&why);
    if (session.server.display.empty()) {
        session.failure = why;
        return session;
    }
    if (!startX11Desktop(desktop.kind, session.server.display, &session.desktop, &why)) {
        session.failure = why;
        return session;
    }
    session.x = openDisplay(session.server.display);
    session.layout = display_probe::readDisplayState(session.server.display).layout;
    return session;
}

bool contains(const std::vector<std::string>& list, const std::string& item) {
    return std::find(list.begin(), list.end(), item) != list.end();
}

SlideCoverage coverageOfScreen(Display* x) {
    const Image shot = grabScreen(x, screenSize(x));
    return slideCoverage(
        shot.width, shot.height, [&](int px, int py) { return shot.at(px, py); }, slideColours);
}

std::string text(const std::vector<long>& numbers) {
    std::string joined;
    for (long n : numbers)
        joined += (joined.empty() ? "" : ", ") + std::to_string(n);
    return numbers.empty() ? "none" : joined;
}

std::string text(const ScreenRect& r) {
    return std::to_string(r.width) + "x" + std::to_string(r.height) + "+" + std::to_string(r.x) +
           "+" + std::to_string(r.y);
}

// The close box on the title bar: the rightmost mark on the bar's middle row
// that stands out from the bar itself (the most common colour on that row),
// inside whatever border the frame has. Every manager here puts its close box
// rightmost, drawn as a cross whose centre is on that row.
bool findCloseBox(Display* x, Window client, int* boxX, int* boxY) {
    const ScreenRect outer = outerFrameRect(x, client);
    const ScreenRect inner = windowRectOnScreen(x, client);
    const int titleBar = inner.y - outer.y;
    if (titleBar < 10)
        return false;
    const int row = outer.y + titleBar / 2;
    const Image line = grabScreen(x, {outer.x, row, outer.width, 1});
    if (line.pixels.empty())
        return false;
    std::map<std::tuple<int, int, int>, int> counts;
    for (const Rgb& p : line.pixels)
        ++counts[{p.r, p.g, p.b}];
    const auto bar = std::max_element(counts.begin(), counts.end(), [](auto& a, auto& b) {
                         return a.second < b.second;
                     })->first;
    const Rgb background = {static_cast<uint8_t>(std::get<0>(bar)),
                            static_cast<uint8_t>(std::get<1>(bar)),
                            static_cast<uint8_t>(std::get<2>(bar))};
    // From the right edge: past the frame's border, over the bar, to the first mark.
    int px = line.width - 1;
    while (px > line.width / 2 && !colourNear(line.at(px, 0), background, 48))
        --px;
    while (px > line.width / 2 && colourNear(line.at(px, 0), background, 48))
        --px;
    if (px > line.width / 2) {
        *boxX = outer.x + px;
        *boxY = row;
        return true;
    }
    return false;
}

class DesktopCaseTest {
  protected:
    void startOn(const DesktopCase& desktop) {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root: an Xorg server with the dummy driver runs only as root";
        current = &sessionFor(desktop);
        ASSERT_TRUE(current->failure.empty()) << current->failure;
        ASSERT_NE(current->x, nullptr);
        x = current->x;
        display = current->server.display;
    }

    // The runner in the given mode, or with an empty mode the program itself,
    // which starts with its setup dialog; found on screen by its caption.
    void launch(const std::string& mode) {
        launchOnce(mode);
        // Mutter 48 frames X windows through a client of its own, which under
        // load can be late for a window: that window then stays unframed, with
        // neither title bar nor close box, whatever the program asked for. It
        // is launched once more; a second unframed window fails the case.
        if (::testing::Test::HasFatalFailure() || mode != "windowed" ||
            current->desktop.kind != X11DesktopKind::Gnome)
            return;
        if (waitUntil([&] { return !frameExtents(x, window).empty(); }, 5s))
            return;
        std::cout << "[ retried ] " << current->desktop.managerName
                  << " drew no frame around the window; launched once more\n";
        cleanUp();
        launchOnce(mode);
    }

    void launchOnce(const std::string& mode) {
        directory = makeTemporaryDirectory("desktops-x11");
        ASSERT_TRUE(writeFlatSlides(directory, slideColours));
        SpawnOptions options;
        options.workingDirectory = directory;
        options.environment = x11SessionEnvironment(current->desktop);
        options.environment.push_back("RUNNER_MODE=" + mode);
        options.stderrPath = directory + "/stderr.txt";
        options.ownProcessGroup = true; // a job, as a launcher starts it
        program = spawnProcess({mode.empty() ? INTRO_PATH : RUNNER_PATH}, options);
        const char* caption = mode.empty() ? SETUP_DIALOG_CAPTION : PRESENTATION_CAPTION;
        auto found = findWindow(x, caption, 20s);
        ASSERT_TRUE(found.has_value())
            << "no \"" << caption << "\" window; " << describeNamedWindows(x) << "; "
            << readFile(directory + "/stderr.txt");
        window = *found;
    }

    void expectFocused() {
        EXPECT_TRUE(waitUntil([&] { return holdsFocus(x, window); }, 10s))
            << "the window never got the keyboard focus";
    }

    int exitCode() {
        auto code = waitForExit(program, 20s);
        return code ? *code : -1;
    }

    // Through XTEST to whatever has the focus, as typed on a keyboard.
    void type(const std::string& keys) { xdotool(display, {"key", keys}); }

    void cleanUp() {
        stopProcess(program);
        removeDirectory(directory);
    }

    Session* current = nullptr;
    Display* x = nullptr;
    std::string display;
    ChildProcess program;
    std::string directory;
    Window window = 0;
};

class X11Desktops : public DesktopCaseTest, public ::testing::TestWithParam<DesktopCase> {
  protected:
    void SetUp() override { startOn(GetParam()); }
    void TearDown() override { cleanUp(); }
};

TEST_P(X11Desktops, SetupDialogIsCentredOnTheOutputAndFocused) {
    launch("");
    ScreenRect outer;
    // Managers move a window once they have framed it: where it settles counts.
    const auto centredOffBy = [&] {
        outer = outerFrameRect(x, window);
        const ScreenRect screen = screenSize(x);
        return std::max(std::abs(outer.x + outer.width / 2 - screen.width / 2),
                        std::abs(outer.y + outer.height / 2 - screen.height / 2));
    };
    // The program centres by a frame of its own reckoning; each manager's
    // frame is a few pixels wider or taller.
    EXPECT_TRUE(waitUntil([&] { return centredOffBy() <= 16; }, 5s))
        << "outer frame " << text(outer) << " on " << text(screenSize(x));
    std::cout << "[ measured ] " << current->desktop.managerName << ": setup dialog client "
              << text(windowRectOnScreen(x, window)) << ", outer frame " << text(outer) << "\n";
    expectFocused();
}

TEST_P(X11Desktops, WindowedFrameLandsWhereTheProgramAskedForIt) {
    launch("windowed");
    const ScreenRect screen = screenSize(x);
    const ScreenRect inner = windowRectOnScreen(x, window);
    EXPECT_EQ(inner.width, 800);
    EXPECT_EQ(inner.height, 600);
    ScreenRect outer;
    EXPECT_TRUE(waitUntil(
        [&] {
            outer = outerFrameRect(x, window);
            return outer.x == (screen.width - 800) / 2 && outer.y == (screen.height - 600) / 2;
        },
        5s))
        << "outer frame " << text(outer);
    EXPECT_GT(outer.height, inner.height) << "no title bar";
    const std::vector<long> extents = frameExtents(x, window);
    const std::vector<long> requested = requestedFrameExtents(x);
    RecordProperty("frame_extents", text(extents));
    RecordProperty("requested_frame_extents", text(requested));
    RecordProperty("outer_frame", text(outer));
    std::cout << "[ measured ] " << current->desktop.managerName << ": _NET_FRAME_EXTENTS "
              << text(extents) << "; answer to _NET_REQUEST_FRAME_EXTENTS " << text(requested)
              << "; client " << text(inner) << ", outer frame " << text(outer) << "\n";
    expectFocused();
    type("Escape");
    EXPECT_EQ(exitCode(), 0);
}

// Where the bare desktop has a keep-awake service, the presentation holds it
// while it runs and lets go when it ends.
TEST_P(X11Desktops, SessionStaysAwakeWhileThePresentationRuns) {
    if (!GetParam().keepAwake)
        GTEST_SKIP() << (sessionBusNameOwned(current->desktop, "org.freedesktop.ScreenSaver")
                             ? "org.freedesktop.ScreenSaver has an owner here, but one that "
                               "cannot be asked what it holds"
                             : "nothing owns org.freedesktop.ScreenSaver in a bare run");
    const auto inhibited = [&] {
        // 8: idle, what a screen saver would wait for.
        return callSessionBus(current->desktop, "org.gnome.SessionManager",
                              "/org/gnome/SessionManager", "org.gnome.SessionManager.IsInhibited",
                              {"8"});
    };
    ASSERT_EQ(inhibited(), "(false,)");
    for (const char* mode : {"windowed", "fullscreen"}) {
        SCOPED_TRACE(mode);
        launch(mode);
        EXPECT_TRUE(waitUntil([&] { return inhibited() == "(true,)"; }, 10s)) << inhibited();
        expectFocused();
        type("Escape");
        EXPECT_EQ(exitCode(), 0);
        EXPECT_TRUE(waitUntil([&] { return inhibited() == "(false,)"; }, 10s)) << inhibited();
        cleanUp();
    }
}

INSTANTIATE_TEST_SUITE_P(Desktops, X11Desktops, ::testing::Values(gnome, kde, xfce, i3),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

enum class How { Escape, AltF4, CloseBox, Sigkill };

struct EndingCase {
    const char* name;
    const char* mode;
    How how;
};

void PrintTo(const EndingCase& ending, std::ostream* out) {
    *out << ending.name;
}

class Endings : public DesktopCaseTest,
                public ::testing::TestWithParam<std::tuple<DesktopCase, EndingCase>> {
  protected:
    void SetUp() override { startOn(std::get<0>(GetParam())); }
    void TearDown() override { cleanUp(); }

    // Fullscreen: the real switch to 800 x 600, the window over all of it, on
    // top, and nothing of the desktop left showing.
    void expectCoveringTheOutput() {
        EXPECT_TRUE(waitUntil(
            [&] { return screenSize(x).width == 800 && screenSize(x).height == 600; }, 10s))
            << "the display did not switch to 800 x 600: " << text(screenSize(x));
        ScreenRect inner;
        EXPECT_TRUE(waitUntil(
            [&] {
                inner = windowRectOnScreen(x, window);
                return inner.x == 0 && inner.y == 0 && inner.width == 800 && inner.height == 600;
            },
            10s))
            << "the window is at " << text(inner);
        EXPECT_TRUE(
            contains(atomListProperty(x, window, "_NET_WM_STATE"), "_NET_WM_STATE_FULLSCREEN"));
        SlideCoverage seen;
        EXPECT_TRUE(waitUntil(
            [&] {
                seen = coverageOfScreen(x);
                return seen.cornersAndEdges && seen.share > 0.99;
            },
            15s))
            << "slides cover " << seen.share * 100 << " % of the screen"
            << (seen.cornersAndEdges ? "" : ", the desktop shows at its border");
        EXPECT_TRUE(pointerInvisibleAt(x, display, 400, 300)) << "the pointer shows";
    }

    // Clicks once the frame is painted and the box found twice in the same place.
    bool clickTheCloseBox() {
        int boxX = 0, boxY = 0, lastX = -1, lastY = -1;
        const bool found = waitUntil(
            [&] {
                const bool seen =
                    findCloseBox(x, window, &boxX, &boxY) && boxX == lastX && boxY == lastY;
                lastX = boxX;
                lastY = boxY;
                return seen;
            },
            5s);
        if (!found)
            return false;
        clicked = "clicked at " + std::to_string(boxX) + "," + std::to_string(boxY);
        clickAt(display, boxX, boxY);
        return true;
    }

    std::string clicked;
};

TEST_P(Endings, EndAsAskedAndTheOutputsComeBackAsTheyWere) {
    const DesktopCase& desktop = std::get<0>(GetParam());
    const EndingCase& ending = std::get<1>(GetParam());
    if (ending.how == How::CloseBox && !desktop.closeBox)
        GTEST_SKIP() << desktop.name << " draws no close box";
    const bool fullscreen = std::string(ending.mode) == "fullscreen";
    launch(ending.mode);
    if (fullscreen)
        expectCoveringTheOutput();
    expectFocused();
    switch (ending.how) {
    case How::Escape:
        type("Escape");
        break;
    case How::AltF4:
        type("alt+F4");
        break;
    case How::CloseBox:
        ASSERT_TRUE(clickTheCloseBox())
            << "no close box on the title bar; frame extents " << text(frameExtents(x, window))
            << ", outer frame " << text(outerFrameRect(x, window));
        break;
    case How::Sigkill:
        killProcess(program, SIGKILL);
        break;
    }
    EXPECT_EQ(exitCode(), ending.how == How::Sigkill ? 128 + SIGKILL : 0)
        << clicked << readFile(directory + "/stderr.txt");
    EXPECT_TRUE(waitUntil(
        [&] { return display_probe::readDisplayState(display).layout == current->layout; }, 15s))
        << display_probe::readDisplayState(display).layout << " instead of " << current->layout;
    EXPECT_TRUE(x11DesktopRunning(current->desktop)) << "the desktop ended with the program";
}

INSTANTIATE_TEST_SUITE_P(
    Desktops, Endings,
    ::testing::Combine(::testing::Values(gnome, kde, xfce, i3),
                       ::testing::Values(EndingCase{"windowedEscape", "windowed", How::Escape},
                                         EndingCase{"windowedAltF4", "windowed", How::AltF4},
                                         EndingCase{"windowedCloseBox", "windowed", How::CloseBox},
                                         EndingCase{"fullscreenEscape", "fullscreen", How::Escape},
                                         EndingCase{"fullscreenAltF4", "fullscreen", How::AltF4},
                                         EndingCase{"fullscreenSigkill", "fullscreen",
                                                    How::Sigkill})),
    [](const auto& testCase) {
        return std::string(std::get<0>(testCase.param).name) + "_" +
               std::get<1>(testCase.param).name;
    });

} // namespace
