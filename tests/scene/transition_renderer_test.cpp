#include "gl_window_environment.h"

#include "scene/scene_state.h"
#include "scene/transition_renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <string>
#include <utility>
#include <vector>

namespace {

constexpr Pixel transparentBlack = {0, 0, 0, 0};
constexpr Pixel red = {255, 0, 0, 255};
constexpr Pixel green = {0, 255, 0, 255};
constexpr Pixel yellow = {255, 255, 0, 255};
constexpr Pixel white = {255, 255, 255, 255};

bool near(Pixel a, Pixel b, int tolerance = 2) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

class TransitionRenderer : public ::testing::Test {
  protected:
    void SetUp() override {
        for (GLuint& t : sceneState.slideTextures)
            t = 0;
        sceneState.currentSlide = 0;
        sceneState.slideTime = 0;
        sceneState.roseParamsChosen = 0;
        sceneState.turnDirection = 0;
        // The current slide: left half key-black (alpha 0 as the loader makes it), right half red.
        current = makeTexture(64, 64, [](int x, int) { return x < 32 ? transparentBlack : red; });
        next = makeTexture(64, 64, [](int, int) { return green; });
    }
    void TearDown() override {
        glDeleteTextures(1, &current);
        glDeleteTextures(1, &next);
    }
    // One frame with a nearly round rose (k 2, d 0.1) at slide time 2 s: its rim
    // lies 1.8 to 2.2 units from the centre.
    void drawRoundRose() {
        sceneState.petalFrequency = 2.0f;
        sceneState.petalDepth = 0.1f;
        sceneState.turnDirection = 0;
        sceneState.roseParamsChosen = 1;
        sceneState.slideTime = 2.0f;
        drawSceneFrame();
    }
    GLuint current = 0, next = 0;
};

// Screen pixels a rose unit spans at the rose's distance of 10 under the 45-degree view.
const double pixelsPerUnit = 300.0 / (10.0 * std::tan(22.5 * M_PI / 180.0));

// With the rose still a point, the capture is the current slide with its alpha,
// and the composite shows the next slide through the key-coloured half only.
TEST_F(TransitionRenderer, NextSlideShowsThroughTheKeyColouredPixels) {
    sceneState.slideTextures[0] = current;
    sceneState.slideTextures[1] = next;
    drawSceneFrame();

    std::vector<Pixel> capture = readCaptureTexture();
    auto captureAt = [&](int x, int y) { return capture[static_cast<size_t>(y * 512 + x)]; };
    for (int y : {10, 256, 500}) {
        EXPECT_EQ(captureAt(40, y).a, 0) << y; // inside the black half
        EXPECT_EQ(captureAt(230, y).a, 0) << y;
        EXPECT_EQ(captureAt(290, y).a, 255) << y; // away from the edge at 256
        EXPECT_EQ(captureAt(480, y).a, 255) << y;
    }
    // Linear filtering softens the border: some texels between the two values.
    int soft = 0;
    for (int x = 240; x < 272; ++x)
        soft += captureAt(x, 256).a > 0 && captureAt(x, 256).a < 255;
    EXPECT_GT(soft, 0);

    EXPECT_TRUE(near(backBufferPixel(100, 300), green));
    EXPECT_TRUE(near(backBufferPixel(350, 50), green));
    EXPECT_TRUE(near(backBufferPixel(450, 300), red));
    EXPECT_TRUE(near(backBufferPixel(790, 590), red));
}

TEST_F(TransitionRenderer, BlueClearNeverShows) {
    sceneState.slideTextures[0] = current;
    sceneState.slideTextures[1] = next;
    drawSceneFrame();
    int blue = 0;
    for (const Pixel& p : readBackBuffer(0, 0, 800, 600))
        blue += p.b > 128 && p.r < 64 && p.g < 64;
    EXPECT_EQ(blue, 0);
}

TEST_F(TransitionRenderer, SlotWithoutTextureDrawsWhite) {
    sceneState.slideTextures[0] = 0;
    sceneState.slideTextures[1] = next;
    drawSceneFrame();
    for (auto [x, y] : {std::pair{10, 10}, {400, 300}, {790, 590}, {100, 500}})
        EXPECT_TRUE(near(backBufferPixel(x, y), {255, 255, 255, 255})) << x << "," << y;
}

// The texture's first row is the picture's bottom row, so pictures appear upright.
TEST_F(TransitionRenderer, PicturesAppearUprightAndUnmirrored) {
    GLuint marked = makeTexture(64, 64, [](int x, int y) {
        return (x < 8 && y < 8) ? yellow : red; // a marked top-left corner
    });
    sceneState.slideTextures[0] = marked;
    sceneState.slideTextures[1] = next;
    drawSceneFrame();
    EXPECT_TRUE(near(backBufferPixel(20, 20), yellow));
    EXPECT_TRUE(near(backBufferPixel(780, 20), red));
    EXPECT_TRUE(near(backBufferPixel(20, 580), red));
    glDeleteTextures(1, &marked);
}

TEST_F(TransitionRenderer, SlideAdvancesOncePerFrameAtTenSeconds) {
    const struct {
        int slide;
        float time, dt;
        int expectedSlide;
        float expectedTime;
    } cases[] = {
        {0, 9.9f, 0.05f, 0, 9.95f}, // not yet
        {0, 9.99f, 0.01f, 1, 0.0f}, // reaches 10 exactly
        {0, 9.99f, 0.02f, 1, 0.0f}, // the overshoot is dropped
        {2, 0.0f, 35.0f, 3, 0.0f},  // a long frame changes the slide once
        {4, 9.99f, 0.02f, 0, 0.0f}, // slide 4 is followed by slide 0
    };
    for (const auto& c : cases) {
        sceneState.currentSlide = c.slide;
        sceneState.slideTime = c.time;
        sceneState.roseParamsChosen = 1;
        advanceScene(c.dt);
        drawSceneFrame();
        EXPECT_EQ(sceneState.currentSlide, c.expectedSlide) << c.slide << " " << c.time;
        EXPECT_FLOAT_EQ(sceneState.slideTime, c.expectedTime) << c.slide << " " << c.time;
        EXPECT_EQ(sceneState.roseParamsChosen, c.expectedSlide == c.slide ? 1 : 0);
    }
}

// The rose is cut hard into the 512 x 512 capture; stretched to 800 x 600 with
// linear magnification, each step between a transparent and an opaque texel
// becomes a ramp one capture texel wide on screen (1.56 pixels across, 1.17
// down), so every crossing of the rim has a pixel or two mixing the two slides,
// three where the rim's staircase in the texture puts neighbouring rows a texel apart.
TEST_F(TransitionRenderer, RoseEdgeIsSoftWhereTheCaptureIsMagnifiedOnScreen) {
    GLuint red64 = makeTexture(64, 64, [](int, int) { return red; });
    sceneState.slideTextures[0] = red64;
    sceneState.slideTextures[1] = next;
    drawRoundRose();
    const std::vector<Pixel> screen = readBackBuffer(0, 0, 800, 600);
    auto at = [&](int x, int yFromTop) {
        return screen[static_cast<size_t>((599 - yFromTop) * 800 + x)];
    };
    // From the centre outward along rows and columns near it: the next slide,
    // then the mixed pixels, then the current slide.
    struct Scan {
        int dx, dy; // step
        int offset; // of the row or column from the centre
    };
    std::vector<Scan> scans;
    for (int offset = -60; offset <= 60; offset += 20)
        for (auto [dx, dy] : {std::pair{1, 0}, {-1, 0}, {0, 1}, {0, -1}})
            scans.push_back({dx, dy, offset});
    std::string hard, wide, notARamp, misplaced;
    for (const Scan& scan : scans) {
        int x = 400 + (scan.dx == 0 ? scan.offset : 0);
        int y = 300 + (scan.dy == 0 ? scan.offset : 0);
        const std::string where = " (" + std::to_string(scan.dx) + "," + std::to_string(scan.dy) +
                                  " at " + std::to_string(scan.offset) + ")";
        // A scan that does not start on the next slide has nothing to walk through.
        const bool startsOnTheNextSlide = near(at(x, y), green);
        EXPECT_TRUE(startsOnTheNextSlide) << where;
        if (!startsOnTheNextSlide)
            continue;
        // The rim lies within 160 pixels of the centre; 250 keeps inside the window.
        const auto onScreen = [&] { return std::abs(x - 400) + std::abs(y - 300) < 250; };
        while (onScreen() && near(at(x, y), green))
            x += scan.dx, y += scan.dy;
        std::vector<Pixel> mixed;
        while (onScreen() && !near(at(x, y), red)) {
            mixed.push_back(at(x, y));
            x += scan.dx, y += scan.dy;
        }
        if (mixed.empty())
            hard += where;
        if (mixed.size() > 4)
            wide += where + " " + std::to_string(mixed.size());
        // A ramp: the next slide gives way to the current one step by step.
        for (size_t i = 1; i < mixed.size(); ++i)
            if (mixed[i].g > mixed[i - 1].g)
                notARamp += where;
        const double distance = std::hypot(x - 400, y - 300);
        if (std::fabs(distance - 2.0 * pixelsPerUnit) > 0.2 * pixelsPerUnit + 3)
            misplaced += where + " " + std::to_string(distance);
    }
    EXPECT_EQ(hard, "") << "a hard step from the next slide to the current one";
    EXPECT_EQ(wide, "") << "mixed over more than a texel or two";
    EXPECT_EQ(notARamp, "") << "the mix goes back and forth";
    EXPECT_EQ(misplaced, "") << "the edge is not on the rim";
    glDeleteTextures(1, &red64);
}

// No picture loaded: every slide is white, and the capture's white mixes with
// the rose's transparent black only where linear filtering meets the rim, which
// leaves a faint grey line all round the rose and white everywhere else.
TEST_F(TransitionRenderer, WithoutPicturesTheScreenIsWhiteButAFaintGreyLineAlongTheRose) {
    drawRoundRose();
    const std::vector<Pixel> screen = readBackBuffer(0, 0, 800, 600);
    const double inner = 1.8 * pixelsPerUnit - 3, outer = 2.2 * pixelsPerUnit + 3;
    constexpr int sectors = 72; // of 5 degrees, counter-clockwise from the right on screen
    int darkest[sectors];
    std::fill(darkest, darkest + sectors, 255);
    int offTheLine = 0, notGrey = 0, tooDark = 0;
    for (int row = 0; row < 600; ++row)
        for (int x = 0; x < 800; ++x) {
            const Pixel p = screen[static_cast<size_t>(row * 800 + x)];
            const double dx = x + 0.5 - 400, up = row + 0.5 - 300; // rows run bottom-up
            const double r = std::hypot(dx, up);
            if (r < inner || r > outer) {
                offTheLine += !near(p, white, 1);
                continue;
            }
            notGrey += std::abs(p.r - p.g) > 1 || std::abs(p.g - p.b) > 1;
            // Half the filtered texel over white is the darkest the mix gets: 3/4 white.
            tooDark += p.g < 185;
            const double angle = std::atan2(up, dx) + (up < 0 ? 2 * M_PI : 0);
            const int sector =
                std::min(sectors - 1, static_cast<int>(angle / (2 * M_PI) * sectors));
            darkest[sector] = std::min<int>(darkest[sector], p.g);
        }
    EXPECT_EQ(offTheLine, 0) << "pixels other than white away from the rose's rim";
    EXPECT_EQ(notGrey, 0) << "coloured pixels along the rim";
    EXPECT_EQ(tooDark, 0) << "pixels along the rim darker than a faint grey";
    std::string gaps;
    for (int sector = 0; sector < sectors; ++sector)
        if (darkest[sector] >= 224)
            gaps += " " + std::to_string(sector * 360 / sectors) + ":" +
                    std::to_string(darkest[sector]);
    EXPECT_EQ(gaps, "") << "degrees on screen where the rim has no grey line (darkest value)";
}

// During slide 4 the slide beneath is slide 0.
TEST_F(TransitionRenderer, SlideBeneathTheLastIsTheFirst) {
    sceneState.currentSlide = 4;
    sceneState.slideTextures[4] = current;
    sceneState.slideTextures[0] = next;
    drawSceneFrame();
    EXPECT_TRUE(near(backBufferPixel(100, 300), green));
    EXPECT_TRUE(near(backBufferPixel(600, 300), red));
}

} // namespace
