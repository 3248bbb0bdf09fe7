#include "gl_window_environment.h"

#include "scene/scene_state.h"
#include "scene/transition_renderer.h"

namespace {

constexpr Pixel transparentBlack = {0, 0, 0, 0};
constexpr Pixel red = {255, 0, 0, 255};
constexpr Pixel green = {0, 255, 0, 255};
constexpr Pixel yellow = {255, 255, 0, 255};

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
    GLuint current = 0, next = 0;
};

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
