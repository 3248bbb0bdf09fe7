#include "recorder/scene_clock.h"

#include "scene/scene_state.h"
#include "scene/transition_renderer.h"

#include <GL/gl.h>

namespace {

constexpr int framesPerSlide = static_cast<int>(slideDuration) * timelineFrameRate;

// Two steps, so the slide time is exactly `seconds` whatever it was: from any
// t, t + (-t) is 0, and 0 + seconds is seconds.
void setSlideTime(float seconds) {
    advanceScene(-sceneState.slideTime);
    advanceScene(seconds);
}

void drawAndFollowSlideChange(SceneClock* clock) {
    const int32_t slideBefore = sceneState.currentSlide;
    drawSceneFrame();
    if (sceneState.currentSlide != slideBefore)
        ++clock->slide;
}

} // namespace

SlideMoment slideMomentOfFrame(int64_t frame) {
    if (frame <= 0)
        return {0, 0.0f};
    const int64_t slide = (frame - 1) / framesPerSlide;
    const int64_t frameInSlide = frame - slide * framesPerSlide;
    // Rounded once, from the exact quotient.
    return {slide, static_cast<float>(frameInSlide) / static_cast<float>(timelineFrameRate)};
}

SceneClock startSceneClock() {
    return SceneClock{};
}

void drawSceneAtFrame(SceneClock* clock, int64_t frame) {
    const SlideMoment moment = slideMomentOfFrame(frame);
    if (clock->slide < moment.slide) {
        // Nothing of these frames is kept, so no pixel of them is shaded: a
        // late start costs the slides' geometry only. The next frame redraws
        // all it shows, the capture included.
        glEnable(GL_SCISSOR_TEST);
        glScissor(0, 0, 0, 0);
        while (clock->slide < moment.slide) {
            setSlideTime(slideDuration);
            drawAndFollowSlideChange(clock);
        }
        glDisable(GL_SCISSOR_TEST);
    }
    setSlideTime(moment.slideTime);
    drawAndFollowSlideChange(clock);
}
