// The presentation under the limits a harsh environment sets: too few
// processes for its user, too little address space. Either it says why in a
// line on stderr and ends, or it runs and Escape ends it; it never hangs nor
// dies of a signal, and the display mode is back when it has ended.
#include <gtest/gtest.h>

#include "child_process.h"
#include "display_probe.h"
#include "process/resource_limits.h"
#include "resources/window_names.h"
#include "slide_files.h"
#include "unprivileged_user.h"
#include "x11_probe.h"
#include "x_server.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <functional>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

const std::chrono::milliseconds bound = 30s;
constexpr char boxTitle[] = "OpenGL init. error !";

// The slides, readable by any user.
std::string slidesFor(const bool present[slideCount]) {
    const std::string directory = makeTemporaryDirectory("limits");
    if (!writeFlatSlides(directory, distinctSlideColours, present))
        return {};
    chmod(directory.c_str(), 0755);
    for (int i = 0; i < slideCount; ++i)
        chmod((directory + "/" + slideImageFiles[i]).c_str(), 0644);
    return reachableByAnyUser(directory) ? directory : std::string();
}

struct LimitedRun {
    ChildProcess program;
    std::string stderrPath;
    std::string errors() const { return readFile(stderrPath); }
};

// Ends the run as a user would: the box answered where a picture is missing,
// then Escape in the presentation. `sample` is called all along, until the
// end. The exit code, or nullopt when the program did not end in time.
std::optional<int> endAsAUserWould(Display* x, const std::string& display, LimitedRun& run,
                                   bool boxExpected, const std::function<void()>& sample) {
    const auto ended = [&] { return !isRunning(run.program); };
    bool going = true;
    if (boxExpected) {
        std::optional<Window> box;
        going = waitUntil(
                    [&] {
                        sample();
                        box = findWindow(x, boxTitle, 0ms);
                        return ended() || box.has_value();
                    },
                    bound) &&
                box.has_value();
        if (going)
            pressKey(display, *box, "Return");
    }
    std::optional<Window> shown;
    if (going &&
        waitUntil(
            [&] {
                sample();
                shown = findWindow(x, PRESENTATION_CAPTION, 0ms);
                return ended() || shown.has_value();
            },
            bound) &&
        shown) {
        // Frames for a while first: a renderer that waits for a thread never
        // made hangs at the first.
        const auto until = std::chrono::steady_clock::now() + 500ms;
        waitUntil(
            [&] {
                sample();
                return ended() || std::chrono::steady_clock::now() >= until;
            },
            1s);
        pressKey(display, *shown, "Escape");
    }
    waitUntil(
        [&] {
            sample();
            return ended();
        },
        bound);
    return waitForExit(run.program, 0ms);
}

// A test's own X server and the presentation started on it.
class LimitedPresentation {
  protected:
    void stop() {
        stopProcess(run.program);
        if (x)
            XCloseDisplay(x);
        x = nullptr;
        if (!server.display.empty())
            stopXServer(server);
    }
    bool dummyXorg(std::string* whyNot) {
        server = startDummyXorg(whyNot);
        x = server.display.empty() ? nullptr : openDisplay(server.display);
        return x != nullptr;
    }
    bool xvfb() {
        server = startXvfb(1024, 768);
        x = server.display.empty() ? nullptr : openDisplay(server.display);
        return x != nullptr;
    }
    // The presentation in `mode`, from slides with those `present`, through `wrapper`.
    void start(const std::vector<std::string>& wrapper, const char* mode,
               const bool present[slideCount], SpawnOptions options,
               const std::string& runner = RUNNER_PATH) {
        const std::string directory = slidesFor(present);
        ASSERT_FALSE(directory.empty()) << "no slides that any user can read";
        options.workingDirectory = directory;
        options.environment.push_back("DISPLAY=" + server.display);
        options.environment.push_back(std::string("RUNNER_MODE=") + mode);
        run.stderrPath = directory + "/stderr";
        options.stderrPath = run.stderrPath;
        std::vector<std::string> argv = wrapper;
        argv.push_back(runner);
        run.program = spawnProcess(argv, options);
    }
    bool showsTheDesktopsMode() const {
        return display_probe::showsMode(display_probe::readDisplayState(server.display), 1024, 768);
    }
    XServer server;
    Display* x = nullptr;
    LimitedRun run;
};

struct ProcessCase {
    int processes;
    const char* mode;
};

std::ostream& operator<<(std::ostream& out, const ProcessCase& c) {
    return out << c.processes << " processes, " << c.mode;
}

class ProcessLimit : public LimitedPresentation, public testing::TestWithParam<ProcessCase> {
  protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root: a dummy Xorg, and a user of the test's own";
        std::string whyNot;
        if (!dummyXorg(&whyNot))
            GTEST_SKIP() << whyNot;
    }
    void TearDown() override { stop(); }
};

// 1: not even the display-mode guard can start. 2 to 10: the guard starts,
// and fewer threads than the renderer asks for by default on most machines.
TEST_P(ProcessLimit, EndsWithEscapeAndTheModeComesBack) {
    const ProcessCase c = GetParam();
    const std::string user = std::to_string(unusedUser());
    SpawnOptions options;
#if defined(__SANITIZE_ADDRESS__)
    // The leak check at exit runs on a task of its own, which the limit may not leave.
    options.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    start({"setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups", "prlimit",
           "--nproc=" + std::to_string(c.processes)},
          c.mode, nullptr, options, runnableByAnyUser(RUNNER_PATH));
    const std::optional<int> code = endAsAUserWould(x, server.display, run, false, [] {});
    ASSERT_TRUE(code.has_value()) << "still running after Escape; stderr: " << run.errors();
    EXPECT_EQ(*code, 0) << run.errors();
    EXPECT_TRUE(showsTheDesktopsMode());
    if (c.processes == 1 && std::string(c.mode) == "fullscreen") {
        EXPECT_NE(run.errors().find("intro: cannot start the display mode guard"),
                  std::string::npos)
            << run.errors();
    }
}

