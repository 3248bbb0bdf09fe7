#include "fake_windows_api.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"

#include <gtest/gtest.h>

namespace {

constexpr long long interval = 166667; // ticks of one frame at 10 MHz, rounded up

class FrameLoop : public ::testing::Test {
  protected:
    void SetUp() override {
        fake::reset();
        framePacer = {0, 0.0f, 0, 0};
        fake::state().counter = 1000000000;
        frameClockStart();
        framePacerStart();
        fake::state().counterReads = 0;
    }
    void quitAfterFrames(int frames) {
        fake::state().onDraw = [frames] {
            if (fake::state().framesDrawn == frames)
                fake::state().queue.push_back(fake::message(WM_QUIT));
        };
    }
    HDC dc = reinterpret_cast<HDC>(0x2000);
};

TEST_F(FrameLoop, FirstPassWithAnEmptyQueueDrawsAtOnce) {
    quitAfterFrames(1);
    runFrameLoop(dc);
    EXPECT_EQ(fake::state().framesDrawn, 1);
    // advance, draw, swap, in that order
    EXPECT_LT(fake::indexOf("advanceScene"), fake::indexOf("drawSceneFrame"));
    EXPECT_LT(fake::indexOf("drawSceneFrame"), fake::indexOf("SwapBuffers"));
}

TEST_F(FrameLoop, NoFrameWhileMessagesKeepComing) {
    for (int i = 0; i < 200; ++i)
        fake::state().queue.push_back(fake::message(WM_MOUSEMOVE));
    fake::state().queue.push_back(fake::message(WM_QUIT));
    fake::state().onCounterRead = [] { fake::state().counter += interval; };
    runFrameLoop(dc);
    EXPECT_EQ(fake::state().framesDrawn, 0);
    EXPECT_EQ(fake::state().dispatched.size(), 201u);
    EXPECT_EQ(fake::state().counterReads, 0); // only an empty queue asks the time
}

TEST_F(FrameLoop, EndsRightAfterQuitIsDispatched) {
    fake::state().queue = {fake::message(WM_KEYDOWN), fake::message(WM_QUIT),
                           fake::message(WM_PAINT)};
    runFrameLoop(dc);
    ASSERT_EQ(fake::state().dispatched.size(), 2u);
    EXPECT_EQ(fake::state().dispatched.back().message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(fake::state().framesDrawn, 0);
    EXPECT_EQ(fake::state().queue.size(), 1u); // the paint after the quit was never taken
}

TEST_F(FrameLoop, FramesAreDueOneIntervalApartAndCostThreeReadings) {
    // Each counter reading lets 1000 ticks pass, as a busy poll would.
    fake::state().onCounterRead = [] { fake::state().counter += 1000; };
    std::vector<long long> starts;
    fake::state().onDraw = [&] {
        starts.push_back(framePacer.lastFrameCount);
        if (starts.size() == 4)
            fake::state().queue.push_back(fake::message(WM_QUIT));
    };
    runFrameLoop(dc);
    ASSERT_EQ(starts.size(), 4u);
    for (size_t i = 1; i < starts.size(); ++i) {
        EXPECT_GE(starts[i] - starts[i - 1], interval);
        EXPECT_LT(starts[i] - starts[i - 1], interval + 3000);
    }
    const int idlePasses = fake::state().counterReads - 3 * 4;
    EXPECT_GT(idlePasses, 100); // between frames the loop only polls, one reading a pass
}

TEST_F(FrameLoop, LateFrameIsFollowedAtOnceWithoutCatchUp) {
    // Each reading lets 1000 ticks pass; a frame costs three, so two frames
    // drawn back to back are about 3000 ticks apart.
    fake::state().onCounterRead = [] { fake::state().counter += 1000; };
    std::vector<long long> drawnAt; // the counter when each frame was drawn
    fake::state().onDraw = [&] {
        drawnAt.push_back(fake::state().counter);
        if (drawnAt.size() == 2)
            fake::state().counter += 5 * interval; // this frame takes five intervals
        if (drawnAt.size() == 5)
            fake::state().queue.push_back(fake::message(WM_QUIT));
    };
    runFrameLoop(dc);
    ASSERT_EQ(drawnAt.size(), 5u);
    // The frame after the slow one is late: it starts as soon as the slow one is done...
    EXPECT_GE(drawnAt[2] - drawnAt[1], 5 * interval);
    EXPECT_LT(drawnAt[2] - drawnAt[1], 5 * interval + 5000);
    EXPECT_NEAR(fake::state().dts[2], 5 * interval / 1e7, 1e-3);
    // ...and the next falls due one interval after the late frame's start, not
    // after its due time: the missed frames are not made up in a burst.
    for (size_t i = 3; i < drawnAt.size(); ++i) {
        EXPECT_GE(drawnAt[i] - drawnAt[i - 1], interval) << "frame " << i;
        EXPECT_LT(drawnAt[i] - drawnAt[i - 1], interval + 3000) << "frame " << i;
    }
}

} // namespace
