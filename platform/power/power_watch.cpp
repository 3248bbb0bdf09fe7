// Keeps the desktop from blanking, powering the monitor down or suspending
// while a window of ours refuses it, as Windows does by asking the foreground
// window first. While one of our top-level windows is shown the X server's
// own saver timer is held back, and the layer asks the window itself when the
// idle time runs out; refusals are also told to the session and to logind.
#include "power/power_watch.h"

#include "messages/message_queue.h"
#include "power/bus_link.h"
#include "power/idle_questions.h"
#include "power/inhibitions.h"
#include "power/x_idle.h"
#include "process/module.h"
#include "window/window_lifecycle.h"
#include "window/window_record.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace layer {

namespace {

// The questions Windows puts to a window before it starts the screen saver or
// suspends, put by the layer where nothing asks on Linux. A procedure that
// returns without passing SC_SCREENSAVE to DefWindowProcA has refused it.
struct Question {
    bool onlyLearning;
    bool reachedDefaultHandling;
};

// The innermost question being asked; a procedure may show windows (and so
// be asked again) while it answers.
Question* current = nullptr;

bool refusedScreenSave(HWND window, bool onlyLearning) {
    Question question = {onlyLearning, false};
    Question* outer = current;
    current = &question;
    SendMessageA(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    current = outer;
    return !question.reachedDefaultHandling;
}

// Only learns the answer: the default handling does not start the saver.
bool screenSaveRefusedAtShow(HWND window) {
    return refusedScreenSave(window, true);
}

// The real question when the idle time has run out: the default handling starts the saver.
bool screenSaveRefusedAtTimeout(HWND window) {
    return refusedScreenSave(window, false);
}

// PBT_APMQUERYSUSPEND, answered with BROADCAST_QUERY_DENY to refuse.
bool suspendRefused(HWND window) {
    return SendMessageA(window, WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, 0) == BROADCAST_QUERY_DENY;
}

// DefWindowProcA's handling of SC_SCREENSAVE: starts the saver, except while
// a window being shown is only asked whether it would let it start.
void screenSaverRequestedByDefaultHandling() {
    if (current) {
        current->reachedDefaultHandling = true;
        if (current->onlyLearning)
            return;
    }
    activateScreenSaverNow();
}

// The watch itself.

const char inhibitReason[] = "Presentation running";
// Idle readings cost a round trip: at most one per this many milliseconds,
// sooner only when a timeout is about to run out.
const long checkIntervalMs = 500;
const long shortestCheckDelayMs = 50;

struct WatchedWindow {
    HWND window = nullptr;
    std::string className;
    bool refusedScreenSave = false;
    int sleepLock = -1;
};

struct PowerWatch {
    std::vector<WatchedWindow> watched; // in the order shown; the last one is active
    SessionInhibition sessionInhibition;
    HWND inhibitionOwner = nullptr;
    IdlePeriod idlePeriod;
    long nextCheckMs = 0;
    int busy = 0; // while a window answers, the queue's timer must not ask again
    bool exitHookAdded = false;
};

PowerWatch watch;

long nowMs() {
    using namespace std::chrono;
    return static_cast<long>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

WatchedWindow* findWatched(HWND window) {
    for (WatchedWindow& record : watch.watched)
        if (record.window == window)
            return &record;
    return nullptr;
}

// The most recently shown of our windows that is still on screen.
HWND activeWindow() {
    for (auto it = watch.watched.rbegin(); it != watch.watched.rend(); ++it)
        if (isLiveWindow(it->window) && it->window->visible)
            return it->window;
    return nullptr;
}

// The session's screen saver stays inhibited while the active window refused
// the last screen-saver question put to it.
void updateSessionInhibition() {
    const HWND active = activeWindow();
    const WatchedWindow* record = active ? findWatched(active) : nullptr;
    const HWND wanted = record && record->refusedScreenSave ? active : nullptr;
    if (watch.sessionInhibition.held && watch.inhibitionOwner != wanted) {
        releaseSessionScreenSaver(watch.sessionInhibition);
        watch.inhibitionOwner = nullptr;
    }
    if (wanted && !watch.sessionInhibition.held) {
        watch.sessionInhibition =
            inhibitSessionScreenSaver(record->className.c_str(), inhibitReason);
        watch.inhibitionOwner = watch.sessionInhibition.held ? wanted : nullptr;
    }
}

void askScreenSave(HWND window) {
    const bool refused = screenSaveRefusedAtTimeout(window);
    if (WatchedWindow* record = findWatched(window))
        record->refusedScreenSave = refused;
    updateSessionInhibition();
}

// The default handling forces the level at once, which is how an answer that
// reached it shows; a refusal keeps the monitor on.
void askMonitorPower(HWND window, IdleQuestion question) {
    const bool off = question == PowerOffQuestion;
    SendMessageA(window, WM_SYSCOMMAND, SC_MONITORPOWER, off ? 2 : 1);
    const DpmsReading after = readDpms();
    if (after.level != (off ? MonitorOff : MonitorStandby) && after.level != MonitorOn)
        forceMonitorOn();
}

void checkIdleTime() {
    watch.nextCheckMs = nowMs() + checkIntervalMs;
    if (!activeWindow())
        return;
    const long readAt = nowMs();
    const ScreenSaverReading saver = readScreenSaver();
    if (!saver.ok)
        return;
    const DpmsReading dpms = readDpms();
    const IdleThresholds thresholds =
        idleThresholds(saver.timeout, dpms.present && dpms.enabled, dpms.standbyTimeout,
                       dpms.suspendTimeout, dpms.offTimeout);
    noteIdleTime(watch.idlePeriod, readAt, saver.idleMs);
    for (IdleQuestion question : takeDueQuestions(watch.idlePeriod, thresholds, saver.idleMs)) {
        const HWND window = activeWindow();
        if (!window)
            break;
        if (question == ScreenSaveQuestion)
            askScreenSave(window);
        else
            askMonitorPower(window, question);
    }
    const long untilNext =
        millisecondsUntilNextQuestion(watch.idlePeriod, thresholds, saver.idleMs);
    const long delay = untilNext < 0 ? checkIntervalMs
                                     : std::clamp(untilNext, shortestCheckDelayMs, checkIntervalMs);
    watch.nextCheckMs = nowMs() + delay;
}

long millisecondsUntilCheck() {
    if (watch.busy > 0 || watch.watched.empty() || !screenSaverExtensionPresent())
        return -1;
    return std::max(0L, watch.nextCheckMs - nowMs());
}

void runCheck() {
    ++watch.busy;
    checkIdleTime();
    --watch.busy;
}

// Undoes what the layer changed on the desktop; a second run finds nothing to do.
void restoreDesktop() {
    ++watch.busy;
    for (WatchedWindow& record : watch.watched)
        releaseSleepLock(record.sleepLock);
    watch.watched.clear();
    releaseSessionScreenSaver(watch.sessionInhibition);
    watch.inhibitionOwner = nullptr;
    setScreenSaverSuspended(false);
    closeBusConnections();
    watch.idlePeriod = IdlePeriod();
    watch.exitHookAdded = false;
    --watch.busy;
}

void startWatching() {
    if (!watch.exitHookAdded) {
        addExitHook(restoreDesktop);
        watch.exitHookAdded = true;
    }
}

void topLevelWindowShown(HWND window) {
    if (!isLiveWindow(window) || findWatched(window))
        return;
    startWatching();
    WatchedWindow record;
    record.window = window;
    record.className = window->windowClass ? window->windowClass->name : std::string();
    watch.watched.push_back(record);
    setScreenSaverSuspended(true);

    ++watch.busy;
    const bool refusedScreenSave = screenSaveRefusedAtShow(window);
    const bool refusedSuspend = findWatched(window) && suspendRefused(window);
    --watch.busy;
    WatchedWindow* shown = findWatched(window);
    if (!shown)
        return; // gone while answering
    shown->refusedScreenSave = refusedScreenSave;
    if (refusedSuspend)
        shown->sleepLock = takeSleepLock(shown->className.c_str(), inhibitReason);
    updateSessionInhibition();
    watch.nextCheckMs = nowMs();
}

void topLevelWindowGone(HWND window) {
    auto it =
        std::find_if(watch.watched.begin(), watch.watched.end(),
                     [window](const WatchedWindow& record) { return record.window == window; });
    if (it == watch.watched.end())
        return;
    releaseSleepLock(it->sleepLock);
    watch.watched.erase(it);
    if (watch.inhibitionOwner == window) {
        releaseSessionScreenSaver(watch.sessionInhibition);
        watch.inhibitionOwner = nullptr;
    }
    updateSessionInhibition();
    if (watch.watched.empty()) {
        setScreenSaverSuspended(false);
        watch.idlePeriod = IdlePeriod();
    }
}

} // namespace

WindowListener powerWatchListener() {
    WindowListener listener;
    listener.topLevelShown = topLevelWindowShown;
    listener.topLevelGone = topLevelWindowGone;
    listener.screenSaveByDefault = screenSaverRequestedByDefaultHandling;
    listener.monitorPowerByDefault = setMonitorPower;
    return listener;
}

QueueTimer powerWatchTimer() {
    return {millisecondsUntilCheck, runCheck};
}

} // namespace layer
