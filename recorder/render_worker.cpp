/*
 * Renders one process's share of the frames and hands each, converted, to the descriptor it was
 * given. The off-screen context comes first because the textures load into it; the pictures'
 * folder and failure report, initScene, the seed and the scene clock follow in that order. One
 * pair of buffers then serves every frame: draw, read back, convert, write. Frames go out as bare
 * bytes of one fixed size, with nothing between them.
 */
#include "recorder/render_worker.h"

#include "recorder/frame_conversion.h"
#include "recorder/offscreen_context.h"
#include "recorder/scene_clock.h"
#include "scene/transition_renderer.h"

#include <errno.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <vector>

namespace {

std::string picturesFolder;

// initScene stops loading at the first picture that fails, so this runs at most once in a process.
void warnOfPicture(const char* fileName) {
    const std::string path = picturesFolder.empty() ? fileName : picturesFolder + "/" + fileName;
    fprintf(stderr,
            "intro-record: warning: cannot load the picture '%s'; it and the slides after it "
            "are drawn white\n",
            path.c_str());
}

void ignorePicture(const char*) {}

// write may take fewer bytes than offered, so the rest is offered again, and a call interrupted by
// a signal is repeated. On false, part of the frame may already have gone out.
bool writeAll(int fd, const uint8_t* bytes, size_t size) {
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return false;
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    return true;
}

} // namespace

int runRenderWorker(const RenderPlan& plan, int frameOut) {
    std::string error;
    if (!openOffscreenContext(plan.width, plan.height, &error)) {
        fprintf(stderr, "intro-record: %s\n", error.c_str());
        return renderFailedExit;
    }
    // The scene's picture names are plain, so their folder must be current before initScene loads
    // them.
    if (!plan.pictures.empty() && chdir(plan.pictures.c_str()) != 0) {
        fprintf(stderr, "intro-record: cannot enter '%s': %s\n", plan.pictures.c_str(),
                strerror(errno));
        return renderFailedExit;
    }
    picturesFolder = plan.pictures;
    setPictureFailureReport(plan.reportsPictures ? warnOfPicture : ignorePicture);
    // The device context only reaches the picture loader, which needs none here.
    initScene(nullptr);
    // In place of the tick count initScene seeded with.
    srand(plan.seed);
    startSceneClock();

    if (!startFrameConversion(plan.width, plan.height, *plan.format)) {
        fprintf(stderr, "intro-record: no conversion from RGBA for the %s encoder\n",
                plan.format->encoder);
        return renderFailedExit;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(plan.width) * plan.height * 4);
    std::vector<uint8_t> converted(convertedFrameBytes(plan.width, plan.height, *plan.format));
    for (int64_t i = 0; i < plan.frameCount; ++i) {
        // With firstFrame 2 and frameStride 4 this draws 2, 6, 10. The scene clock cannot go back,
        // so the stride must be positive.
        drawSceneAtFrame(plan.firstFrame + i * plan.frameStride);
        readOffscreenPixels(pixels.data());
        if (!convertFrame(pixels.data(), converted.data())) {
            fprintf(stderr, "intro-record: no palette could be made for a frame\n");
            return renderFailedExit;
        }
        if (!writeAll(frameOut, converted.data(), converted.size()))
            break; // the recorder stopped reading: it has what it wants
    }
    stopFrameConversion();
    releaseScene();
    closeOffscreenContext();
    return 0;
}
