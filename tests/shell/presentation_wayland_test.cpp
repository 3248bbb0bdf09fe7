// The fullscreen presentation in a Wayland session: headless weston, and sway,
// running X clients through Xwayland, judged by the compositor's own screenshot.
#include <gtest/gtest.h>

#include "slide_coverage.h"
#include "slide_files.h"
#include "child_process.h"
#include "display_probe.h"
#include "png_reference.h"
#include "resources/window_names.h"
#include "x11_probe.h"
#include "x_server.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <ostream>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

const Colour24 slideColours[5] = {
    {200, 40, 40}, {40, 200, 40}, {40, 40, 200}, {200, 200, 40}, {200, 40, 200}};

struct Compositor {
    const char* name;
    XServer (*start)(std::string* whyNot);
};

void PrintTo(const Compositor& compositor, std::ostream* out) {
    *out << compositor.name;
}

class WaylandPresentation : public ::testing::TestWithParam<Compositor> {
  protected:
    void SetUp() override {
        std::string why;
        compositor = GetParam().start(&why);
        ASSERT_FALSE(compositor.display.empty()) << why;
        // The first X client starts Xwayland.
        waitUntil([&] { return (x = openDisplay(compositor.display)) != nullptr; }, 20s);
        ASSERT_NE(x, nullptr) << "Xwayland did not start";
        // Output names and sizes differ between Xwayland and compositor
        // versions: what this one shows before the program runs is the
        // layout it must show again afterwards.
        native = display_probe::readDisplayState(compositor.display);
        ASSERT_TRUE(native.read && native.crtcWidth > 0 && native.crtcHeight > 0)
            << "no lit output: " << native.layout;
        ASSERT_EQ(std::count(native.layout.begin(), native.layout.end(), ','), 1)
            << "one output expected: " << native.layout;
        shotPath = makeTemporaryDirectory() + "/shot.png";
    }
    void TearDown() override {
        stopProcess(program);
        if (x)
            XCloseDisplay(x);
        stopXServer(compositor);
    }

    // Flat slides unless the test writes its own pictures into `directory` first.
    void startFullscreen(bool flatSlides = true) {
        if (directory.empty())
            directory = makeTemporaryDirectory();
        if (flatSlides)
            writeFlatSlides(directory, slideColours);
        SpawnOptions options;
        options.workingDirectory = directory;
        options.environment = {"DISPLAY=" + compositor.display, "RUNNER_MODE=fullscreen"};
        options.stderrPath = directory + "/stderr.txt";
        program = spawnProcess({RUNNER_PATH}, options);
        auto found = findWindow(x, PRESENTATION_CAPTION, 20s);
        ASSERT_TRUE(found.has_value()) << "no presentation window";
        window = *found;
    }

    SlideCoverage coverage() {
        SlideCoverage seen;
        std::string why;
        RgbaImage shot;
        if (!compositorScreenshot(compositor, shotPath, &why) || !readPng(shotPath, &shot, &why)) {
            ADD_FAILURE() << why;
            return seen;
        }
        return slideCoverage(
            static_cast<int>(shot.width), static_cast<int>(shot.height),
            [&](int px, int py) {
                const uint8_t* p = &shot.rgba[(static_cast<size_t>(py) * shot.width + px) * 4];
                return Rgb{p[0], p[1], p[2]};
            },
            slideColours);
    }

    // Headless weston has no seat and takes the focus back: focus and key go in
    // one xdotool run, again until the program has ended.
    int pressEscapeUntilItEnds() {
        std::optional<int> code;
        waitUntil(
            [&] {
                xdotool(compositor.display,
                        {"windowfocus", std::to_string(window), "key", "Escape"});
                code = waitForExit(program, 300ms);
                return code.has_value();
            },
            20s);
        return code ? *code : -1;
    }

    XServer compositor;
    display_probe::DisplayState native;
    Display* x = nullptr;
    ChildProcess program;
    std::string directory;
    std::string shotPath;
    Window window = 0;
};

