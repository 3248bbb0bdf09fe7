// Where other concerns of the layer hear from windows: top-level windows coming
// and going, records going away, and the system commands whose default handling
// belongs to the desktop. Each concern subscribes itself; the layer's start-up
// (start/layer_start.cpp) says which ones do.
#pragma once

#include <windows.h>

namespace layer {

// Any member may be null.
struct WindowListener {
    // After a top-level window made by CreateWindowExA has been shown.
    void (*topLevelShown)(HWND window) = nullptr;
    // Before a top-level window is destroyed or hidden.
    void (*topLevelGone)(HWND window) = nullptr;
    // As a window's record goes, after WM_NCDESTROY: its handle is dead from here on.
    void (*destroyed)(HWND window) = nullptr;
    // Another client destroyed the window's X window or its GL child: told
    // while its device context still names the drawable, which is gone.
    void (*xWindowLost)(HWND window) = nullptr;
    // DefWindowProcA reached SC_SCREENSAVE: what lets the screen saver start.
    void (*screenSaveByDefault)() = nullptr;
    // DefWindowProcA reached SC_MONITORPOWER, with its level (-1 on, 1 low, 2 off).
    void (*monitorPowerByDefault)(int level) = nullptr;
};

void addWindowListener(const WindowListener& listener);

// For the window code itself: tells every listener.
void notifyTopLevelShown(HWND window);
void notifyTopLevelGone(HWND window);
void notifyDestroyed(HWND window);
void notifyXWindowLost(HWND window);
void notifyScreenSaveByDefault();
void notifyMonitorPowerByDefault(int level);

} // namespace layer
