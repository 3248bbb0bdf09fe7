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
#include "x11_probe.h"
#include "x_server.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>
#include <fstream>
#include <string>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

const std::chrono::milliseconds bound = 30s;
constexpr char boxTitle[] = "OpenGL init. error !";

// A user no process here runs as: the limit on processes counts every task of
// the real user, and root is not bound by it. Near the process id, so that
// tests run side by side get users of their own.
bool userRunsProcesses(uid_t user) {
    DIR* proc = opendir("/proc");
    if (!proc)
        return true;
    bool found = false;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        struct stat status;
        const std::string path = std::string("/proc/") + entry->d_name;
        if (stat(path.c_str(), &status) == 0 && status.st_uid == user)
            found = true;
    }
    closedir(proc);
    return found;
}

uid_t unusedUser() {
    uid_t user = 40000 + static_cast<uid_t>(getpid()) % 20000;
    while (userRunsProcesses(user))
        ++user;
    return user;
}

// The slides, readable by any user.
std::string slidesFor(const bool present[slideCount]) {
    const std::string directory = makeTemporaryDirectory("limits");
    if (!writeFlatSlides(directory, distinctSlideColours, present))
        return {};
    chmod(directory.c_str(), 0755);
    for (int i = 0; i < slideCount; ++i)
        chmod((directory + "/" + slideImageFiles[i]).c_str(), 0644);
    return directory;
}

struct LimitedRun {
    ChildProcess program;
    std::string stderrPath;
    std::string errors() const { return readFile(stderrPath); }
};

// Ends the run as a user would: the box answered where it shows, then Escape
// in the presentation. The exit code, or nullopt when it did not end in time.
std::optional<int> endAsAUserWould(Display* x, const std::string& display, LimitedRun& run) {
    std::optional<Window> shown;
    const bool seen = waitUntil(
        [&] {
            if (!isRunning(run.program))
                return true;
            if (auto box = findWindow(x, boxTitle, 0ms)) {
                pressKey(display, *box, "Return");
                return false;
            }
            shown = findWindow(x, PRESENTATION_CAPTION, 0ms);
            return shown.has_value();
        },
        bound);
    if (seen && shown) {
        // A few frames first: a renderer that waits for a thread never made
        // hangs at the first.
        struct timespec pause = {0, 500 * 1000 * 1000};
        nanosleep(&pause, nullptr);
        pressKey(display, *shown, "Escape");
    }
    return waitForExit(run.program, bound);
}

class ProcessLimit : public testing::TestWithParam<int> {
  protected:
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root: a dummy Xorg, and a user of the test's own";
        std::string whyNot;
        server = startDummyXorg(&whyNot);
        if (server.display.empty())
            GTEST_SKIP() << whyNot;
        x = openDisplay(server.display);
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override {
        stopProcess(run.program);
        if (x)
            XCloseDisplay(x);
        if (!server.display.empty())
            stopXServer(server);
    }
    XServer server;
    Display* x = nullptr;
    LimitedRun run;
};

// 1: not even the display-mode guard can start. 3 to 10: the guard starts,
// and fewer threads than the renderer asks for by default on most machines.
TEST_P(ProcessLimit, FullscreenEndsWithEscapeAndTheModeComesBack) {
    const int processes = GetParam();
    const std::string directory = slidesFor(nullptr);
    ASSERT_FALSE(directory.empty());
    const std::string user = std::to_string(unusedUser());
    SpawnOptions options;
    options.workingDirectory = directory;
    options.environment = {"DISPLAY=" + server.display, "RUNNER_MODE=fullscreen"};
#if defined(__SANITIZE_ADDRESS__)
    // The leak check at exit runs on a task of its own, which the limit may not leave.
    options.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    run.stderrPath = directory + "/stderr";
    options.stderrPath = run.stderrPath;
    run.program = spawnProcess({"setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups",
                                "prlimit", "--nproc=" + std::to_string(processes), RUNNER_PATH},
                               options);
    const std::optional<int> code = endAsAUserWould(x, server.display, run);
    ASSERT_TRUE(code.has_value()) << "still running after Escape; stderr: " << run.errors();
    EXPECT_EQ(*code, 0) << run.errors();
    EXPECT_TRUE(
        display_probe::showsMode(display_probe::readDisplayState(server.display), 1024, 768));
    if (processes == 1) {
        EXPECT_NE(run.errors().find("intro: cannot start the display mode guard"),
                  std::string::npos)
            << run.errors();
    }
}

INSTANTIATE_TEST_SUITE_P(Processes, ProcessLimit, testing::Values(1, 2, 3, 5, 10));

struct AddressSpaceCase {
    int megabytes;
    bool pictureMissing;
};

std::ostream& operator<<(std::ostream& out, const AddressSpaceCase& c) {
    return out << c.megabytes << " MB" << (c.pictureMissing ? ", a picture missing" : "");
}

class AddressSpaceLimit : public testing::TestWithParam<AddressSpaceCase> {
  protected:
    void SetUp() override {
#if defined(__SANITIZE_ADDRESS__)
        GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit "
                        "leaves";
#endif
        server = startXvfb(1024, 768);
        ASSERT_FALSE(server.display.empty());
        x = openDisplay(server.display);
        ASSERT_NE(x, nullptr);
    }
    void TearDown() override {
        stopProcess(run.program);
        if (x)
            XCloseDisplay(x);
        if (!server.display.empty())
            stopXServer(server);
    }
    XServer server;
    Display* x = nullptr;
    LimitedRun run;
};

// Too little for the renderer: one line of the layer's, and an end without a
// signal. Enough: the box answered where a picture is missing, then Escape.
TEST_P(AddressSpaceLimit, EndsWithALineOrWithEscapeNeverBySignal) {
    const AddressSpaceCase c = GetParam();
    const bool present[slideCount] = {true, true, !c.pictureMissing, true, true};
    const std::string directory = slidesFor(present);
    ASSERT_FALSE(directory.empty());
    SpawnOptions options;
    options.workingDirectory = directory;
    options.environment = {"DISPLAY=" + server.display, "RUNNER_MODE=windowed"};
    options.addressSpaceLimit = static_cast<unsigned long long>(c.megabytes) << 20;
    run.stderrPath = directory + "/stderr";
    options.stderrPath = run.stderrPath;
    run.program = spawnProcess({RUNNER_PATH}, options);
    const std::optional<int> code = endAsAUserWould(x, server.display, run);
    ASSERT_TRUE(code.has_value()) << "still running after Escape; stderr: " << run.errors();
    EXPECT_LT(*code, 128) << "ended by signal " << *code - 128 << "; stderr: " << run.errors();
    if (*code != 0) {
        EXPECT_NE(run.errors().find("intro: "), std::string::npos)
            << "ended with " << *code << " and no line of the layer's: " << run.errors();
    }
}

INSTANTIATE_TEST_SUITE_P(Limits, AddressSpaceLimit,
                         testing::Values(AddressSpaceCase{200, false}, AddressSpaceCase{200, true},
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
