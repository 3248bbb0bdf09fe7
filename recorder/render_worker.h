// A rendering process: its own off-screen context, the scene's own code and
// its own random generator, so that processes draw frames side by side. Each
// frame goes to the recorder converted for the output's encoder.
#pragma once

#include "recorder/output_formats.h"

#include <stdint.h>
#include <string>

struct RenderPlan {
    std::string pictures; // folder of the five pictures; empty: the current one
    uint32_t seed;
    int64_t firstFrame;  // on the 60-per-second timeline
    int64_t frameStride; // timeline frames from one of this process's frames to its next
    int64_t frameCount;
    int width;
    int height;
    const OutputFormat* format;
    bool reportsPictures; // the one process that warns of a picture not loaded
};

constexpr int renderFailedExit = 3;

// Runs in the child after fork; the exit code of the process: 0 when every
// frame was handed over or the reader went away, renderFailedExit after
// saying why on stderr.
int runRenderWorker(const RenderPlan& plan, int frameOut);
