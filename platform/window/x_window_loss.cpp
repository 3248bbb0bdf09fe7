#include "window/x_window_loss.h"

#include "window/device_context.h"
#include "window/window_lifecycle.h"
#include "window/window_record.h"

namespace layer {

namespace {

void loseGlChild(HWND window) {
    forgetXWindow(window->glWindow);
    window->glWindow = 0;
    if (window->dc)
        window->dc->drawable = 0;
}

// The colormap outlives its window on the server: the record still frees it.
void loseWithChildren(HWND window) {
    notifyXWindowLost(window);
    if (window->glWindow)
        loseGlChild(window);
    forgetXWindow(window->xwindow);
    window->xwindow = 0;
    if (window->dc)
        window->dc->drawable = 0;
    window->needsPaint = false;
    window->xWindowLost = true;
    for (HWND child : window->children)
        loseWithChildren(child);
}

} // namespace

bool loseXWindow(HWND window, Window xwindow) {
    const bool first = !window->xWindowLost;
    if (xwindow == window->xwindow) {
        loseWithChildren(window);
    } else if (xwindow == window->glWindow) {
        notifyXWindowLost(window);
        loseGlChild(window);
        window->xWindowLost = true;
    } else {
        return false;
    }
    return first;
}

} // namespace layer
