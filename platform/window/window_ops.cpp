#include "window/device_context.h"
#include "window/system_metrics.h"
#include "window/window_lifecycle.h"
#include "window/window_record.h"
#include "x11/x11_connection.h"
#include "x11/x_error_trap.h"

#include <poll.h>

#include <algorithm>
#include <chrono>

namespace {

HWND focusWindow = nullptr;

int width(const RECT& r) {
    return r.right - r.left;
}
int height(const RECT& r) {
    return r.bottom - r.top;
}

// ShowWindow returns with the window on screen, as on Windows; a window
// manager may take a moment to map it, so wait for that with a bound.
void waitUntilMapped(Window xwindow) {
    Display* x = x11Display();
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(2);
    while (std::chrono::steady_clock::now() < deadline) {
        XWindowAttributes attributes;
        if (XGetWindowAttributes(x, xwindow, &attributes) && attributes.map_state == IsViewable)
            return;
        struct pollfd p = {ConnectionNumber(x), POLLIN, 0};
        poll(&p, 1, 10);
    }
}

} // namespace

extern "C" BOOL WINAPI IsWindow(HWND window) {
    return isLiveWindow(window) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI IsWindowVisible(HWND window) {
    for (HWND w = window; isLiveWindow(w); w = w->parent)
        if (!w->visible)
            return FALSE;
    return isLiveWindow(window) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI ShowWindow(HWND window, int command) {
    if (!isLiveWindow(window))
        return FALSE;
    const BOOL wasVisible = window->visible ? TRUE : FALSE;
    Display* x = x11Display();
    switch (command) {
    case SW_HIDE:
        if (window->visible) {
            window->visible = false;
            window->style &= ~static_cast<DWORD>(WS_VISIBLE);
            window->proc(window, WM_SHOWWINDOW, FALSE, 0);
            if (!window->parent)
                notifyTopLevelGone(window);
            if (window->parent)
                XUnmapWindow(x, window->xwindow);
            else
                XWithdrawWindow(x, window->xwindow, x11Screen());
            XFlush(x);
        }
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        if (!window->parent)
            XIconifyWindow(x, window->xwindow, x11Screen());
        break;
    default:
        if (!window->visible) {
            window->visible = true;
            window->style |= WS_VISIBLE;
            window->proc(window, WM_SHOWWINDOW, TRUE, 0);
            XMapWindow(x, window->xwindow);
            if (window->glWindow)
                XMapWindow(x, window->glWindow);
            window->needsPaint = true;
            if (!window->parent) {
                waitUntilMapped(window->xwindow);
                notifyTopLevelShown(window);
            }
            XFlush(x);
        }
        break;
    }
    return wasVisible;
}

extern "C" BOOL WINAPI MoveWindow(HWND window, int x, int y, int w, int h, BOOL repaint) {
    if (!isLiveWindow(window))
        return FALSE;
    placeWindowRects(*window, x, y, w, h);
    Display* display = x11Display();
    const unsigned cw = static_cast<unsigned>(std::max(1, width(window->client)));
    const unsigned ch = static_cast<unsigned>(std::max(1, height(window->client)));
    if (!window->parent) {
        // Tell the window manager the new place and size first: it keeps fixed sizes.
        XSizeHints hints;
        long supplied = 0;
        if (!XGetWMNormalHints(display, window->xwindow, &hints, &supplied))
            hints.flags = 0;
        hints.flags |= USPosition | PPosition;
        hints.x = x;
        hints.y = y;
        if (hints.flags & PMinSize) {
            hints.min_width = hints.max_width = static_cast<int>(cw);
            hints.min_height = hints.max_height = static_cast<int>(ch);
        }
        XSetWMNormalHints(display, window->xwindow, &hints);
    }
    XMoveResizeWindow(display, window->xwindow, x, y, cw, ch);
    if (window->glWindow)
        XResizeWindow(display, window->glWindow, cw, ch);
    if (repaint)
        window->needsPaint = true;
    XFlush(display);
    return TRUE;
}

extern "C" BOOL WINAPI GetWindowRect(HWND window, RECT* rect) {
    if (!isLiveWindow(window) || !rect)
        return FALSE;
    *rect = window->rect;
    return TRUE;
}

extern "C" BOOL WINAPI GetClientRect(HWND window, RECT* rect) {
    if (!isLiveWindow(window) || !rect)
        return FALSE;
    *rect = {0, 0, width(window->client), height(window->client)};
    return TRUE;
}

extern "C" BOOL WINAPI InvalidateRect(HWND window, const RECT*, BOOL) {
    if (!isLiveWindow(window))
        return FALSE;
    window->needsPaint = true;
    return TRUE;
}

extern "C" BOOL WINAPI ValidateRect(HWND window, const RECT*) {
    if (!isLiveWindow(window))
        return FALSE;
    window->needsPaint = false;
    return TRUE;
}

extern "C" HDC WINAPI GetDC(HWND window) {
    if (!isLiveWindow(window))
        return nullptr;
    if (!window->dc) {
        window->dc = new HDC__;
        window->dc->window = window;
        window->dc->drawable = window->xwindow;
    }
    return window->dc;
}

extern "C" int WINAPI ReleaseDC(HWND, HDC) {
    return 1;
}

extern "C" HWND WINAPI GetFocus(void) {
    return isLiveWindow(focusWindow) ? focusWindow : nullptr;
}

extern "C" HWND WINAPI SetFocus(HWND window) {
    HWND previous = GetFocus();
    if (window && !isLiveWindow(window))
        return nullptr;
    if (window == previous)
        return previous;
    focusWindow = window;
    if (previous && !previous->destroying)
        previous->proc(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window && focusWindow == window)
        window->proc(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

extern "C" BOOL WINAPI SetForegroundWindow(HWND window) {
    window = topLevelOf(window);
    if (!isLiveWindow(window))
        return FALSE;
    Display* x = x11Display();
    XRaiseWindow(x, window->xwindow);
    // Ask a window manager to activate it; without one, take the focus directly.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window->xwindow;
    event.xclient.message_type = x11Atom("_NET_ACTIVE_WINDOW");
    event.xclient.format = 32;
    event.xclient.data.l[0] = 1; // from an application
    event.xclient.data.l[1] = CurrentTime;
    XSendEvent(x, x11Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    XWindowAttributes attributes;
    if (XGetWindowAttributes(x, window->xwindow, &attributes) &&
        attributes.map_state == IsViewable) {
        // The window may be unmapped by now; then it just does not take the focus.
        XErrorTrap trap(x);
        XSetInputFocus(x, window->xwindow, RevertToParent, CurrentTime);
        trap.end();
    }
    XFlush(x);
    return TRUE;
}
