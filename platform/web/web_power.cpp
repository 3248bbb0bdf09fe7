#include "web/web_power.h"

#include "process/module.h"
#include "web/web_window.h"

#include <emscripten.h>

#include <algorithm>
#include <vector>

namespace layer {

namespace {

EM_JS(void, webStartWakeLock, (), {
    var layer = Module.introLayer;
    var lock = {holders : {}, sentinel : null, pending : false};
    layer.wakeLock = lock;
    var held = function() {
        return Object.keys(lock.holders).length > 0;
    };
    lock.request = function() {
        if (!navigator.wakeLock) {
            console.error("intro: this browser has no Screen Wake Lock; the screen may blank");
            return;
        }
        if (lock.pending || (lock.sentinel && !lock.sentinel.released))
            return;
        lock.pending = true;
        navigator.wakeLock.request("screen")
            .then(function(sentinel) {
                lock.pending = false;
                if (held())
                    lock.sentinel = sentinel;
                else
                    sentinel.release();
            })
            .catch(function(error) {
                lock.pending = false;
                console.error("intro: the screen wake lock was refused: " + error.message);
            });
    };
    lock.release = function() {
        if (lock.sentinel) {
            lock.sentinel.release();
            lock.sentinel = null;
        }
    };
    lock.onVisibilityChange = function() {
        if (document.visibilityState == "visible" && held())
            lock.request();
    };
    document.addEventListener("visibilitychange", lock.onVisibilityChange);
    lock.take = function(id) {
        lock.holders[id] = true;
        lock.request();
    };
    lock.drop = function(id) {
        delete lock.holders[id];
        if (!held())
            lock.release();
    };
});

// At the instance's end: nothing held, and nothing of the page's left pointing
// at the instance, which could then not be collected.
EM_JS(void, webStopWakeLock, (), {
    var lock = Module.introLayer.wakeLock;
    lock.holders = {};
    lock.release();
    document.removeEventListener("visibilitychange", lock.onVisibilityChange);
});

EM_JS(void, webTakeWakeLock, (int id), { Module.introLayer.wakeLock.take(id); });
EM_JS(void, webDropWakeLock, (int id), {
    var layer = Module.introLayer;
    if (layer && layer.wakeLock)
        layer.wakeLock.drop(id);
});

// The question being asked, and whether the default handling was reached.
bool asking = false;
bool reachedDefaultHandling = false;
std::vector<int> holders;

void stopPower() {
    holders.clear();
    webStopWakeLock();
}

void askWhetherTheWindowRefusesTheSaver(HWND window) {
    if (std::find(holders.begin(), holders.end(), window->id) != holders.end())
        return;
    const bool outerAsking = asking;
    const bool outerReached = reachedDefaultHandling;
    asking = true;
    reachedDefaultHandling = false;
    SendMessageA(window, WM_SYSCOMMAND, SC_SCREENSAVE, 0);
    const bool refused = !reachedDefaultHandling;
    asking = outerAsking;
    reachedDefaultHandling = outerReached;
    if (!refused || !isLivePageWindow(window))
        return;
    holders.push_back(window->id);
    webTakeWakeLock(window->id);
}

void dropTheWindowsWakeLock(HWND window) {
    auto found = std::find(holders.begin(), holders.end(), window->id);
    if (found == holders.end())
        return;
    holders.erase(found);
    webDropWakeLock(window->id);
}

// Nothing starts a saver from the page: a default handling outside a question does nothing.
void noteDefaultHandlingReached() {
    if (asking)
        reachedDefaultHandling = true;
}

} // namespace

void startPower() {
    webStartWakeLock();
    watchTopLevelWindows(askWhetherTheWindowRefusesTheSaver, dropTheWindowsWakeLock,
                         noteDefaultHandlingReached);
    addExitHook(stopPower);
}

} // namespace layer
