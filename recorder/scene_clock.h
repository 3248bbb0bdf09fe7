// The scene's own code driven by frame numbers instead of a clock. Frame n of
// the intro's timeline (60 per second) is what the program draws when exactly
// n / 60 seconds have passed since its first frame: the first slide from slide
// time 0 to 10, every later one from 1/60 to 10, the slide changing after its
// frame at 10 s.
#pragma once

#include <stdint.h>

constexpr int timelineFrameRate = 60;

struct SlideMoment {
    int64_t slide;   // counted from the start, through every cycle
    float slideTime; // seconds since that slide began
};

SlideMoment slideMomentOfFrame(int64_t frame);

// Where the scene stands on the timeline, beside the scene's own state.
struct SceneClock {
    int64_t slide = 0; // the slide the scene shows, counted like SlideMoment's
};

// After initScene and the seed: the scene stands before frame 0.
SceneClock startSceneClock();
// Brings the scene to `frame` (later than the last one drawn) and draws it. A
// slide passed over is drawn once at its end, unseen, since the scene changes
// slides and draws the next rose's parameters only there.
void drawSceneAtFrame(SceneClock* clock, int64_t frame);
