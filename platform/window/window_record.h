// What the layer keeps for each window handle it hands out.
#pragma once

#include <windows.h>

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace layer {
struct WindowClassRecord;
}

// A window's record owns everything made for it: its X window (and the
// properties on it), the GL child window with its colormap, and its device
// context. DestroyWindow is the one path that frees them, in reverse order of
// creation.
struct HWND__ {
    Window xwindow = 0;      // the client area; 0 for the desktop
    Window glWindow = 0;     // a child with the GL visual, when it differs from ours
    Colormap glColormap = 0; // the GL child's, made for its visual
    HWND parent = nullptr;
    std::vector<HWND> children;
    const layer::WindowClassRecord* windowClass = nullptr;
    WNDPROC proc = nullptr;
    DWORD style = 0;
    DWORD exStyle = 0;
    int id = 0; // control id of a child window
    std::string text;
    RECT rect = {0, 0, 0, 0};   // outer rectangle: Windows screen coordinates for top-levels
                                // (the primary monitor at 0, 0), parent client otherwise
    RECT client = {0, 0, 0, 0}; // client area in the same coordinates
    // A top-level whose size the window manager chooses (the fullscreen
    // presentation): its client area keeps the size asked for, and its
    // picture is scaled over the X window's size as the manager gave it.
    bool pictureScaled = false;
    int shownWidth = 0, shownHeight = 0; // the X window's size, once the manager says
    bool visible = false;
    bool needsPaint = false;
    bool destroying = false;
    // Another client destroyed its X window or its GL child: those are 0 from
    // then on, and the layer makes no request on them.
    bool xWindowLost = false;
    HDC dc = nullptr; // made by the first GetDC
    // State of the window's own class (dialog, button), owned by that class.
    void* classData = nullptr;
};

namespace layer {

// The client area's size; never negative.
inline int clientWidth(const HWND__& window) {
    return window.client.right - window.client.left;
}
inline int clientHeight(const HWND__& window) {
    return window.client.bottom - window.client.top;
}

struct WindowClassRecord {
    std::string name;
    UINT style = 0;
    WNDPROC proc = nullptr;
    HICON icon = nullptr;
    HCURSOR cursor = nullptr;
    HBRUSH background = nullptr;
};

// Live windows only: handles of destroyed windows are never dereferenced.
bool isLiveWindow(HWND window);
// What a window's class keeps for it, where the window is live and of the
// class whose procedure is `classProc`; else null.
void* classDataOf(HWND window, WNDPROC classProc);
HWND windowFromXWindow(Window xwindow);
// The first X window registered for a record makes it live.
void registerXWindow(Window xwindow, HWND window);
// Events for it find no window any more; the record stays live.
void forgetXWindow(Window xwindow);
// As the record goes: its handle is dead from here on.
void forgetWindow(HWND window);
const std::vector<HWND>& topLevelWindows();

HWND topLevelOf(HWND window);
bool isDescendant(HWND ancestor, HWND window);

const WindowClassRecord* findWindowClass(const char* name);
// Registers a class of the layer's own (dialogs, buttons); a second call for
// the same name does nothing.
void registerInternalClass(const char* name, WNDPROC proc, HBRUSH background);

} // namespace layer
