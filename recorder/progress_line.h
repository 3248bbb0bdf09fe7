// The line on a terminal that tells how far a recording is: frames done of
// all, frames per second and the time left. Nothing when stderr is no terminal.
#pragma once

#include <stdint.h>

struct ProgressLine {
    bool shown;
    int64_t total;
    double started;   // seconds on the monotonic clock
    double lastShown; // the same
};

ProgressLine startProgressLine(int64_t totalFrames);
void showProgress(ProgressLine* progress, int64_t framesDone);
// Leaves the line as it stands and moves below it.
void endProgressLine(ProgressLine* progress);
