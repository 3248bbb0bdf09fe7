// When the layer puts the screen-saver and monitor-power questions to the
// active window: as the idle time reaches each of the X server's timeouts,
// once per idle period (input starts a new one).
#pragma once

#include <vector>

enum IdleQuestion { ScreenSaveQuestion, LowPowerQuestion, PowerOffQuestion, idleQuestionCount };

// Idle milliseconds at which each question falls due; 0 for never.
struct IdleThresholds {
    long milliseconds[idleQuestionCount] = {};
};

struct IdlePeriod {
    bool known = false;
    long startMs = 0; // when the idle time began, on the caller's monotonic clock
    bool asked[idleQuestionCount] = {};
};

// From the server's settings in seconds (0 means never). The DPMS standby and
// suspend timeouts both mean low power; the earlier one counts, and only when
// it comes before power-off.
IdleThresholds idleThresholds(int screenSaverTimeout, bool dpmsEnabled, int standbyTimeout,
                              int suspendTimeout, int offTimeout);

// Notes the idle time read at `nowMs`. When the idle time began clearly later
// than the period known so far, input came in between: a new period starts and
// nothing is asked yet in it. Returns whether a new period started.
bool noteIdleTime(IdlePeriod& period, long nowMs, long idleMs);

// The questions due at this idle time and not yet asked in this period, in the
// order of their thresholds; they count as asked from here on.
std::vector<IdleQuestion> takeDueQuestions(IdlePeriod& period, const IdleThresholds& thresholds,
                                           long idleMs);

// Further idle milliseconds until the next question not yet asked, or -1 for none.
long millisecondsUntilNextQuestion(const IdlePeriod& period, const IdleThresholds& thresholds,
                                   long idleMs);
