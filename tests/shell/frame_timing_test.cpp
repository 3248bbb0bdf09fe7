#include "fake_windows_api.h"
#include "shell/frame_timing.h"

#include <gtest/gtest.h>

#include <cmath>

namespace {

class FrameTiming : public ::testing::Test {
  protected:
    void SetUp() override {
        fake::reset();
        framePacer = {0, 0.0f, 0, 0};
        frameClock = {0.0f, 0.0f};
    }
};

TEST_F(FrameTiming, FrameIntervalIsTheFloatNearestFrequencyOverSixty) {
    framePacerStart();
    EXPECT_EQ(framePacer.frequency, 10000000);
    // 10^7 / 60 = 166666.666..., whose nearest float is 166666 + 43/64.
    EXPECT_EQ(framePacer.frameInterval, 166666.671875f);
}

TEST_F(FrameTiming, DueTestAddsInDoublePrecision) {
    framePacerStart();
    const struct {
        long long last, now;
        bool due;
    } cases[] = {
        {0, 1000000000, true},        // the first frame is due at once
        {1000, 1000 + 166666, false}, // just short of one interval
        {1000, 1000 + 166667, true},  // just past it
        {1000000000000000LL, 1000000000000000LL + 166666, false},
        {1000000000000000LL, 1000000000000000LL + 166667, true}, // float sums would blur this
    };
    for (const auto& c : cases) {
        framePacer.lastFrameCount = c.last;
        fake::state().counter = c.now;
        EXPECT_EQ(frameIsDue(), c.due) << c.last << " -> " << c.now;
        EXPECT_EQ(framePacer.nowCount, c.now);
    }
}

TEST_F(FrameTiming, FrameStartTakesAFreshReading) {
    fake::state().counter = 5000;
    framePacerMarkFrameStart();
    EXPECT_EQ(framePacer.lastFrameCount, 5000);
}

TEST_F(FrameTiming, ElapsedSecondsNearZeroCounter) {
    fake::state().counter = 0;
    frameClockStart();
    fake::state().counter = 166667;
    EXPECT_FLOAT_EQ(frameClockElapsed(), 0.0166667f);
    fake::state().counter = 166667 + 5000000;
    EXPECT_FLOAT_EQ(frameClockElapsed(), 0.5f);
}

// With a large counter the float rounding quantises dt to the float spacing
// there; once the spacing exceeds a frame some frames get 0, yet the sum of
// the steps tracks the time that passed.
TEST_F(FrameTiming, ElapsedSecondsComeInStepsOfTheFloatSpacing) {
    const struct {
        long long start;
        long long spacing; // float spacing at that magnitude, in ticks
        bool someFramesGetZero;
    } cases[] = {
        {1LL << 37, 1LL << 14, false}, // about 3.8 hours of uptime: 1.6 ms steps
        {1LL << 40, 1LL << 17, false}, // about 30 hours: 13 ms steps
        {1LL << 42, 1LL << 19, true},  // about 122 hours: 52 ms steps, beyond a frame
    };
    for (const auto& c : cases) {
        fake::state().counter = c.start;
        frameClockStart();
        double sum = 0;
        int zeros = 0;
        const int frames = 600;
        for (int i = 1; i <= frames; ++i) {
            fake::state().counter = c.start + i * 166667LL;
            const float dt = frameClockElapsed();
            const double ticks = static_cast<double>(dt) * 1e7;
            const double steps = ticks / static_cast<double>(c.spacing);
            EXPECT_NEAR(steps, std::round(steps), 1e-3) << "dt " << dt << " at " << c.start;
            zeros += dt == 0.0f;
            sum += dt;
        }
        EXPECT_EQ(zeros > 0, c.someFramesGetZero) << c.start;
        const double elapsed = frames * 166667.0 / 1e7;
        EXPECT_NEAR(sum, elapsed, static_cast<double>(c.spacing) / 1e7 + 1e-4) << c.start;
    }
}

} // namespace
