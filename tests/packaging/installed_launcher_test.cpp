// The installed `intro` started in a folder of the user's, as a user runs it:
// it shows the user's own pictures when the folder holds them, and the samples
// otherwise or when asked for them. The presentation's top-left corner shows
// the first picture's, since the rose opens from the middle.
#include <gtest/gtest.h>

#include "child_process.h"
#include "intro_session.h"
#include "scene/slide_image_files.h"
#include "slide_files.h"
#include "x11_probe.h"
#include "x_server.h"

#include <limits.h>
#include <stdlib.h>
#include <unistd.h>

#include <chrono>
#include <cstdint>
#include <ostream>
#include <string>
#include <vector>

namespace {

using namespace testing_support;
using namespace std::chrono_literals;
using setup_test::ControlRect;

// The top-left pixel of a bottom-up 24-bit BMP, as the sample pictures are.
Rgb topLeftOfBmp(const std::string& path) {
    const std::string bytes = readFile(path);
    auto number = [&](size_t at, int size) {
        uint32_t value = 0;
        for (int i = size - 1; i >= 0; --i)
            value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
        return value;
    };
    if (bytes.size() < 54 || number(28, 2) != 24) {
        ADD_FAILURE() << path << " is not a 24-bit BMP";
        return {};
    }
    const uint32_t width = number(18, 4), height = number(22, 4);
    const size_t rowBytes = (width * 3 + 3) / 4 * 4;
    const size_t at = number(10, 4) + (height - 1) * rowBytes;
    return {static_cast<uint8_t>(bytes[at + 2]), static_cast<uint8_t>(bytes[at + 1]),
            static_cast<uint8_t>(bytes[at])};
}

std::string realPath(const std::string& path) {
    char resolved[PATH_MAX];
    return realpath(path.c_str(), resolved) ? resolved : path;
}

std::string workingDirectoryOf(pid_t pid) {
    return realPath("/proc/" + std::to_string(pid) + "/cwd");
}

// The build installed under a prefix of its own, once for the whole run, and
// removed after it.
class InstalledBuild : public ::testing::Environment {
  public:
    void SetUp() override {
        folder = realPath(makeTemporaryDirectory());
        std::string output;
        const int code =
            runCommand({CMAKE_PATH, "--install", BUILD_DIR, "--prefix", folder}, 120s, &output);
        ASSERT_EQ(code, 0) << output;
    }
    void TearDown() override { runCommand({"rm", "-rf", folder}, 60s); }
    std::string folder;
};
InstalledBuild* const installedBuild =
    static_cast<InstalledBuild*>(::testing::AddGlobalTestEnvironment(new InstalledBuild));

// The user's own first picture: a flat colour far from the samples'.
constexpr Colour24 ownColours[5] = {
    {40, 200, 90}, {200, 60, 60}, {60, 60, 200}, {200, 200, 60}, {60, 200, 200}};

struct LauncherCase {
    const char* name;
    bool ownPictures; // the folder holds the five, else nothing
    std::vector<std::string> arguments;
    bool showsOwn; // else the samples
    std::vector<std::string> environment = {};
};

void PrintTo(const LauncherCase& c, std::ostream* out) {
    *out << c.name;
}

class InstalledLauncher : public ::testing::TestWithParam<LauncherCase> {
  protected:
    void TearDown() override {
        stopProcess(program);
        if (x)
            XCloseDisplay(x);
        stopXServer(server);
        if (!folder.empty())
            runCommand({"rm", "-rf", folder}, 20s);
    }
    void clickControl(Window dialog, const ControlRect& control) {
        const ScreenRect client = windowRectOnScreen(x, dialog);
        clickAt(server.display, client.x + control.x + 6,
                client.y + control.y + control.height / 2);
    }
    XServer server;
    Display* x = nullptr;
    ChildProcess program;
    std::string folder;
};

TEST_P(InstalledLauncher, ShowsTheExpectedPictures) {
    const LauncherCase& c = GetParam();
    const std::string& prefix = installedBuild->folder;
    const std::string samples = prefix + "/share/intro";
    folder = realPath(makeTemporaryDirectory());
    if (c.ownPictures)
        writeFlatSlides(folder, ownColours, nullptr, 160, 120);
    const std::string expectedFolder = c.showsOwn ? folder : samples;
    const Rgb expectedCorner = c.showsOwn
                                   ? Rgb{ownColours[0].r, ownColours[0].g, ownColours[0].b}
                                   : topLeftOfBmp(samples + "/" + std::string(slideImageFiles[0]));

    server = startXvfb(1024, 768);
    ASSERT_FALSE(server.display.empty());
    x = openDisplay(server.display);
    ASSERT_NE(x, nullptr);
    SpawnOptions options;
    options.workingDirectory = folder;
    options.environment = {"DISPLAY=" + server.display};
    options.environment.insert(options.environment.end(), c.environment.begin(),
                               c.environment.end());
    options.stderrPath = folder + "/stderr.txt";
    std::vector<std::string> argv = {prefix + "/bin/intro"};
    argv.insert(argv.end(), c.arguments.begin(), c.arguments.end());
    program = spawnProcess(argv, options);

    auto dialog = findWindow(x, setup_test::dialogTitle, 30s);
    ASSERT_TRUE(dialog.has_value()) << describeNamedWindows(x) << readFile(options.stderrPath);
    // The launcher has handed over to the program by now, in the folder it chose.
    EXPECT_EQ(workingDirectoryOf(program.pid), expectedFolder);
    clickControl(*dialog, setup_test::windowedRadio);
    clickControl(*dialog, setup_test::runButton);
    auto presentation = findWindow(x, setup_test::presentationTitle, 30s);
    ASSERT_TRUE(presentation.has_value())
        << describeNamedWindows(x) << readFile(options.stderrPath);
    Rgb seen;
    const bool shown = waitUntil(
        [&] {
            const ScreenRect client = windowRectOnScreen(x, *presentation);
            seen = pixelOnScreen(x, client.x + 3, client.y + 3);
            return colourNear(seen, expectedCorner, 12);
        },
        10s);
    EXPECT_TRUE(shown) << "the corner shows " << int(seen.r) << ", " << int(seen.g) << ", "
                       << int(seen.b) << ", not " << int(expectedCorner.r) << ", "
                       << int(expectedCorner.g) << ", " << int(expectedCorner.b);
    // The launcher says nothing of its own on the way (a shell that cannot find
    // a command would).
    EXPECT_EQ(readFile(options.stderrPath).find("not found"), std::string::npos)
        << readFile(options.stderrPath);
}

INSTANTIATE_TEST_SUITE_P(
    Folders, InstalledLauncher,
    ::testing::Values(LauncherCase{"OwnPictures", true, {}, true},
                      LauncherCase{"NoPictures", false, {}, false},
                      LauncherCase{"SamplesAskedFor", true, {"--samples"}, false},
                      // A desktop's or a service's bare environment.
                      LauncherCase{"EmptyPathNoPictures", false, {}, false, {"PATH="}},
                      LauncherCase{
                          "EmptyPathSamplesAskedFor", true, {"--samples"}, false, {"PATH="}}),
    [](const ::testing::TestParamInfo<LauncherCase>& param) { return param.param.name; });

} // namespace
