// The line on a terminal that tells how far a recording is: frames done of
// all, frames per second and the time left. Nothing when stderr is no terminal.
#pragma once

#include <stdint.h>

void startProgressLine(int64_t totalFrames);
void showProgress(int64_t framesDone);
// Leaves the line as it stands and moves below it.
void endProgressLine();
