/*
 * Checks the idle logic with plain numbers, without a display or real waiting. Server settings in
 * seconds first become one threshold in milliseconds for each question. An IdlePeriod is then fed
 * pairs of clock reading and idle time through noteIdleTime, and the same idle time goes to
 * takeDueQuestions and millisecondsUntilNextQuestion. The period remembers what was asked, so the
 * order of calls within a test matters.
 */
#include "power/idle_questions.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

struct ThresholdCase {
    const char* name;
    int screenSaver;
    bool dpmsEnabled;
    int standby, suspend, off;
    long expected[idleQuestionCount];
};

// A zero timeout yields a zero threshold, which means the question is not asked. Low power takes
// the smaller non-zero value of standby and suspend: 300 and 120 give 120000. It drops to 0 when
// power-off comes no later, as with 600, 600 and 300.
const ThresholdCase thresholdCases[] = {
    {"saver only", 600, false, 120, 300, 900, {600000, 0, 0}},
    {"saver off, DPMS disabled", 0, false, 120, 300, 900, {0, 0, 0}},
    {"earlier of standby and suspend", 0, true, 300, 120, 900, {0, 120000, 900000}},
    {"standby alone", 0, true, 120, 0, 0, {0, 120000, 0}},
    {"suspend alone", 0, true, 0, 240, 0, {0, 240000, 0}},
    {"power-off first skips low power", 10, true, 600, 600, 300, {10000, 0, 300000}},
    {"power-off at the same time skips low power", 10, true, 300, 0, 300, {10000, 0, 300000}},
    {"all DPMS timeouts zero", 5, true, 0, 0, 0, {5000, 0, 0}},
};

TEST(IdleThresholds, FromServerSettings) {
    for (const ThresholdCase& c : thresholdCases) {
        SCOPED_TRACE(c.name);
        const IdleThresholds t =
            idleThresholds(c.screenSaver, c.dpmsEnabled, c.standby, c.suspend, c.off);
        for (int q = 0; q < idleQuestionCount; ++q)
            EXPECT_EQ(t.milliseconds[q], c.expected[q]) << "question " << q;
    }
}

IdleThresholds thresholds(long saver, long lowPower, long off) {
    IdleThresholds t;
    t.milliseconds[ScreenSaveQuestion] = saver;
    t.milliseconds[LowPowerQuestion] = lowPower;
    t.milliseconds[PowerOffQuestion] = off;
    return t;
}

TEST(IdleQuestions, EachAskedOnceAsTheIdleTimeReachesIt) {
    const IdleThresholds t = thresholds(2000, 0, 0);
    IdlePeriod period;
    noteIdleTime(period, 10000, 1500);
    EXPECT_TRUE(takeDueQuestions(period, t, 1500).empty());
    // The timeout is 2000 ms and 1500 ms have passed, so 500 ms remain.
    EXPECT_EQ(millisecondsUntilNextQuestion(period, t, 1500), 500);

    noteIdleTime(period, 10500, 2000);
    EXPECT_EQ(takeDueQuestions(period, t, 2000), std::vector<IdleQuestion>{ScreenSaveQuestion});
    // Refused or not, the same idle period does not ask again.
    noteIdleTime(period, 20000, 11500);
    EXPECT_TRUE(takeDueQuestions(period, t, 11500).empty());
    // With its only question already asked, the period has nothing left to wait for, which is
    // reported as -1 and not as 0.
    EXPECT_EQ(millisecondsUntilNextQuestion(period, t, 11500), -1);
}

TEST(IdleQuestions, SeveralDueAtOnceComeInThresholdOrder) {
    const IdleThresholds t = thresholds(9000, 3000, 6000);
    IdlePeriod period;
    noteIdleTime(period, 50000, 9500);
    // The order follows the thresholds 3000, 6000 and 9000, not the order of the enumerators.
    EXPECT_EQ(takeDueQuestions(period, t, 9500),
              (std::vector<IdleQuestion>{LowPowerQuestion, PowerOffQuestion, ScreenSaveQuestion}));
}

TEST(IdleQuestions, NextDueIsTheNearestNotYetAsked) {
    const IdleThresholds t = thresholds(9000, 3000, 6000);
    IdlePeriod period;
    noteIdleTime(period, 50000, 3500);
    EXPECT_EQ(takeDueQuestions(period, t, 3500), std::vector<IdleQuestion>{LowPowerQuestion});
    // Low power at 3000 is already asked, so the next is power-off: 6000 - 3500 = 2500.
    EXPECT_EQ(millisecondsUntilNextQuestion(period, t, 3500), 2500);
}

TEST(IdleQuestions, InputStartsANewPeriodThatAsksAgain) {
    const IdleThresholds t = thresholds(2000, 0, 0);
    IdlePeriod period;
    EXPECT_FALSE(noteIdleTime(period, 10000, 2500)); // the first reading only starts
    EXPECT_EQ(takeDueQuestions(period, t, 2500).size(), 1u);
    // Input at 10 100 ms; read 2.1 s later the idle time has reached the timeout again.
    EXPECT_TRUE(noteIdleTime(period, 12200, 2100));
    // The readings place the last input at 10000 - 2500 = 7500 and then at 12200 - 2100 = 10100,
    // so a new period has begun although the idle time is again past 2000.
    EXPECT_EQ(takeDueQuestions(period, t, 2100), std::vector<IdleQuestion>{ScreenSaveQuestion});
}

TEST(IdleQuestions, ReadingLatencyIsNotInput) {
    const IdleThresholds t = thresholds(2000, 0, 0);
    IdlePeriod period;
    noteIdleTime(period, 10000, 2500);
    takeDueQuestions(period, t, 2500);
    // The same period read again with the round trip's wobble, either way.
    for (long wobble : {-300L, -40L, 0L, 40L, 300L}) {
        SCOPED_TRACE(wobble);
        // The implied moment of input is 11000 - (3500 - wobble), that is 7500 + wobble. A shift
        // of up to 300 ms either way from the first reading's 7500 must not count as input.
        EXPECT_FALSE(noteIdleTime(period, 11000, 3500 - wobble));
        EXPECT_TRUE(takeDueQuestions(period, t, 3500 - wobble).empty());
    }
}

TEST(IdleQuestions, NoThresholdsNoQuestions) {
    const IdleThresholds t = thresholds(0, 0, 0);
    IdlePeriod period;
    noteIdleTime(period, 10000, 1000000);
    EXPECT_TRUE(takeDueQuestions(period, t, 1000000).empty());
    EXPECT_EQ(millisecondsUntilNextQuestion(period, t, 1000000), -1);
}

} // namespace
