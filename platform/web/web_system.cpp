#include "web/web_system.h"

#include "web/web_display_mode.h"
#include "web/web_window.h"

#include <emscripten.h>

struct HICON__ {
    int unused;
};

namespace layer {

namespace {

// The icon and cursor handles stand for what the browser shows itself.
HICON__ applicationIcon = {0};
HICON__ arrowCursor = {0};
HWND__ desktopWindow;
int cursorCount = 0;

EM_JS(int, webScreenWidth, (), { return Module.introLayer.root.clientWidth | 0; });
EM_JS(int, webScreenHeight, (), { return Module.introLayer.root.clientHeight | 0; });

EM_JS(void, webShowPointer, (int shown),
      { Module.introLayer.root.classList.toggle("intro-no-pointer", !shown); });

} // namespace

extern "C" int WINAPI GetSystemMetrics(int index) {
    int width = 0, height = 0;
    const bool moded = displayModeSize(&width, &height);
    switch (index) {
    case SM_CXSCREEN:
        return moded ? width : webScreenWidth();
    case SM_CYSCREEN:
        return moded ? height : webScreenHeight();
    case SM_CYCAPTION:
        return captionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return 1;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return dialogFrameSize;
    default:
        return 0;
    }
}

extern "C" HICON WINAPI LoadIconA(HINSTANCE, LPCSTR name) {
    return name ? &applicationIcon : nullptr;
}

extern "C" HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR name) {
    return name ? &arrowCursor : nullptr;
}

// The pointer is hidden over the page while the count is below zero.
extern "C" int WINAPI ShowCursor(BOOL show) {
    cursorCount += show ? 1 : -1;
    webShowPointer(cursorCount >= 0);
    return cursorCount;
}

extern "C" HWND WINAPI GetDesktopWindow(void) {
    return &desktopWindow;
}

} // namespace layer
