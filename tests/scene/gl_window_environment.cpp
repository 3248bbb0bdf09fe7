/*
 * Opens the program's window on a private X server before the tests run, and reads pixels back
 * from its GL context. The environment registers itself during static initialisation, and its
 * SetUp fills the device context that the tests fetch. The read functions need that context
 * current, and the capture texture that initScene made.
 */
#include "gl_window_environment.h"

#include "scene/scene_state.h"
#include "scene/transition_renderer.h"
#include "shell/presentation_window.h"
#include "slide_files.h"
#include "x_server.h"

#include <climits>
#include <cstdlib>
#include <string>
#include <unistd.h>

namespace {

HDC deviceContext = nullptr;

class GlWindowEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        ASSERT_FALSE(testing_support::processXServer(1024, 768).display.empty())
            << "Xvfb did not start";
        deviceContext = openPresentationWindow(GetModuleHandleA(nullptr), Windowed);
        ASSERT_NE(deviceContext, nullptr);
        // The program's own initScene makes the capture texture, so what the
        // tests see through it is the program's; it loads the five pictures
        // from the working directory, and the tests bring their own slides.
        char previous[PATH_MAX];
        // Kept so that the tests run from the directory they were started in; initScene needs the
        // one with the slides.
        ASSERT_NE(getcwd(previous, sizeof previous), nullptr);
        const std::string directory = testing_support::makeTemporaryDirectory();
        const testing_support::Colour24 grey[5] = {
            {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}, {128, 128, 128}};
        testing_support::writeFlatSlides(directory, grey);
        ASSERT_EQ(chdir(directory.c_str()), 0);
        initScene(deviceContext);
        ASSERT_EQ(chdir(previous), 0);
        // Drops the grey slides but not the capture texture, as the last assertion checks. Zeroing
        // the names keeps a test from drawing with a deleted texture.
        releaseScene();
        for (GLuint& t : sceneState.slideTextures)
            t = 0;
        ASSERT_NE(sceneState.captureTexture, 0u);
    }
};

// GoogleTest takes ownership of the environment and deletes it, so nothing here does.
const auto* environment = ::testing::AddGlobalTestEnvironment(new GlWindowEnvironment);

} // namespace

HDC testDeviceContext() {
    return deviceContext;
}

std::vector<Pixel> readBackBuffer(int x, int y, int width, int height) {
    std::vector<Pixel> pixels(static_cast<size_t>(width * height));
    glReadBuffer(GL_BACK);
    // Rows are packed without padding, to match the vector.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

Pixel backBufferPixel(int x, int yFromTop) {
    // The window is 600 pixels high and GL counts from the bottom, so the top row, 0, becomes 599.
    return readBackBuffer(x, 599 - yFromTop, 1, 1)[0];
}

std::vector<Pixel> readCaptureTexture() {
    std::vector<Pixel> pixels(512 * 512);
    // Leaves the capture texture bound, so a test that draws afterwards has to bind its own.
    glBindTexture(GL_TEXTURE_2D, sceneState.captureTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