TEST_P(WaylandPresentation, SlidesCoverTheWholeOutputUntilEscape) {
    startFullscreen();
    SlideCoverage seen;
    // The first frames take a moment to reach the compositor.
    waitUntil(
        [&] {
            seen = coverage();
            return seen.cornersAndEdges && seen.share > 0.99;
        },
        15s);
    EXPECT_EQ(seen.width, native.crtcWidth);
    EXPECT_EQ(seen.height, native.crtcHeight);
    EXPECT_TRUE(seen.cornersAndEdges) << "the desktop shows at the output's border";
    EXPECT_GT(seen.share, 0.99);
    EXPECT_EQ(pressEscapeUntilItEnds(), 0) << readFile(directory + "/stderr.txt");
    EXPECT_EQ(display_probe::readDisplayState(compositor.display).layout, native.layout);
    SlideCoverage after;
    EXPECT_TRUE(waitUntil(
        [&] {
            after = coverage();
            return after.share < 0.01;
        },
        10s))
        << "the desktop did not come back: " << after;
}

// Five copies of one picture, its quarters in four colours: whatever the rose
// opens onto, the output shows that picture, stretched over all of it,
// upright and unmirrored.
TEST_P(WaylandPresentation, ThePictureIsStretchedUprightOverTheOutput) {
    directory = makeTemporaryDirectory();
    const Colour24 topLeft = slideColours[0], topRight = slideColours[1],
                   bottomLeft = slideColours[2], bottomRight = slideColours[3];
    for (const char* name : slideImageFiles)
        ASSERT_TRUE(writeBmp24(directory + "/" + name, 64, 48, [&](int px, int py) {
            return py < 24 ? (px < 32 ? topLeft : topRight) : (px < 32 ? bottomLeft : bottomRight);
        }));
    startFullscreen(false);
    const struct {
        const char* where;
        double x, y;
        Colour24 colour;
    } quarters[] = {
        {"top left", 0.25, 0.25, topLeft},
        {"top right", 0.75, 0.25, topRight},
        {"bottom left", 0.25, 0.75, bottomLeft},
        {"bottom right", 0.75, 0.75, bottomRight},
        // The picture reaches out to the output's corners (at the very
        // corner the slide's own filtering mixes its opposite edges in).
        {"near the top-left corner", 0.05, 0.05, topLeft},
        {"near the bottom-right corner", 0.95, 0.95, bottomRight},
    };
    std::string mismatch = "no screenshot";
    // The first frames take a moment to reach the compositor.
    EXPECT_TRUE(waitUntil(
        [&] {
            RgbaImage shot;
            if (!compositorScreenshot(compositor, shotPath, &mismatch) ||
                !readPng(shotPath, &shot, &mismatch))
                return false;
            mismatch.clear();
            for (const auto& q : quarters) {
                const size_t px = static_cast<size_t>(q.x * shot.width);
                const size_t py = static_cast<size_t>(q.y * shot.height);
                const uint8_t* p = &shot.rgba[(py * shot.width + px) * 4];
                if (!colourNear(Rgb{p[0], p[1], p[2]}, rgbOf(q.colour), 24))
                    mismatch += std::string(q.where) + " is " + std::to_string(p[0]) + "," +
                                std::to_string(p[1]) + "," + std::to_string(p[2]) + "; ";
            }
            return mismatch.empty();
        },
        15s))
        << mismatch;
    EXPECT_EQ(pressEscapeUntilItEnds(), 0) << readFile(directory + "/stderr.txt");
}

TEST_P(WaylandPresentation, SigkillLeavesTheOutputAsItWas) {
    startFullscreen();
    ASSERT_TRUE(waitUntil([&] { return coverage().share > 0.99; }, 15s));
    killProcess(program, SIGKILL);
    waitForExit(program, 20s);
    EXPECT_EQ(display_probe::readDisplayState(compositor.display).layout, native.layout);
    EXPECT_TRUE(waitUntil([&] { return coverage().share < 0.01; }, 10s));
    // Xwayland lives on for the next client.
    Display* next = openDisplay(compositor.display);
    EXPECT_NE(next, nullptr);
    if (next)
        XCloseDisplay(next);
}

INSTANTIATE_TEST_SUITE_P(Compositors, WaylandPresentation,
                         ::testing::Values(Compositor{"weston", startWestonXwayland},
                                           Compositor{"sway", startSwayXwayland}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