INSTANTIATE_TEST_SUITE_P(Processes, ProcessLimit,
                         testing::Values(ProcessCase{1, "fullscreen"}, ProcessCase{2, "fullscreen"},
                                         ProcessCase{3, "fullscreen"}, ProcessCase{5, "fullscreen"},
                                         ProcessCase{10, "fullscreen"},
                                         ProcessCase{3, "windowed"}));

struct AddressSpaceCase {
    int megabytes;
    bool pictureMissing;
};

std::ostream& operator<<(std::ostream& out, const AddressSpaceCase& c) {
    return out << c.megabytes << " MB" << (c.pictureMissing ? ", a picture missing" : "");
}

SpawnOptions limitedTo(const AddressSpaceCase& c) {
    SpawnOptions options;
    options.addressSpaceLimit = static_cast<unsigned long long>(c.megabytes) << 20;
    return options;
}

const char rendererDoesNotFit[] = "intro: the address-space limit leaves too little for the "
                                  "OpenGL renderer";

class AddressSpaceLimit : public LimitedPresentation,
                          public testing::TestWithParam<AddressSpaceCase> {
  protected:
    void TearDown() override { stop(); }
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit "
                        "leaves";
#endif
    }
    const bool* present() const {
        static const bool third[slideCount] = {true, true, false, true, true};
        return GetParam().pictureMissing ? third : nullptr;
    }
};

// How a limited run may end: by Escape (0); with a line of the layer's; by a
// signal only where the layer said the renderer does not fit (Mesa's own
// allocation failing as it makes its context, which the layer cannot mend).
void expectAnEndTheLayerSaid(int code, const std::string& errors) {
    if (code >= 128) {
        EXPECT_NE(errors.find(rendererDoesNotFit), std::string::npos)
            << "ended by signal " << code - 128 << "; stderr: " << errors;
    } else if (code != 0) {
        EXPECT_NE(errors.find("intro: "), std::string::npos)
            << "ended with " << code << " and no line of the layer's: " << errors;
    }
}

// Too little for the renderer: one line of the layer's. Enough: the box
// answered where a picture is missing, then Escape.
TEST_P(AddressSpaceLimit, WindowedEndsWithEscapeOrAfterALine) {
    ASSERT_TRUE(xvfb());
    const AddressSpaceCase c = GetParam();
    start({}, "windowed", present(), limitedTo(c));
    const std::optional<int> code =
        endAsAUserWould(x, server.display, run, c.pictureMissing, [] {});
    ASSERT_TRUE(code.has_value()) << "still running after Escape; stderr: " << run.errors();
    expectAnEndTheLayerSaid(*code, run.errors());
}

// Fullscreen: a run that cannot draw never switches the display; one that
// can runs switched and gives the mode back.
TEST_P(AddressSpaceLimit, FullscreenSwitchesOnlyWhereItCanDraw) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root: an Xorg server with the dummy driver";
    std::string whyNot;
    if (!dummyXorg(&whyNot))
        GTEST_SKIP() << whyNot;
    const AddressSpaceCase c = GetParam();
    start({}, "fullscreen", present(), limitedTo(c));
    bool switched = false;
    const std::optional<int> code = endAsAUserWould(x, server.display, run, c.pictureMissing, [&] {
        switched = switched || !showsTheDesktopsMode();
    });
    ASSERT_TRUE(code.has_value()) << "still running after Escape; stderr: " << run.errors();
    EXPECT_TRUE(showsTheDesktopsMode());
    if (*code != 0) {
        EXPECT_FALSE(switched) << "ended with " << *code
                               << " after switching; stderr: " << run.errors();
    }
    expectAnEndTheLayerSaid(*code, run.errors());
}

INSTANTIATE_TEST_SUITE_P(Limits, AddressSpaceLimit,
                         testing::Values(AddressSpaceCase{200, false}, AddressSpaceCase{200, true},
                                         AddressSpaceCase{255, true}, AddressSpaceCase{272, false},
                                         AddressSpaceCase{300, false}, AddressSpaceCase{300, true},
                                         AddressSpaceCase{500, false}, AddressSpaceCase{500, true},
                                         AddressSpaceCase{900, false},
                                         AddressSpaceCase{900, true}));

// The renderer gets two threads for each it is asked for; the layer's own
// come first, and it is never asked for more than it wanted.
TEST(RendererThreads, FitWhatIsLeftAfterTheLayersOwn) {
    struct Case {
        int room, reserved, wanted, expected;
    } cases[] = {
        {0, 3, 15, 0}, {2, 3, 15, 0},   {4, 3, 15, 0},    {5, 3, 15, 1},
        {9, 3, 15, 3}, {33, 3, 15, 15}, {100, 3, 15, 15}, {9, 3, 0, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(layer::rendererThreadsThatFit(c.room, c.reserved, c.wanted), c.expected)
            << c.room << " left, " << c.reserved << " kept, " << c.wanted << " wanted";
}

} // namespace
