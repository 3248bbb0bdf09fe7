#include "window/window_lifecycle.h"

#include <vector>

namespace layer {

namespace {
std::vector<WindowListener> listeners;
} // namespace

void addWindowListener(const WindowListener& listener) {
    listeners.push_back(listener);
}

// Copies: a listener may subscribe another while it is told.
void notifyTopLevelShown(HWND window) {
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

} // namespace layer
