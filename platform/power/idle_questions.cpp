/*
 * Works out from numbers passed in when each idle question falls due; no clock or server is read
 * here. idleThresholds turns the settings into milliseconds, and the period carries the state
 * between calls. For each reading, call noteIdleTime first, as it may clear the asked flags that
 * takeDueQuestions sets and millisecondsUntilNextQuestion skips.
 */
#include "power/idle_questions.h"

#include <algorithm>

namespace {

// Reading the idle time takes a round trip, so the period's start wobbles by
// the latency. Input after a question moves it by at least the question's
// threshold (a whole second or more), far beyond this.
const long periodStartTolerance = 500;

long toMilliseconds(int seconds) {
    return seconds > 0 ? static_cast<long>(seconds) * 1000 : 0;
}

} // namespace

IdleThresholds idleThresholds(int screenSaverTimeout, bool dpmsEnabled, int standbyTimeout,
                              int suspendTimeout, int offTimeout) {
    IdleThresholds thresholds;
    thresholds.milliseconds[ScreenSaveQuestion] = toMilliseconds(screenSaverTimeout);
    if (!dpmsEnabled)
        return thresholds;
    const long standby = toMilliseconds(standbyTimeout);
    const long suspend = toMilliseconds(suspendTimeout);
    const long off = toMilliseconds(offTimeout);
    // With one timeout at 0, max picks the other, where min would pick the 0 and lose it: standby
    // 0 and suspend 600 give 600000.
    long lowPower = standby && suspend ? std::min(standby, suspend) : std::max(standby, suspend);
    if (off && lowPower >= off)
        lowPower = 0;
    thresholds.milliseconds[LowPowerQuestion] = lowPower;
    thresholds.milliseconds[PowerOffQuestion] = off;
    return thresholds;
}

bool noteIdleTime(IdlePeriod& period, long nowMs, long idleMs) {
    const long start = nowMs - std::max(0L, idleMs);
    // A start within the tolerance leaves startMs alone, so wobbles cannot add up over many
    // readings. With startMs 10000, a start of 10400 keeps the period and 10600 opens a new one.
    if (period.known && start <= period.startMs + periodStartTolerance)
        return false;
    // The first reading sets up a period but returns false, as none ended.
    const bool newPeriod = period.known;
    period = IdlePeriod();
    period.known = true;
    period.startMs = start;
    return newPeriod;
}

std::vector<IdleQuestion> takeDueQuestions(IdlePeriod& period, const IdleThresholds& thresholds,
                                           long idleMs) {
    std::vector<IdleQuestion> due;
    for (int q = 0; q < idleQuestionCount; ++q) {
        const long threshold = thresholds.milliseconds[q];
        if (threshold > 0 && idleMs >= threshold && !period.asked[q])
            due.push_back(static_cast<IdleQuestion>(q));
    }
    // Stable, so questions with equal thresholds keep the enum's order.
    std::stable_sort(due.begin(), due.end(), [&thresholds](IdleQuestion a, IdleQuestion b) {
        return thresholds.milliseconds[a] < thresholds.milliseconds[b];
    });
    for (IdleQuestion q : due)
        period.asked[q] = true;
    return due;
}

long millisecondsUntilNextQuestion(const IdlePeriod& period, const IdleThresholds& thresholds,
                                   long idleMs) {
    long next = -1;
    for (int q = 0; q < idleQuestionCount; ++q) {
        const long threshold = thresholds.milliseconds[q];
        if (threshold <= 0 || period.asked[q])
            continue;
        // An overdue question gives 0, distinct from -1 for none.
        const long remaining = std::max(0L, threshold - idleMs);
        if (next < 0 || remaining < next)
            next = remaining;
    }
    return next;
}
