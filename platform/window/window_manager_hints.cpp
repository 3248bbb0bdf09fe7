#include "window/window_manager_hints.h"

#include "display_mode/primary_monitor.h"
#include "window/window_icon.h"
#include "x11/x11_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstring>
#include <vector>

namespace {

// The Motif hints record, as window managers read it.
struct MotifWmHints {
    unsigned long flags;
    unsigned long functions;
    unsigned long decorations;
    long inputMode;
    unsigned long status;
};
constexpr unsigned long motifFunctions = 1, motifDecorations = 2;
constexpr unsigned long functionResize = 2, functionMove = 4, functionMinimize = 8,
                        functionMaximize = 16, functionClose = 32;
constexpr unsigned long decorBorder = 2, decorResize = 4, decorTitle = 8, decorMenu = 16,
                        decorMinimize = 32, decorMaximize = 64;

void setAtomList(Window w, const char* property, const std::vector<Atom>& atoms) {
    XChangeProperty(x11Display(), w, x11Atom(property), XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
}

void setMotifHints(HWND window) {
    const DWORD style = window->style;
    MotifWmHints hints = {motifFunctions | motifDecorations, 0, 0, 0, 0};
    const bool caption = (style & WS_CAPTION) == WS_CAPTION;
    if (caption) {
        hints.decorations = decorBorder | decorTitle;
        if (style & WS_SYSMENU)
            hints.decorations |= decorMenu;
        if (style & WS_MINIMIZEBOX)
            hints.decorations |= decorMinimize;
        if (style & WS_MAXIMIZEBOX)
            hints.decorations |= decorMaximize;
        if (style & WS_THICKFRAME)
            hints.decorations |= decorResize;
    } else if (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) {
        hints.decorations = decorBorder;
    }
    hints.functions = functionMove;
    if (style & WS_SYSMENU)
        hints.functions |= functionClose;
    if (style & WS_MINIMIZEBOX)
        hints.functions |= functionMinimize;
    if (style & WS_MAXIMIZEBOX)
        hints.functions |= functionMaximize;
    if (style & WS_THICKFRAME)
        hints.functions |= functionResize;
    Atom atom = x11Atom("_MOTIF_WM_HINTS");
    XChangeProperty(x11Display(), window->xwindow, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&hints), 5);
}

void setSizeHints(HWND window) {
    XSizeHints* hints = XAllocSizeHints();
    const int width = window->client.right - window->client.left;
    const int height = window->client.bottom - window->client.top;
    hints->flags = USPosition | PPosition | USSize | PSize | PWinGravity;
    hints->x = window->rect.left;
    hints->y = window->rect.top;
    hints->width = width;
    hints->height = height;
    // The requested position is that of the outer frame, as on Windows.
    hints->win_gravity = NorthWestGravity;
    if (!(window->style & WS_THICKFRAME)) {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
    }
    XSetWMNormalHints(x11Display(), window->xwindow, hints);
    XFree(hints);
}

} // namespace

bool isFullscreenPopup(const HWND__& window) {
    const DWORD frame = WS_CAPTION | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME;
    return !window.parent && (window.style & WS_POPUP) && !(window.style & frame) &&
           fillsPrimaryMonitor(x11Display(), window.rect.left, window.rect.top,
                               window.rect.right - window.rect.left,
                               window.rect.bottom - window.rect.top);
}

void setWindowTitle(HWND window) {
    Display* x = x11Display();
    const char* title = window->text.c_str();
    XStoreName(x, window->xwindow, title);
    XChangeProperty(x, window->xwindow, x11Atom("_NET_WM_NAME"), x11Atom("UTF8_STRING"), 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title),
                    static_cast<int>(window->text.size()));
}

void setWindowManagerHints(HWND window) {
    Display* x = x11Display();
    Window w = window->xwindow;
    setWindowTitle(window);

    std::string className = window->windowClass ? window->windowClass->name : "intro";
    std::vector<char> name(className.begin(), className.end());
    name.push_back('\0');
    XClassHint classHint = {name.data(), name.data()};
    XSetClassHint(x, w, &classHint);

    XWMHints wmHints;
    std::memset(&wmHints, 0, sizeof wmHints);
    wmHints.flags = InputHint | StateHint;
    wmHints.input = True;
    wmHints.initial_state = NormalState;
    XSetWMHints(x, w, &wmHints);

    Atom protocols[] = {x11Atom("WM_DELETE_WINDOW"), x11Atom("_NET_WM_PING")};
    XSetWMProtocols(x, w, protocols, 2);

    long pid = static_cast<long>(getpid());
    XChangeProperty(x, w, x11Atom("_NET_WM_PID"), XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    XChangeProperty(x, w, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<unsigned char*>(host), static_cast<int>(std::strlen(host)));

    setSizeHints(window);
    setMotifHints(window);
    if (window->windowClass && window->windowClass->icon)
        setWindowIcon(w, window->windowClass->icon);

    std::vector<Atom> states;
    if (window->exStyle & WS_EX_TOPMOST)
        states.push_back(x11Atom("_NET_WM_STATE_ABOVE"));
    // Not over an emulated mode: there the window is override-redirect, and a
    // window manager must not see it as fullscreen (weston would stretch it).
    if (isFullscreenPopup(*window) && !primaryModeIsEmulated())
        states.push_back(x11Atom("_NET_WM_STATE_FULLSCREEN"));
    if (window->exStyle & WS_EX_TOOLWINDOW) {
        states.push_back(x11Atom("_NET_WM_STATE_SKIP_TASKBAR"));
        states.push_back(x11Atom("_NET_WM_STATE_SKIP_PAGER"));
    }
    setAtomList(w, "_NET_WM_STATE", states);
    const char* type = (window->exStyle & WS_EX_TOOLWINDOW) ? "_NET_WM_WINDOW_TYPE_UTILITY"
                                                            : "_NET_WM_WINDOW_TYPE_NORMAL";
    setAtomList(w, "_NET_WM_WINDOW_TYPE", {x11Atom(type)});
}
