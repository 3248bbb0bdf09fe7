#include "recorder/render_worker.h"

#include "recorder/frame_apart_encoder.h"
#include "recorder/frame_conversion.h"
#include "recorder/frame_pipe.h"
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

// The scene reports a picture through a plain function, with nothing of the
// caller's beside it; so the folder its warning names is kept here, set once
// by runRenderWorker before the scene loads anything.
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

int runRenderWorker(const RecordingPlan& plan, int worker, int frameOut) {
    std::string error;
    OffscreenContext offscreen;
    if (!openOffscreenContext(&offscreen, plan.rendered.width, plan.rendered.height, &error)) {
        fprintf(stderr, "intro-record: %s\n", error.c_str());
        return renderFailedExit;
    }
    // The pictures decoded once, where the recorder put them; the warning
    // below still names the user's own files.
    const std::string& loadedFrom =
        plan.picturesDecoded.empty() ? plan.pictures : plan.picturesDecoded;
    if (!loadedFrom.empty() && chdir(loadedFrom.c_str()) != 0) {
        fprintf(stderr, "intro-record: cannot enter '%s': %s\n", loadedFrom.c_str(),
                strerror(errno));
        return renderFailedExit;
    }
    picturesFolder = plan.pictures;
    setPictureFailureReport(worker == 0 ? warnOfPicture : ignorePicture);
    // The device context only reaches the picture loader, which needs none here.
    initScene(nullptr);
    // In place of the tick count initScene seeded with.
    srand(plan.seed);
    SceneClock clock = startSceneClock();

    FrameConversion conversion;
    if (!startFrameConversion(&conversion, plan)) {
        fprintf(stderr, "intro-record: no conversion from RGBA for the %s encoder\n",
                plan.format->encoder);
        return renderFailedExit;
    }
    FrameApartEncoder encoder;
    if (plan.piecesEncoded && !startFrameApartEncoder(&encoder, plan, &error)) {
        fprintf(stderr, "intro-record: %s\n", error.c_str());
        return renderFailedExit;
    }
    std::vector<uint8_t> pixels(static_cast<size_t>(plan.rendered.width) * plan.rendered.height *
                                4);
    std::vector<uint8_t> converted(plan.frameBytes);
    std::vector<uint8_t> encoded;
    // Frame `number` of the recording drawn and converted into `converted`.
    auto draw = [&](int64_t number) {
        drawSceneAtFrame(&clock, plan.frames.first + number * plan.frames.stride);
        readOffscreenPixels(offscreen, pixels.data());
        if (convertFrame(&conversion, plan, pixels.data(), converted.data()))
            return true;
        error = "no palette could be made for a frame";
        return false;
    };
    auto send = [&](const std::vector<uint8_t>& bytes) {
        const EncodedFrameSize size = bytes.size();
        return writeAll(frameOut, reinterpret_cast<const uint8_t*>(&size), sizeof size) &&
               writeAll(frameOut, bytes.data(), bytes.size());
    };
    bool failed = false;
    if (plan.framesPerPiece == 1) {
        const FrameRange frames = workerFrames(plan, worker);
        for (int64_t i = 0; i < frames.count && !failed; ++i) {
            const int64_t number = worker + i * plan.jobs;
            if (!draw(number)) {
                failed = true;
                break;
            }
            bool sent;
            if (plan.piecesEncoded) {
                failed =
                    !encodeFrameApart(&encoder, plan, converted.data(), number, &encoded, &error);
                sent = !failed && send(encoded);
            } else {
                sent = writeAll(frameOut, converted.data(), converted.size());
            }
            if (!sent)
                break; // the recorder stopped reading: it has what it wants
        }
    } else {
        for (int64_t round = 0, piece = workerPiece(plan, worker, 0);
             piece < plan.pieces && !failed; piece = workerPiece(plan, worker, ++round)) {
            const FrameRange frames = pieceFrames(plan, piece);
            failed = !beginStretch(&encoder, plan, &error);
            for (int64_t i = 0; i < frames.count && !failed; ++i)
                failed =
                    !draw(frames.first + i) ||
                    !addStretchFrame(&encoder, plan, converted.data(), frames.first + i, &error);
            failed = failed || !endStretch(&encoder, plan, &encoded, &error);
            if (!failed && !send(encoded))
                break;
        }
    }
    if (failed) {
        fprintf(stderr, "intro-record: %s\n", error.c_str());
        stopFrameApartEncoder(&encoder);
        stopFrameConversion(&conversion);
        return renderFailedExit;
    }
    stopFrameApartEncoder(&encoder);
    stopFrameConversion(&conversion);
    releaseScene();
    closeOffscreenContext(&offscreen);
    return 0;
}
