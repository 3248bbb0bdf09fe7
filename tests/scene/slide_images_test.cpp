#include "gl_window_environment.h"

#include "slide_files.h"
#include "scene/scene_state.h"
#include "scene/slide_images.h"
#include "scene/transition_renderer.h"

#include <unistd.h>

using testing_support::Colour24;

namespace {

class SlideImages : public ::testing::Test {
  protected:
    void SetUp() override {
        directory = testing_support::makeTemporaryDirectory();
        for (GLuint& t : sceneState.slideTextures)
            t = 0;
        sceneState.currentSlide = 0;
        sceneState.slideTime = 0;
        sceneState.roseParamsChosen = 1;
    }
    std::string file(const char* name) { return directory + "/" + name; }
    // The level-0 texels of a slide's texture, rows bottom-up, and its size.
    std::vector<Pixel> texels(int slide, int* width, int* height) {
        glBindTexture(GL_TEXTURE_2D, sceneState.slideTextures[slide]);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_WIDTH, width);
        glGetTexLevelParameteriv(GL_TEXTURE_2D, 0, GL_TEXTURE_HEIGHT, height);
        std::vector<Pixel> pixels(static_cast<size_t>(*width * *height));
        glPixelStorei(GL_PACK_ALIGNMENT, 1);
        glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
        return pixels;
    }
    std::string directory;
};

// Only exact black is the key; its neighbours in every channel stay opaque.
TEST_F(SlideImages, OnlyExactBlackBecomesTransparent) {
    const Colour24 columns[] = {{0, 0, 0}, {1, 0, 0},       {0, 1, 0}, {0, 0, 1},
                                {1, 1, 1}, {255, 255, 255}, {0, 0, 0}, {200, 10, 10}};
    const std::string path = file("keys.bmp");
    ASSERT_TRUE(testing_support::writeBmp24(path, 8, 4, [&](int x, int) { return columns[x]; }));
    ASSERT_EQ(loadSlideTexture(testDeviceContext(), path.c_str(), 2), 1);
    int width = 0, height = 0;
    std::vector<Pixel> t = texels(2, &width, &height);
    ASSERT_EQ(width, 8);
    ASSERT_EQ(height, 4);
    const uint8_t expectedAlpha[] = {0, 255, 255, 255, 255, 255, 0, 255};
    for (int x = 0; x < 8; ++x) {
        EXPECT_EQ(t[static_cast<size_t>(x)].a, expectedAlpha[x]) << "column " << x;
        EXPECT_EQ(t[static_cast<size_t>(x)].r, columns[x].r) << "column " << x;
        EXPECT_EQ(t[static_cast<size_t>(x)].g, columns[x].g) << "column " << x;
        EXPECT_EQ(t[static_cast<size_t>(x)].b, columns[x].b) << "column " << x;
    }
}

TEST_F(SlideImages, MissingOrUnreadableFilesLeaveTheSlotAlone) {
    const std::string garbage = file("garbage.bmp");
    FILE* f = std::fopen(garbage.c_str(), "wb");
    std::fputs("BM this is not a bitmap", f);
    std::fclose(f);
    for (const std::string& path : {file("absent.bmp"), garbage, directory}) {
        EXPECT_EQ(loadSlideTexture(testDeviceContext(), path.c_str(), 3), 0) << path;
        EXPECT_EQ(sceneState.slideTextures[3], 0u) << path;
    }
}

// A picture of any size fills the window: GLU rescales sides that are not
// powers of two. The marked top-left corner lands at the top left, unmirrored.
TEST_F(SlideImages, PicturesOfAnySizeFillTheWindowUpright) {
    const struct {
        int width, height;
    } sizes[] = {{100, 75}, {37, 211}, {800, 600}, {1, 1}, {640, 480}};
    for (const auto& size : sizes) {
        const std::string path = file("marked.bmp");
        const int w = size.width, h = size.height;
        SCOPED_TRACE(std::to_string(w) + "x" + std::to_string(h));
        const bool written = testing_support::writeBmp24(path, w, h, [w, h](int x, int y) {
            if (w > 1 && x < w / 4 && y < h / 4)
                return Colour24{255, 255, 0}; // the top-left quarter is yellow
            return Colour24{0, 128, 255};
        });
        EXPECT_TRUE(written);
        if (!written)
            continue;
        GLuint old = sceneState.slideTextures[0];
        const int loaded = loadSlideTexture(testDeviceContext(), path.c_str(), 0);
        EXPECT_EQ(loaded, 1) << w << "x" << h;
        if (loaded != 1)
            continue;
        glDeleteTextures(1, &old);
        sceneState.slideTextures[1] = sceneState.slideTextures[0];
        drawSceneFrame();
        const Pixel bottomRight = backBufferPixel(795, 595);
        EXPECT_NEAR(bottomRight.b, 255, 3) << w << "x" << h;
        EXPECT_NEAR(bottomRight.g, 128, 3) << w << "x" << h;
        if (w > 1) {
            const Pixel topLeft = backBufferPixel(40, 30);
            EXPECT_NEAR(topLeft.r, 255, 3) << w << "x" << h;
            EXPECT_NEAR(topLeft.b, 0, 3) << w << "x" << h;
            EXPECT_NEAR(backBufferPixel(760, 30).b, 255, 3) << w << "x" << h; // not mirrored
            EXPECT_NEAR(backBufferPixel(40, 570).b, 255, 3) << w << "x" << h; // not upside down
        }
        sceneState.slideTextures[1] = 0;
    }
}

// A picture smaller than the window is magnified smoothly: a sharp edge between
// two of its texels, 100 pixels wide each on screen, becomes a ramp from the
// middle of one to the middle of the other, not a step.
TEST_F(SlideImages, MagnifiedEdgesRampAcrossATexel) {
    const std::string path = file("edge.bmp");
    ASSERT_TRUE(testing_support::writeBmp24(path, 8, 8, [](int x, int) {
        return x < 4 ? Colour24{255, 255, 0} : Colour24{0, 0, 255};
    }));
    ASSERT_EQ(loadSlideTexture(testDeviceContext(), path.c_str(), 0), 1);
    sceneState.slideTextures[1] = sceneState.slideTextures[0];
    drawSceneFrame();
    // Screen column px samples texel coordinate (px + 0.5) / 100 - 0.5; the edge
    // lies between texels 3 and 4.
    for (int px = 355; px <= 445; px += 15) {
        const double towardBlue = (px + 0.5) / 100.0 - 3.5;
        EXPECT_NEAR(backBufferPixel(px, 300).r, 255.0 * (1.0 - towardBlue), 6) << "column " << px;
    }
    glDeleteTextures(1, &sceneState.slideTextures[0]);
    sceneState.slideTextures[0] = sceneState.slideTextures[1] = 0;
}

} // namespace
