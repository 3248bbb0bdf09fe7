#include "scene_reference.h"

#include "recorder/offscreen_context.h"
#include "scene/rose_mask.h"
#include "scene/scene_state.h"
#include "scene/transition_renderer.h"
#include "shell/display_config.h"

#include <stdlib.h>
#include <unistd.h>

namespace {
void noReport(const char*) {}

// The process's one context, open from startSceneReference to its end.
OffscreenContext offscreen;
} // namespace

bool startSceneReference(const std::string& directory) {
    std::string error;
    if (!openOffscreenContext(&offscreen, displayConfig.width, displayConfig.height, &error))
        return false;
    char here[4096];
    if (!getcwd(here, sizeof here) || chdir(directory.c_str()) != 0)
        return false;
    setPictureFailureReport(noReport);
    initScene(nullptr);
    return chdir(here) == 0;
}

std::vector<uint8_t> referenceFrame(uint32_t seed, int slide, float slideTime) {
    // Every slide before this one draws its two numbers, and turns the other way.
    srand(seed);
    sceneState.turnDirection = 0;
    for (int s = 0; s <= slide; ++s)
        chooseRoseParameters();
    sceneState.currentSlide = slide % slideCount;
    sceneState.slideTime = slideTime;
    drawSceneFrame();
    const int w = displayConfig.width;
    const int h = displayConfig.height;
    std::vector<uint8_t> rgba(static_cast<size_t>(w) * h * 4);
    readOffscreenPixels(offscreen, rgba.data());
    std::vector<uint8_t> rgb(static_cast<size_t>(w) * h * 3);
    for (int y = 0; y < h; ++y)
        for (int x = 0; x < w; ++x)
            for (int c = 0; c < 3; ++c)
                rgb[(static_cast<size_t>(y) * w + x) * 3 + c] =
                    rgba[(static_cast<size_t>(h - 1 - y) * w + x) * 4 + c];
    return rgb;
}
