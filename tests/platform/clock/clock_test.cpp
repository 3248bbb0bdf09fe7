// The clock concern: the counter's frequency, its order, and how the tick
// count and Sleep relate to it.
#include <windows.h>

#include <gtest/gtest.h>

namespace {

int64_t counter() {
    LARGE_INTEGER now;
    EXPECT_TRUE(QueryPerformanceCounter(&now));
    return now.QuadPart;
}

TEST(PerformanceCounter, CountsHundredNanosecondTicks) {
    LARGE_INTEGER frequency;
    ASSERT_TRUE(QueryPerformanceFrequency(&frequency));
    EXPECT_EQ(frequency.QuadPart, 10000000);
}

TEST(PerformanceCounter, NeverGoesBack) {
    int64_t previous = counter();
    EXPECT_GT(previous, 0);
    for (int i = 0; i < 100000; ++i) {
        const int64_t now = counter();
        ASSERT_GE(now, previous);
        previous = now;
    }
}

TEST(PerformanceCounter, TickCountIsTheSameClockInMilliseconds) {
    for (int i = 0; i < 1000; ++i) {
        const int64_t before = counter();
        const DWORD ticks = GetTickCount();
        const int64_t after = counter();
        ASSERT_GE(ticks, static_cast<DWORD>(before / 10000));
        ASSERT_LE(ticks, static_cast<DWORD>(after / 10000));
    }
}

TEST(PerformanceCounter, SleepWaitsAtLeastItsTime) {
    // A lower bound only: how much longer a sleep takes is the scheduler's.
    for (DWORD milliseconds : {0u, 1u, 15u, 40u}) {
        const int64_t before = counter();
        Sleep(milliseconds);
        EXPECT_GE(counter() - before, static_cast<int64_t>(milliseconds) * 10000) << milliseconds;
    }
}

} // namespace
