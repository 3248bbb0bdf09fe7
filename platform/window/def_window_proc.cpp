#include "gdi/gdi_object.h"
#include "process/out_of_memory.h"
#include "window/window_lifecycle.h"
#include "window/window_manager_hints.h"
#include "window/window_record.h"
#include "x11/x11_connection.h"

#include <algorithm>
#include <cstring>
#include <new>

namespace layer {

namespace {

// The one background fill: the class brush over the whole client area.
void eraseBackground(HWND window) {
    // Without a class brush nothing is painted and the old pixels stay, though WM_ERASEBKGND still
    // returns 1.
    const HBRUSH brush = window->windowClass ? window->windowClass->background : nullptr;
    if (!brush || !window->xwindow)
        return;
    Display* x = x11Display();
    GC gc = XCreateGC(x, window->xwindow, 0, nullptr);
    XSetForeground(x, gc, pixelForRgb(static_cast<unsigned>(brushColour(brush))));
    XFillRectangle(x, window->xwindow, gc, 0, 0, static_cast<unsigned>(clientWidth(*window)),
                   static_cast<unsigned>(clientHeight(*window)));
    XFreeGC(x, gc);
}

LRESULT systemCommand(HWND window, WPARAM command, LPARAM lParam) {
    // The low four bits of a system command are not part of its code: 0xF063 masks to 0xF060,
    // which is SC_CLOSE.
    switch (command & 0xFFF0) {
    case SC_CLOSE:
        // Sent rather than destroying the window here, so the program's own procedure can refuse
        // to close.
        SendMessageA(window, WM_CLOSE, 0, 0);
        break;
    case SC_MINIMIZE:
        ShowWindow(window, SW_MINIMIZE);
        break;
    case SC_SCREENSAVE:
        notifyScreenSaveByDefault();
        break;
    case SC_MONITORPOWER:
        notifyMonitorPowerByDefault(static_cast<int>(lParam));
        break;
    default:
        break;
    }
    return 0;
}

} // namespace

extern "C" LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!isLiveWindow(window))
        return 0;
    switch (message) {
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        return systemCommand(window, wParam, lParam);
    case WM_SYSKEYDOWN:
        // Alt+F4 closes the top-level window, with or without a window manager.
        if (wParam == VK_F4 && (lParam & (1 << 29)))
            SendMessageA(topLevelOf(window), WM_SYSCOMMAND, SC_CLOSE, 0);
        return 0;
    case WM_PAINT:
        SendMessageA(window, WM_ERASEBKGND, 0, 0);
        ValidateRect(window, nullptr);
        return 0;
    case WM_ERASEBKGND:
        eraseBackground(window);
        return 1;
    case WM_ACTIVATE:
        if (LOWORD(wParam) != WA_INACTIVE && !isDescendant(window, GetFocus()))
            SetFocus(window);
        return 0;
    case WM_SETTEXT: {
        try {
            window->text = lParam ? reinterpret_cast<const char*>(lParam) : "";
        } catch (const std::bad_alloc&) {
            reportOutOfMemory("DefWindowProcA");
            return FALSE; // the old text stays
        }
        if (!window->parent) {
            if (window->xwindow)
                setWindowTitle(window);
        } else {
            InvalidateRect(window, nullptr, TRUE);
        }
        return TRUE;
    }
    case WM_GETTEXT: {
        if (wParam == 0 || !lParam)
            return 0;
        const size_t n = std::min(window->text.size(), static_cast<size_t>(wParam - 1));
        std::memcpy(reinterpret_cast<char*>(lParam), window->text.data(), n);
        reinterpret_cast<char*>(lParam)[n] = '\0';
        return static_cast<LRESULT>(n);
    }
    case WM_GETTEXTLENGTH:
        return static_cast<LRESULT>(window->text.size());
    default:
        return 0;
    }
}

} // namespace layer
