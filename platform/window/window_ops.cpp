// The Windows API of windows: making and destroying them, showing, moving,
// focus and the device context.
#include "process/out_of_memory.h"
#include "window/cursor.h"
#include "window/device_context.h"
#include "window/x_event_translation.h"
#include "window/frame_metrics.h"
#include "window/window_lifecycle.h"
#include "window/window_manager_hints.h"
#include "window/window_record.h"
#include "x11/x11_connection.h"
#include "x11/x_error_trap.h"

#include <poll.h>

#include <algorithm>
#include <chrono>
#include <new>

namespace layer {

namespace {

// The desktop's stand-in (the parent of top-level windows) and the keyboard focus.
struct Desktop {
    HWND__ window;
    HWND focus = nullptr;
};

Desktop desktop;

// A top-level's place and override-redirect come from its description.
Window createXWindow(HWND__& window, const WindowDescription* description) {
    Display* x = x11Display();
    XSetWindowAttributes attributes;
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.event_mask =
        eventMaskFor(window.parent ? EventReceiver::Child : EventReceiver::TopLevel);
    attributes.bit_gravity = NorthWestGravity;
    unsigned long mask = CWBackPixmap | CWBorderPixel | CWEventMask | CWBitGravity;
    const int width = std::max(1, clientWidth(window));
    const int height = std::max(1, clientHeight(window));
    if (!description) {
        return XCreateWindow(x, window.parent->xwindow, window.rect.left, window.rect.top,
                             static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                             CopyFromParent, InputOutput, CopyFromParent, mask, &attributes);
    }
    if (description->overrideRedirect) {
        attributes.override_redirect = True;
        mask |= CWOverrideRedirect;
    }
    return XCreateWindow(x, x11Root(), description->size.x, description->size.y,
                         static_cast<unsigned>(width), static_cast<unsigned>(height), 0,
                         CopyFromParent, InputOutput, CopyFromParent, mask, &attributes);
}

void destroyRecord(HWND window);

// Frees what the record owns, in reverse order of creation: the device
// context, the GL child and its colormap, then the X window itself (its
// properties go with it). X windows another client destroyed are 0 by now.
void releaseOwned(HWND window) {
    Display* x = x11Display();
    forgetWindow(window);
    delete window->dc;
    window->dc = nullptr;
    if (window->glWindow) {
        XDestroyWindow(x, window->glWindow);
        window->glWindow = 0;
    }
    if (window->glColormap) {
        XFreeColormap(x, window->glColormap);
        window->glColormap = 0;
    }
    if (window->xwindow) {
        XDestroyWindow(x, window->xwindow);
        window->xwindow = 0;
    }
}

} // namespace

extern "C" HWND WINAPI GetDesktopWindow(void) {
    return &desktop.window;
}

namespace {

// Takes back a window that has not heard WM_CREATE yet: nothing is told, all
// it had is freed.
void discardUnannounced(HWND window) {
    if (window->parent) {
        auto& siblings = window->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    }
    if (window->xwindow)
        releaseOwned(window);
    delete window;
}

// The record, its X window and its place among the windows, up to WM_CREATE.
// A top-level's owner is the top-level of the parent it was given, as on
// Windows. Throws std::bad_alloc when memory runs out; then nothing of it is left.
HWND makeWindow(const WindowClassRecord* windowClass, DWORD exStyle, LPCSTR windowName, DWORD style,
                int x, int y, int width, int height, HWND parent, HMENU menu) {
    const HWND owner = !(style & WS_CHILD) && isLiveWindow(parent) ? topLevelOf(parent) : nullptr;
    HWND window = new HWND__;
    try {
        window->windowClass = windowClass;
        window->proc = windowClass->proc;
        window->style = style & ~static_cast<DWORD>(WS_VISIBLE);
        window->exStyle = exStyle;
        window->parent = (style & WS_CHILD) ? parent : nullptr;
        window->id = (style & WS_CHILD) ? static_cast<int>(reinterpret_cast<intptr_t>(menu)) : 0;
        window->text = windowName ? windowName : "";
        placeWindowRects(*window, x, y, width, height, frameMetrics());
        if (window->parent) {
            window->xwindow = createXWindow(*window, nullptr);
            registerXWindow(window->xwindow, window);
            window->parent->children.push_back(window);
        } else {
            const WindowDescription description =
                describeTopLevel(*window, owner ? owner->xwindow : 0);
            window->pictureScaled = description.pictureScaled;
            window->xwindow = createXWindow(*window, &description);
            registerXWindow(window->xwindow, window);
            applyWindowDescription(window, description);
            applyWindowCursor(window);
        }
    } catch (const std::bad_alloc&) {
        discardUnannounced(window);
        throw;
    }
    return window;
}

} // namespace

extern "C" HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName,
                                       DWORD style, int x, int y, int width, int height,
                                       HWND parent, HMENU menu, HINSTANCE, LPVOID param) {
    const WindowClassRecord* windowClass =
        IS_INTRESOURCE(className) ? nullptr : findWindowClass(className);
    if (!windowClass)
        return nullptr;
    if (parent == &desktop.window)
        parent = nullptr;
    if ((style & WS_CHILD) && !isLiveWindow(parent))
        return nullptr;

    HWND window = nullptr;
    try {
        window =
            makeWindow(windowClass, exStyle, windowName, style, x, y, width, height, parent, menu);
    } catch (const std::bad_alloc&) {
        reportOutOfMemory("CreateWindowExA");
        return nullptr;
    }
    // lParam carries the creation parameter itself; nothing in the layer needs more.
    // A procedure that runs out of memory fails the creation like one that answers -1.
    try {
        if (window->proc(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
            DestroyWindow(window);
            return nullptr;
        }
        if (style & WS_VISIBLE)
            ShowWindow(window, SW_SHOW);
    } catch (const std::bad_alloc&) {
        reportOutOfMemory("CreateWindowExA");
        DestroyWindow(window);
        return nullptr;
    }
    return window;
}

namespace {

void destroyRecord(HWND window) {
    window->destroying = true;
    if (!window->parent && window->visible)
        notifyTopLevelGone(window);
    window->proc(window, WM_DESTROY, 0, 0);
    // Children go after their parent has heard WM_DESTROY, as on Windows, first
    // made first. Each takes itself out of the list, which may change under
    // the loop; going needs no memory, so none is copied.
    for (size_t i = 0; i < window->children.size();) {
        HWND child = window->children[i];
        if (child->destroying)
            ++i;
        else
            destroyRecord(child);
    }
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

namespace {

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
    // A window whose X window another client destroyed changes its state only.
    const bool onScreen = window->xwindow != 0;
    switch (command) {
    case SW_HIDE:
        if (window->visible) {
            window->visible = false;
            window->style &= ~static_cast<DWORD>(WS_VISIBLE);
            window->proc(window, WM_SHOWWINDOW, FALSE, 0);
            if (!window->parent)
                notifyTopLevelGone(window);
            if (onScreen && window->parent)
                XUnmapWindow(x, window->xwindow);
            else if (onScreen)
                XWithdrawWindow(x, window->xwindow, x11Screen());
            XFlush(x);
        }
        break;
    case SW_MINIMIZE:
    case SW_SHOWMINIMIZED:
        if (onScreen && !window->parent)
            XIconifyWindow(x, window->xwindow, x11Screen());
        break;
    default:
        if (!window->visible) {
            window->visible = true;
            window->style |= WS_VISIBLE;
            window->proc(window, WM_SHOWWINDOW, TRUE, 0);
            if (onScreen)
                XMapWindow(x, window->xwindow);
            if (window->glWindow)
                XMapWindow(x, window->glWindow);
            window->needsPaint = onScreen;
            if (onScreen && !window->parent) {
                waitUntilMapped(window->xwindow);
                if (window->pictureScaled) {
                    // Where the primary monitor is needs memory; without it
                    // the states asked before mapping stand alone.
                    try {
                        askForStates(window, describeTopLevel(*window, 0));
                    } catch (const std::bad_alloc&) {
                        reportOutOfMemory("ShowWindow");
                    }
                }
                learnFrameMetrics(*window);
            }
            if (!window->parent)
                notifyTopLevelShown(window);
            XFlush(x);
        }
        break;
    }
    return wasVisible;
}

extern "C" BOOL WINAPI MoveWindow(HWND window, int x, int y, int w, int h, BOOL repaint) {
    if (!isLiveWindow(window))
        return FALSE;
    const RECT wasRect = window->rect;
    const RECT wasClient = window->client;
    placeWindowRects(*window, x, y, w, h, frameMetrics());
    Display* display = x11Display();
    const unsigned cw = static_cast<unsigned>(std::max(1, clientWidth(*window)));
    const unsigned ch = static_cast<unsigned>(std::max(1, clientHeight(*window)));
    // Tell the window manager the new place and size first: it keeps fixed sizes.
    // Children stay where their parent's client area puts them.
    if (!window->xwindow)
        return TRUE; // another client destroyed its X window: the rectangles are all there is
    POINT corner = {x, y};
    if (!window->parent) {
        // Where the primary monitor is needs memory; without it the window stays.
        try {
            const SizeHints size = describeTopLevel(*window, 0).size;
            applySizeHints(window, size);
            corner = {size.x, size.y};
        } catch (const std::bad_alloc&) {
            reportOutOfMemory("MoveWindow");
            window->rect = wasRect;
            window->client = wasClient;
            return FALSE;
        }
    }
    XMoveResizeWindow(display, window->xwindow, corner.x, corner.y, cw, ch);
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
    *rect = {0, 0, clientWidth(*window), clientHeight(*window)};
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
        window->dc = new (std::nothrow) HDC__;
        if (!window->dc) {
            reportOutOfMemory("GetDC");
            return nullptr;
        }
        window->dc->window = window;
        window->dc->drawable = window->xwindow;
    }
    return window->dc;
}

extern "C" int WINAPI ReleaseDC(HWND, HDC) {
    return 1;
}

extern "C" HWND WINAPI GetFocus(void) {
    return isLiveWindow(desktop.focus) ? desktop.focus : nullptr;
}

extern "C" HWND WINAPI SetFocus(HWND window) {
    HWND previous = GetFocus();
    if (window && !isLiveWindow(window))
        return nullptr;
    if (window == previous)
        return previous;
    desktop.focus = window;
    if (previous && !previous->destroying)
        previous->proc(previous, WM_KILLFOCUS, reinterpret_cast<WPARAM>(window), 0);
    if (window && desktop.focus == window)
        window->proc(window, WM_SETFOCUS, reinterpret_cast<WPARAM>(previous), 0);
    return previous;
}

extern "C" BOOL WINAPI SetForegroundWindow(HWND window) {
    window = topLevelOf(window);
    if (!isLiveWindow(window) || !window->xwindow)
        return FALSE;
    Display* x = x11Display();
    XRaiseWindow(x, window->xwindow);
    // Ask a window manager to activate it; without one, take the focus directly.
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = window->xwindow;
    event.xclient.message_type = x11().atoms.netActiveWindow;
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

} // namespace layer
