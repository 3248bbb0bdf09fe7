#include "window/window_lifecycle.h"

#include <vector>

namespace layer {

namespace {

std::vector<WindowListener> listeners;

// By index and by copy, as a listener may subscribe another while it is told
// (the newcomer hears from the next time on); a window going needs no memory.
template <typename Tell> void tellEach(Tell tell) {
    const size_t count = listeners.size();
    for (size_t i = 0; i < count; ++i)
        tell(WindowListener(listeners[i]));
}

} // namespace

void addWindowListener(const WindowListener& listener) {
    listeners.push_back(listener);
}

void notifyTopLevelShown(HWND window) {
    tellEach([window](const WindowListener& l) {
        if (l.topLevelShown)
            l.topLevelShown(window);
    });
}

void notifyTopLevelGone(HWND window) {
    tellEach([window](const WindowListener& l) {
        if (l.topLevelGone)
            l.topLevelGone(window);
    });
}

void notifyDestroyed(HWND window) {
    tellEach([window](const WindowListener& l) {
        if (l.destroyed)
            l.destroyed(window);
    });
}

void notifyXWindowLost(HWND window) {
    tellEach([window](const WindowListener& l) {
        if (l.xWindowLost)
            l.xWindowLost(window);
    });
}

void notifyScreenSaveByDefault() {
    tellEach([](const WindowListener& l) {
        if (l.screenSaveByDefault)
            l.screenSaveByDefault();
    });
}

void notifyMonitorPowerByDefault(int level) {
    tellEach([level](const WindowListener& l) {
        if (l.monitorPowerByDefault)
            l.monitorPowerByDefault(level);
    });
}

} // namespace layer
