// A picture missing from the working directory: the box says so once, and
// after it the presentation runs with what loaded, the rest drawn white.
#include <gtest/gtest.h>

#include "bmp_writer.h"
#include "scene/slide_image_files.h"
#include "slide_files.h"
#include "child_process.h"
#include "resources/window_names.h"
#include "x11_probe.h"
#include "x_server.h"

#include <cstdlib>

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

const Colour24 colours[5] = {
    {220, 30, 30}, {30, 220, 30}, {30, 30, 220}, {220, 220, 30}, {30, 220, 220}};
const Rgb white = {255, 255, 255};
constexpr char boxTitle[] = "OpenGL init. error !";

class MissingPicture : public ::testing::Test {
  protected:
    void start(const bool present[5], const char* mode, bool windowManager) {
        prepare(present, windowManager);
        launch(mode, SpawnOptions());
    }
    void prepare(const bool present[5], bool windowManager) {
        server = startXvfb(1024, 768);
        ASSERT_FALSE(server.display.empty());
        x = openDisplay(server.display);
        if (windowManager)
            wm = startOpenbox(server.display);
        directory = makeTemporaryDirectory();
        writeFlatSlides(directory, colours, present);
    }
    void launch(const char* mode, SpawnOptions options) {
        options.workingDirectory = directory;
        options.environment.push_back("DISPLAY=" + server.display);
        options.environment.push_back(std::string("RUNNER_MODE=") + mode);
        program = spawnProcess({RUNNER_PATH}, options);
    }
    // Answers the box with Return; it must appear once, above everything.
    void answerTheBox() {
        auto box = findWindow(x, boxTitle, 20s);
        ASSERT_TRUE(box.has_value()) << "no message box";
        // On screen and not hidden by the presentation: its grey face shows.
        const ScreenRect r = windowRectOnScreen(x, *box);
        Image seen = grabScreen(x, r);
        int grey = 0;
        for (const Rgb& p : seen.pixels)
            grey += colourNear(p, {0xC0, 0xC0, 0xC0}, 2);
        EXPECT_GT(grey, r.width * r.height / 3) << "the box is covered";
        pressKey(server.display, *box, "Return");
        ASSERT_TRUE(waitUntil([&] { return !windowExists(x, boxTitle); }, 10s));
        EXPECT_FALSE(findWindow(x, boxTitle, 1500ms).has_value()) << "a second box";
    }
    Rgb at(int px, int py) { return pixelOnScreen(x, client.x + px, client.y + py); }
    void findPresentation() {
        auto window = findWindow(x, PRESENTATION_CAPTION, 20s);
        ASSERT_TRUE(window.has_value());
        presentation = *window;
        client = windowRectOnScreen(x, presentation);
    }
    void TearDown() override {
        if (presentation)
            pressKey(server.display, presentation, "Escape");
        if (program.pid > 0) {
            auto code = waitForExit(program, 20s);
            EXPECT_TRUE(code.has_value() && *code == 0);
        }
        stopProcess(program);
        stopProcess(wm);
        if (x)
            XCloseDisplay(x);
        stopXServer(server);
    }
    XServer server;
    Display* x = nullptr;
    ChildProcess wm, program;
    std::string directory;
    Window presentation = 0;
    ScreenRect client;
};

TEST_F(MissingPicture, ThirdMissingShowsTheBoxOnceThenTheFirstTwoAndWhite) {
    const bool present[5] = {true, true, false, true, true};
    start(present, "fullscreen", true);
    answerTheBox();
    findPresentation();
    // Slide 0 at the corners, slide 1 opening in the middle.
    ASSERT_TRUE(waitUntil([&] { return colourNear(at(400, 300), {30, 220, 30}, 12); }, 10s));
    EXPECT_TRUE(colourNear(at(3, 3), {220, 30, 30}, 12));
    // Slide 1 on top of slide 2, which did not load: white opens in the middle.
    const auto whiteInTheMiddle = [&] {
        return at(400, 300) == white && colourNear(at(3, 3), {30, 220, 30}, 12);
    };
    EXPECT_TRUE(waitUntil(whiteInTheMiddle, 20s));
    // Slides 3 and 4 never loaded either (loading stopped at the first failure):
    // by slide 2's end everything is white.
    EXPECT_TRUE(waitUntil(
        [&] { return at(3, 3) == white && at(796, 596) == white && at(400, 300) == white; }, 25s));
}

