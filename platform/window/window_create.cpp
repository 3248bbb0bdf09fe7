#include "display_mode/primary_monitor.h"
#include "window/cursor.h"
#include "window/device_context.h"
#include "window/window_events.h"
#include "window/system_metrics.h"
#include "window/window_lifecycle.h"
#include "window/window_manager_hints.h"
#include "window/window_record.h"
#include "x11/x11_connection.h"

#include <algorithm>

namespace {

HWND__ desktopWindow;

Window createXWindow(HWND__& window) {
    Display* x = x11Display();
    XSetWindowAttributes attributes;
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.event_mask =
        eventMaskFor(window.parent ? EventReceiver::Child : EventReceiver::TopLevel);
    attributes.bit_gravity = NorthWestGravity;
    unsigned long mask = CWBackPixmap | CWBorderPixel | CWEventMask | CWBitGravity;
    const int width = std::max(1, static_cast<int>(window.client.right - window.client.left));
    const int height = std::max(1, static_cast<int>(window.client.bottom - window.client.top));
    if (window.parent) {
        return XCreateWindow(x, window.parent->xwindow, window.rect.left, window.rect.top,
                             static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                             CopyFromParent, InputOutput, CopyFromParent, mask, &attributes);
    }
    // Over a mode the server only emulates (Xwayland), the compositor scales an
    // override-redirect window over the output; a managed one it would place as
    // a window, or stretch to the native size.
    if (isFullscreenPopup(window) && primaryModeIsEmulated()) {
        attributes.override_redirect = True;
        mask |= CWOverrideRedirect;
    }
    // Top-levels go where their outer frame was asked for; the window manager
    // puts its frame there (north-west gravity).
    return XCreateWindow(x, x11Root(), window.rect.left, window.rect.top,
                         static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                         CopyFromParent, InputOutput, CopyFromParent, mask, &attributes);
}

void destroyRecord(HWND window);

// Frees what the record owns, in reverse order of creation: the device
// context, the GL child and its colormap, then the X window itself (its
// properties go with it).
void releaseOwned(HWND window) {
    Display* x = x11Display();
    delete window->dc;
    window->dc = nullptr;
    if (window->glWindow) {
        forgetXWindow(window->glWindow);
        XDestroyWindow(x, window->glWindow);
        window->glWindow = 0;
    }
    if (window->glColormap) {
        XFreeColormap(x, window->glColormap);
        window->glColormap = 0;
    }
    forgetXWindow(window->xwindow);
    XDestroyWindow(x, window->xwindow);
    window->xwindow = 0;
}

} // namespace

extern "C" HWND WINAPI GetDesktopWindow(void) {
    return &desktopWindow;
}

extern "C" HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName,
                                       DWORD style, int x, int y, int width, int height,
                                       HWND parent, HMENU menu, HINSTANCE, LPVOID param) {
    const WindowClassRecord* windowClass =
        IS_INTRESOURCE(className) ? nullptr : findWindowClass(className);
    if (!windowClass)
        return nullptr;
    if (parent == &desktopWindow)
        parent = nullptr;
    if ((style & WS_CHILD) && !isLiveWindow(parent))
        return nullptr;

    HWND window = new HWND__;
    window->windowClass = windowClass;
    window->proc = windowClass->proc;
    window->style = style & ~static_cast<DWORD>(WS_VISIBLE);
    window->exStyle = exStyle;
    window->parent = (style & WS_CHILD) ? parent : nullptr;
    window->id = (style & WS_CHILD) ? static_cast<int>(reinterpret_cast<intptr_t>(menu)) : 0;
    window->text = windowName ? windowName : "";
    placeWindowRects(*window, x, y, width, height);
    window->xwindow = createXWindow(*window);
    registerXWindow(window->xwindow, window);
    if (window->parent) {
        window->parent->children.push_back(window);
    } else {
        setWindowManagerHints(window);
        applyWindowCursor(window);
    }

    // lParam carries the creation parameter itself; nothing in the layer needs more.
    if (window->proc(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
        DestroyWindow(window);
        return nullptr;
    }
    if (style & WS_VISIBLE)
        ShowWindow(window, SW_SHOW);
    return window;
}

namespace {

void destroyRecord(HWND window) {
    window->destroying = true;
    if (!window->parent && window->visible)
        notifyTopLevelGone(window);
    window->proc(window, WM_DESTROY, 0, 0);
    // Children go after their parent has heard WM_DESTROY, as on Windows.
    std::vector<HWND> children = window->children;
    for (HWND child : children)
        if (isLiveWindow(child))
            destroyRecord(child);
    window->proc(window, WM_NCDESTROY, 0, 0);
    if (window->parent) {
        auto& siblings = window->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    }
    notifyDestroyed(window);
    if (GetFocus() == window)
        SetFocus(nullptr);
    releaseOwned(window);
    delete window;
}

} // namespace

extern "C" BOOL WINAPI DestroyWindow(HWND window) {
    if (!isLiveWindow(window) || window->destroying)
        return FALSE;
    destroyRecord(window);
    XFlush(x11Display());
    return TRUE;
}
