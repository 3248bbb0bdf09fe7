/*
 * Both time sources read the same performance counter but keep separate state, so marking a frame
 * for the pacer leaves the animation clock alone. The clock must be started before it is read,
 * because its frequency begins at zero and is a divisor.
 */
#include "shell/frame_timing.h"

#include "shell/display_config.h"

#include <windows.h>

FramePacer framePacer = {0, 0.0f, 0, 0};
FrameClock frameClock = {0.0f, 0.0f};

static int64_t readCounter() {
    LARGE_INTEGER count;
    QueryPerformanceCounter(&count);
    return count.QuadPart;
}

void frameClockStart() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    frameClock.frequency = static_cast<float>(frequency.QuadPart);
    frameClock.lastCount = static_cast<float>(readCounter());
}

// The counter is rounded to float before the difference is taken, so dt comes
// in steps of the float spacing at the counter's magnitude.
float frameClockElapsed() {
    const float now = static_cast<float>(readCounter());
    const float dt = (now - frameClock.lastCount) / frameClock.frequency;
    frameClock.lastCount = now;
    return dt;
}

void framePacerStart() {
    LARGE_INTEGER frequency;
    QueryPerformanceFrequency(&frequency);
    framePacer.frequency = frequency.QuadPart;
    // At 10,000,000 ticks per second and 60 frames the interval is about 166,667 ticks.
    // lastFrameCount stays zero, so the first frame is due once the counter itself exceeds one
    // interval.
    framePacer.frameInterval = static_cast<float>(static_cast<double>(framePacer.frequency) /
                                                  displayConfig.targetFrameRate);
}

bool frameIsDue() {
    framePacer.nowCount = readCounter();
    return static_cast<double>(framePacer.lastFrameCount) +
               static_cast<double>(framePacer.frameInterval) <=
           static_cast<double>(framePacer.nowCount);
}

void framePacerMarkFrameStart() {
    framePacer.lastFrameCount = readCounter();
}
