// Keeps the desktop from blanking, powering the monitor down or suspending
// while a window of ours refuses it, as Windows does by asking the foreground
// window first. While one of our top-level windows is shown the X server's
// own saver timer is held back, and the layer asks the window itself when the
// idle time runs out; refusals are also told to the session and to logind.
#include "power/power_watch.h"

#include "messages/message_queue.h"
#include "power/bus_link.h"
#include "power/idle_questions.h"
#include "power/session_inhibit.h"
#include "power/sleep_lock.h"
#include "power/window_questions.h"
#include "power/x_dpms.h"
#include "power/x_screen_saver.h"
#include "process/exit_hooks.h"
#include "window/window_lifecycle.h"
#include "window/window_record.h"

#include <algorithm>
#include <chrono>
#include <string>
#include <vector>

namespace {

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

std::vector<WatchedWindow> watched; // in the order shown; the last one is active
SessionInhibition sessionInhibition;
HWND inhibitionOwner = nullptr;
IdlePeriod idlePeriod;
long nextCheckMs = 0;
int busy = 0; // while a window answers, the queue's timer must not ask again
bool timerAdded = false;
bool exitHookAdded = false;

long nowMs() {
    using namespace std::chrono;
    return static_cast<long>(
        duration_cast<milliseconds>(steady_clock::now().time_since_epoch()).count());
}

WatchedWindow* findWatched(HWND window) {
    for (WatchedWindow& record : watched)
        if (record.window == window)
            return &record;
    return nullptr;
}

// The most recently shown of our windows that is still on screen.
HWND activeWindow() {
    for (auto it = watched.rbegin(); it != watched.rend(); ++it)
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
    if (sessionInhibition.held && inhibitionOwner != wanted) {
        releaseSessionScreenSaver(sessionInhibition);
        inhibitionOwner = nullptr;
    }
    if (wanted && !sessionInhibition.held) {
        sessionInhibition = inhibitSessionScreenSaver(record->className.c_str(), inhibitReason);
        inhibitionOwner = sessionInhibition.held ? wanted : nullptr;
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
    nextCheckMs = nowMs() + checkIntervalMs;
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
    noteIdleTime(idlePeriod, readAt, saver.idleMs);
    for (IdleQuestion question : takeDueQuestions(idlePeriod, thresholds, saver.idleMs)) {
        const HWND window = activeWindow();
        if (!window)
            break;
        if (question == ScreenSaveQuestion)
            askScreenSave(window);
        else
            askMonitorPower(window, question);
    }
    const long untilNext = millisecondsUntilNextQuestion(idlePeriod, thresholds, saver.idleMs);
    const long delay = untilNext < 0 ? checkIntervalMs
                                     : std::clamp(untilNext, shortestCheckDelayMs, checkIntervalMs);
    nextCheckMs = nowMs() + delay;
}

long millisecondsUntilCheck() {
    if (busy > 0 || watched.empty() || !screenSaverExtensionPresent())
        return -1;
    return std::max(0L, nextCheckMs - nowMs());
}

void runCheck() {
    ++busy;
    checkIdleTime();
    --busy;
}

// Undoes what the layer changed on the desktop; a second run finds nothing to do.
void restoreDesktop() {
    ++busy;
    for (WatchedWindow& record : watched)
        releaseSleepLock(record.sleepLock);
    watched.clear();
    releaseSessionScreenSaver(sessionInhibition);
    inhibitionOwner = nullptr;
    setScreenSaverSuspended(false);
    closeBusConnections();
    idlePeriod = IdlePeriod();
    exitHookAdded = false;
    --busy;
}

void startWatching() {
    if (!timerAdded) {
        addQueueTimer({millisecondsUntilCheck, runCheck});
        timerAdded = true;
    }
    if (!exitHookAdded) {
        addExitHook(restoreDesktop);
        exitHookAdded = true;
    }
}

void topLevelWindowShown(HWND window) {
    if (!isLiveWindow(window) || findWatched(window))
        return;
    startWatching();
    WatchedWindow record;
    record.window = window;
    record.className = window->windowClass ? window->windowClass->name : std::string();
    watched.push_back(record);
    setScreenSaverSuspended(true);

    ++busy;
    const bool refusedScreenSave = screenSaveRefusedAtShow(window);
    const bool refusedSuspend = findWatched(window) && suspendRefused(window);
    --busy;
    WatchedWindow* shown = findWatched(window);
    if (!shown)
        return; // gone while answering
    shown->refusedScreenSave = refusedScreenSave;
    if (refusedSuspend)
        shown->sleepLock = takeSleepLock(shown->className.c_str(), inhibitReason);
    updateSessionInhibition();
    nextCheckMs = nowMs();
}

void topLevelWindowGone(HWND window) {
    auto it = std::find_if(watched.begin(), watched.end(), [window](const WatchedWindow& record) {
        return record.window == window;
    });
    if (it == watched.end())
        return;
    releaseSleepLock(it->sleepLock);
    watched.erase(it);
    if (inhibitionOwner == window) {
        releaseSessionScreenSaver(sessionInhibition);
        inhibitionOwner = nullptr;
    }
    updateSessionInhibition();
    if (watched.empty()) {
        setScreenSaverSuspended(false);
        idlePeriod = IdlePeriod();
    }
}

} // namespace

void startPowerWatch() {
    WindowListener listener;
    listener.topLevelShown = topLevelWindowShown;
    listener.topLevelGone = topLevelWindowGone;
    listener.screenSaveByDefault = screenSaverRequestedByDefaultHandling;
    listener.monitorPowerByDefault = setMonitorPower;
    addWindowListener(listener);
}
