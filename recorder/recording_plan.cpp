#include "recorder/recording_plan.h"

#include "recorder/scene_clock.h"
#include "shell/display_config.h"

#include <unistd.h>

#include <algorithm>

extern "C" {
#include <libavutil/imgutils.h>
}

namespace {

// Mesa's rasteriser threads share out the cores the other processes leave.
// Where that is one a process, none: Mesa then rasterises in the drawing
// thread itself, and handing each frame to a thread of its own cost 3 to
// 10 % more CPU a frame (measured with 2 and 5 cores).
int rendererThreadsFor(int cores, int jobs) {
    const int share = cores / jobs;
    return share >= 2 ? share : 0;
}

} // namespace

bool makeRecordingPlan(const RecordOptions& options, uint32_t seed, int cores, RecordingPlan* plan,
                       std::string* error) {
    RecordingPlan p;
    p.output = options.output;
    p.format = options.format;
    p.overwrite = options.overwrite;
    const size_t slash = p.output.find_last_of('/');
    const std::string folder = slash == std::string::npos ? "" : p.output.substr(0, slash + 1);
    const std::string name = slash == std::string::npos ? p.output : p.output.substr(slash + 1);
    p.temporaryPath = folder + "." + name + ".intro-record-" + std::to_string(getpid());
    p.pictures = options.pictures;
    p.stopSignals = stopSignals();
    // Far past a frame (tens of milliseconds) or the start of a late --from on
    // a busy machine (seconds), and short of a user giving up.
    p.rendererDeadlineMilliseconds = 120 * 1000;
    p.seed = seed;
    p.fps = options.fps;
    p.frames = {options.firstFrame, timelineFrameRate / options.fps, options.frameCount};
    p.cores = cores;
    p.framesPerPiece =
        p.format->stretchSeconds > 0 ? std::max(1, p.format->stretchSeconds * options.fps) : 1;
    p.pieces = (options.frameCount + p.framesPerPiece - 1) / p.framesPerPiece;
    p.piecesEncoded = p.format->encodedApart || p.format->stretchSeconds > 0;
    p.jobs = static_cast<int>(std::min<int64_t>(options.jobs > 0 ? options.jobs : cores, p.pieces));
    p.rendererThreads = rendererThreadsFor(cores, p.jobs);
    // The scene draws the presentation's own size, and the file keeps it whole.
    p.rendered = {displayConfig.width, displayConfig.height};
    p.written = p.rendered;
    p.area = {0, 0, p.rendered.width, p.rendered.height};
    p.pixelFormat = av_get_pix_fmt(p.format->pixelFormat);
    if (p.pixelFormat == AV_PIX_FMT_NONE) {
        *error = std::string("FFmpeg has no pixel format ") + p.format->pixelFormat;
        return false;
    }
    p.frameBytes = static_cast<size_t>(
        av_image_get_buffer_size(p.pixelFormat, p.written.width, p.written.height, 1));
    *plan = p;
    return true;
}

uint64_t rendererBytes(const uint32_t* widths, const uint32_t* heights, int pictures) {
    uint64_t bytes = rendererBaseBytes;
    uint64_t largest = 0;
    for (int i = 0; i < pictures; ++i) {
        const uint64_t pixels = static_cast<uint64_t>(widths[i]) * heights[i] * 4;
        bytes += pixels * 4 / 3;
        largest = std::max(largest, pixels);
    }
    return bytes + largest * 10 / 3;
}

std::string boundJobsByMemory(RecordingPlan* plan, int jobsAsked, uint64_t bytesPerRenderer,
                              uint64_t availableBytes) {
    const uint64_t fitting = std::max<uint64_t>(1, availableBytes / bytesPerRenderer);
    const bool byMemory = fitting < static_cast<uint64_t>(plan->jobs);
    if (byMemory) {
        plan->jobs = static_cast<int>(fitting);
        plan->rendererThreads = rendererThreadsFor(plan->cores, plan->jobs);
    }
    if (jobsAsked <= plan->jobs)
        return "";
    const std::string lowered =
        "--jobs " + std::to_string(jobsAsked) + " lowered to " + std::to_string(plan->jobs) + ": ";
    if (!byMemory)
        return lowered + "the recording has " +
               (plan->framesPerPiece == 1
                    ? std::to_string(plan->frames.count) + " frames"
                    : std::to_string(plan->pieces) + " stretches of " +
                          std::to_string(plan->format->stretchSeconds) + " s to encode");
    return lowered + "each rendering process needs about " +
           std::to_string(bytesPerRenderer >> 20) + " MiB for these pictures, and " +
           std::to_string(availableBytes >> 20) + " MiB are free for them";
}

FrameRange workerFrames(const RecordingPlan& plan, int worker) {
    const FrameRange& all = plan.frames;
    return {all.first + worker * all.stride, all.stride * plan.jobs,
            (all.count - worker + plan.jobs - 1) / plan.jobs};
}

FrameRange pieceFrames(const RecordingPlan& plan, int64_t piece) {
    const int64_t first = piece * plan.framesPerPiece;
    return {first, 1, std::min(plan.framesPerPiece, plan.frames.count - first)};
}

int pieceWorker(const RecordingPlan& plan, int64_t piece) {
    const int64_t round = piece / plan.jobs, place = piece % plan.jobs;
    return static_cast<int>(plan.framesPerPiece == 1 ? place : (place + round) % plan.jobs);
}

int64_t workerPiece(const RecordingPlan& plan, int worker, int64_t round) {
    const int64_t place =
        plan.framesPerPiece == 1 ? worker : ((worker - round) % plan.jobs + plan.jobs) % plan.jobs;
    return round * plan.jobs + place;
}
