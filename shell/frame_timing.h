// The two time sources of the frame loop: the pacer decides when a frame is
// due, the clock measures the seconds between frames for the animation.
#pragma once

#include <stdint.h>

struct FramePacer {
    int64_t frequency;      // counter ticks per second
    float frameInterval;    // ticks per frame
    int64_t lastFrameCount; // counter when the last frame started
    int64_t nowCount;       // counter at the latest due test
};

struct FrameClock {
    float frequency; // ticks per second, rounded to float
    float lastCount; // counter at the previous reading, rounded to float
};

extern FramePacer framePacer;
extern FrameClock frameClock;

void frameClockStart();
float frameClockElapsed();

void framePacerStart();
// Reads the counter; true when the next frame is due.
bool frameIsDue();
// Notes the start of a frame with a fresh counter reading.
void framePacerMarkFrameStart();