// A picture whose pixels need more memory than the process may have fails to
// load like a missing one: the box, then the slides before it.
TEST_F(MissingPicture, PictureBeyondTheMemoryLimitShowsTheBoxThenTheFirstTwo) {
#if defined(__SANITIZE_ADDRESS__)
    GTEST_SKIP() << "the sanitizer's shadow memory needs more address space than the limit leaves";
#endif
    const bool present[5] = {true, true, false, true, true};
    prepare(present, false);
    // RLE8, 30000 x 17000: a few bytes on disk, 2 GB of 32-bit pixels once decoded.
    bmp_writer::BmpLayout huge;
    huge.header.width = 30000;
    huge.header.height = 17000;
    huge.header.bitCount = 8;
    huge.header.compression = 1;
    huge.header.colorsUsed = 1;
    huge.palette = {0x000000};
    huge.pixels = {0, 1}; // end of bitmap
    ASSERT_TRUE(
        bmp_writer::writeFile(directory + "/" + slideImageFiles[2], bmp_writer::bmpFile(huge)));
    SpawnOptions options;
    options.addressSpaceLimit = 1ull << 30;
    // llvmpipe reserves address space per rendering thread; one keeps it well
    // inside the limit on machines with many cores.
    options.environment = {"LP_NUM_THREADS=1"};
    launch("windowed", options);
    answerTheBox();
    findPresentation();
    ASSERT_TRUE(waitUntil([&] { return colourNear(at(400, 300), {30, 220, 30}, 12); }, 10s));
    EXPECT_TRUE(colourNear(at(3, 3), {220, 30, 30}, 12));
}

// Another client destroying the box (xdotool windowclose is XDestroyWindow)
// answers it as OK does: the presentation goes on with what loaded.
TEST_F(MissingPicture, BoxDestroyedByAnotherClientGoesOnAsOkDoes) {
    const bool present[5] = {true, true, false, true, true};
    prepare(present, false);
    SpawnOptions options;
    options.stderrPath = directory + "/stderr.txt";
    launch("windowed", options);
    auto box = findWindow(x, boxTitle, 20s);
    ASSERT_TRUE(box.has_value()) << "no message box";
    XDestroyWindow(x, *box);
    XFlush(x);
    findPresentation();
    const auto firstSlideShows = [&] { return colourNear(at(3, 3), {220, 30, 30}, 12); };
    ASSERT_TRUE(waitUntil(firstSlideShows, 10s)) << "no slide drawn after the box went";
    EXPECT_FALSE(findWindow(x, boxTitle, 500ms).has_value()) << "a second box";
    const std::string said = readFile(directory + "/stderr.txt");
    EXPECT_EQ(said.find("X error"), std::string::npos) << said;
}

TEST_F(MissingPicture, FirstMissingLeavesEverySlideWhite) {
    const bool present[5] = {false, true, true, true, true};
    start(present, "windowed", false);
    answerTheBox();
    findPresentation();
    ASSERT_TRUE(waitUntil([&] { return at(3, 3) == white; }, 10s));
    int whitePixels = 0, total = 0;
    Image image = grabScreen(x, client);
    for (int py = 0; py < image.height; py += 4)
        for (int px = 0; px < image.width; px += 4, ++total)
            whitePixels += colourNear(image.at(px, py), white, 40);
    EXPECT_GT(whitePixels, total * 99 / 100); // all white but a faint line round the rose
    // That line is the capture's white mixed with the rose's transparent black
    // by linear filtering: grey, no darker than half and half over white (3/4
    // white). While the rose is small it runs all round the window's centre.
    int notFaintGrey = 0;
    const auto greyLineRoundTheCentre = [&] {
        Image seen = grabScreen(x, client);
        const int cx = seen.width / 2, cy = seen.height / 2;
        int left = 0, right = 0, above = 0, below = 0;
        for (int py = 0; py < seen.height; ++py)
            for (int px = 0; px < seen.width; ++px) {
                const Rgb p = seen.at(px, py);
                if (p == white)
                    continue;
                if (std::abs(p.r - p.g) > 1 || std::abs(p.g - p.b) > 1 || p.g < 185) {
                    ++notFaintGrey;
                    continue;
                }
                const int dx = px - cx, dy = py - cy;
                if (std::abs(dx) > std::abs(dy))
                    (dx < 0 ? left : right) += 1;
                else
                    (dy < 0 ? above : below) += 1;
            }
        return left > 20 && right > 20 && above > 20 && below > 20;
    };
    // A new rose starts from the centre every ten seconds.
    EXPECT_TRUE(waitUntil(greyLineRoundTheCentre, 12s)) << "no grey line round the rose";
    EXPECT_EQ(notFaintGrey, 0) << "pixels neither white nor a faint grey";
}

} // namespace
