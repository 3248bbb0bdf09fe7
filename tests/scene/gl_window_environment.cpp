#include "gl_window_environment.h"

#include "scene/scene_state.h"
#include "shell/presentation_window.h"
#include "x_server.h"

#include <cstdlib>

namespace {

HDC deviceContext = nullptr;

class GlWindowEnvironment : public ::testing::Environment {
  public:
    void SetUp() override {
        ASSERT_FALSE(testing_support::processXServer(1024, 768).display.empty())
            << "Xvfb did not start";
        deviceContext = openPresentationWindow(GetModuleHandleA(nullptr), Windowed);
        ASSERT_NE(deviceContext, nullptr);
        // The capture texture as initScene makes it; the tests bring their own slides.
        glEnable(GL_TEXTURE_2D);
        glGenTextures(1, &sceneState.captureTexture);
        glBindTexture(GL_TEXTURE_2D, sceneState.captureTexture);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    }
};

const auto* environment = ::testing::AddGlobalTestEnvironment(new GlWindowEnvironment);

} // namespace

HDC testDeviceContext() {
    return deviceContext;
}

std::vector<Pixel> readBackBuffer(int x, int y, int width, int height) {
    std::vector<Pixel> pixels(static_cast<size_t>(width * height));
    glReadBuffer(GL_BACK);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(x, y, width, height, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}

Pixel backBufferPixel(int x, int yFromTop) {
    return readBackBuffer(x, 599 - yFromTop, 1, 1)[0];
}

std::vector<Pixel> readCaptureTexture() {
    std::vector<Pixel> pixels(512 * 512);
    glBindTexture(GL_TEXTURE_2D, sceneState.captureTexture);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glGetTexImage(GL_TEXTURE_2D, 0, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    return pixels;
}
