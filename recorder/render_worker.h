// A rendering process: its own off-screen context, the scene's own code and
// its own random generator, so that processes draw frames side by side. Each
// frame goes to the recorder converted as the plan writes it.
#pragma once

#include "recorder/recording_plan.h"

constexpr int renderFailedExit = 3;

// Runs in the child after fork, as rendering process `worker` of plan.jobs,
// drawing workerFrames(plan, worker) and sending each as plan.frameBytes
// into `frameOut`. The exit code of the process: 0 when every frame was
// handed over or the reader went away, renderFailedExit after saying why on
// stderr. Process 0 alone warns of a picture not loaded.
int runRenderWorker(const RecordingPlan& plan, int worker, int frameOut);
