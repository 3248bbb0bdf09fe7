/*
 * Keeps the live window handles, the X windows that lead to them and the list of top-levels, and
 * tells subscribed listeners about window events. Each notify function calls the listeners in the
 * order they subscribed and skips those that left that callback unset.
 */
#include "window/window_record.h"

#include "window/window_lifecycle.h"

#include <algorithm>
#include <unordered_map>
#include <unordered_set>

namespace {
std::unordered_set<HWND> liveWindows;
std::unordered_map<Window, HWND> byXWindow;
std::vector<HWND> topLevels;
} // namespace

bool isLiveWindow(HWND window) {
    return window && liveWindows.count(window) != 0;
}

HWND windowFromXWindow(Window xwindow) {
    auto found = byXWindow.find(xwindow);
    return found == byXWindow.end() ? nullptr : found->second;
}

void registerXWindow(Window xwindow, HWND window) {
    byXWindow[xwindow] = window;
    if (liveWindows.insert(window).second && !window->parent)
        topLevels.push_back(window);
}

void forgetXWindow(Window xwindow) {
    auto found = byXWindow.find(xwindow);
    if (found == byXWindow.end())
        return;
    HWND window = found->second;
    byXWindow.erase(found);
    // With a main X window 20 and a GL child 21, forgetting 21 drops just its map entry, while
    // forgetting 20 also ends the handle's life. An entry for 21 would survive that, so 21 has to
    // be forgotten while the record still exists.
    if (window->xwindow == xwindow) {
        liveWindows.erase(window);
        topLevels.erase(std::remove(topLevels.begin(), topLevels.end(), window), topLevels.end());
    }
}

const std::vector<HWND>& topLevelWindows() {
    return topLevels;
}

HWND topLevelOf(HWND window) {
    while (window && window->parent)
        window = window->parent;
    return window;
}

bool isDescendant(HWND ancestor, HWND window) {
    for (; window; window = window->parent)
        if (window == ancestor)
            return true;
    return false;
}

namespace {
// Entries are never removed, so whatever a callback refers to must stay valid for as long as
// events can be sent.
std::vector<WindowListener> listeners;
} // namespace

void addWindowListener(const WindowListener& listener) {
    listeners.push_back(listener);
}

// Copies: a listener may subscribe another while it is told.
void notifyTopLevelShown(HWND window) {
    // Adding to `listeners` may move its elements, which would break a loop over the vector
    // itself. A listener added during this round first hears of the next event.
    for (const WindowListener& l : std::vector<WindowListener>(listeners))
        if (l.topLevelShown)
            l.topLevelShown(window);
}

void notifyTopLevelGone(HWND window) {
    for (const WindowListener& l : std::vector<WindowListener>(listeners))
        if (l.topLevelGone)
            l.topLevelGone(window);
}

void notifyDestroyed(HWND window) {
    for (const WindowListener& l : std::vector<WindowListener>(listeners))
        if (l.destroyed)
            l.destroyed(window);
}

void notifyScreenSaveByDefault() {
    for (const WindowListener& l : std::vector<WindowListener>(listeners))
        if (l.screenSaveByDefault)
            l.screenSaveByDefault();
}

void notifyMonitorPowerByDefault(int level) {
    for (const WindowListener& l : std::vector<WindowListener>(listeners))
        if (l.monitorPowerByDefault)
            l.monitorPowerByDefault(level);
}
