#include "window/window_style.h"

#include "display_mode/primary_monitor.h"
#include "process/out_of_memory.h"
#include "window/window_icon.h"
#include "x11/x11_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstring>
#include <new>
#include <vector>

namespace layer {

namespace {

// The Motif hints record, as window managers read it.
struct MotifWmHints {
    unsigned long flags;
    unsigned long functions;
    unsigned long decorations;
    long inputMode;
    unsigned long status;
};
constexpr unsigned long motifFunctionsFlag = 1, motifDecorationsFlag = 2;
constexpr unsigned long functionResize = 2, functionMove = 4, functionMinimize = 8,
                        functionMaximize = 16, functionClose = 32;
constexpr unsigned long decorBorder = 2, decorResize = 4, decorTitle = 8, decorMenu = 16,
                        decorMinimize = 32, decorMaximize = 64;

FrameInsets insetsFor(DWORD style, DWORD exStyle) {
    if (style & WS_CHILD)
        return {0, 0, 0, 0};
    int frameX = 0, frameY = 0;
    if (style & (WS_DLGFRAME | WS_THICKFRAME)) {
        frameX = dialogFrameWidth;
        frameY = dialogFrameHeight;
    } else if (style & WS_BORDER) {
        frameX = borderWidth;
        frameY = borderWidth;
    }
    const int height = (exStyle & WS_EX_TOOLWINDOW) ? toolCaptionHeight : captionHeight;
    const int caption = (style & WS_CAPTION) == WS_CAPTION ? height : 0;
    return {frameX, frameY + caption, frameX, frameY};
}

unsigned long motifDecorationsFor(DWORD style) {
    if ((style & WS_CAPTION) == WS_CAPTION) {
        unsigned long decorations = decorBorder | decorTitle;
        if (style & WS_SYSMENU)
            decorations |= decorMenu;
        if (style & WS_MINIMIZEBOX)
            decorations |= decorMinimize;
        if (style & WS_MAXIMIZEBOX)
            decorations |= decorMaximize;
        if (style & WS_THICKFRAME)
            decorations |= decorResize;
        return decorations;
    }
    return (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) ? decorBorder : 0;
}

unsigned long motifFunctionsFor(DWORD style) {
    unsigned long functions = functionMove;
    if (style & WS_SYSMENU)
        functions |= functionClose;
    if (style & WS_MINIMIZEBOX)
        functions |= functionMinimize;
    if (style & WS_MAXIMIZEBOX)
        functions |= functionMaximize;
    if (style & WS_THICKFRAME)
        functions |= functionResize;
    return functions;
}

void setAtomList(Window w, Atom property, const std::vector<Atom>& atoms) {
    XChangeProperty(x11Display(), w, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
}

void setMotifHints(HWND window, const WindowStyleTraits& traits) {
    MotifWmHints hints = {motifFunctionsFlag | motifDecorationsFlag, traits.motifFunctions,
                          traits.motifDecorations, 0, 0};
    Atom atom = x11().atoms.motifWmHints;
    XChangeProperty(x11Display(), window->xwindow, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&hints), 5);
}

} // namespace

WindowStyleTraits windowStyleTraits(DWORD style, DWORD exStyle) {
    WindowStyleTraits traits;
    traits.insets = insetsFor(style, exStyle);
    traits.fixedSize = !(style & WS_THICKFRAME);
    traits.motifFunctions = motifFunctionsFor(style);
    traits.motifDecorations = motifDecorationsFor(style);
    if (exStyle & WS_EX_TOPMOST)
        traits.states |= StateAbove;
    if (exStyle & WS_EX_TOOLWINDOW)
        traits.states |= StateSkipTaskbar | StateSkipPager;
    traits.type =
        (exStyle & WS_EX_TOOLWINDOW) ? WindowManagerType::Utility : WindowManagerType::Normal;
    return traits;
}

void placeWindowRects(HWND__& window, int x, int y, int width, int height) {
    window.rect = {x, y, x + width, y + height};
    const FrameInsets insets = windowStyleTraits(window.style, window.exStyle).insets;
    window.client = {x + insets.left, y + insets.top, x + width - insets.right,
                     y + height - insets.bottom};
    if (window.client.right < window.client.left)
        window.client.right = window.client.left;
    if (window.client.bottom < window.client.top)
        window.client.bottom = window.client.top;
}

namespace {

// The rectangle (Windows coordinates) is exactly the primary monitor.
bool isWindowsScreen(const RECT& rect) {
    const MonitorArea primary = primaryMonitor(x11Display());
    return rect.left == 0 && rect.top == 0 && rect.right == primary.width &&
           rect.bottom == primary.height;
}

} // namespace

bool isFullscreenPopup(const HWND__& window) {
    const DWORD frame = WS_CAPTION | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME;
    return !window.parent && (window.style & WS_POPUP) && !(window.style & frame) &&
           isWindowsScreen(window.rect);
}

void setSizeHints(HWND window) {
    XSizeHints* hints = XAllocSizeHints();
    const int width = clientWidth(*window);
    const int height = clientHeight(*window);
    hints->flags = USPosition | PPosition | USSize | PSize | PWinGravity;
    const RootPoint corner = toXRoot(x11Display(), window->rect.left, window->rect.top);
    hints->x = corner.x;
    hints->y = corner.y;
    hints->width = width;
    hints->height = height;
    // The requested position is that of the outer frame, as on Windows.
    hints->win_gravity = NorthWestGravity;
    if (windowStyleTraits(window->style, window->exStyle).fixedSize) {
        hints->flags |= PMinSize | PMaxSize;
        hints->min_width = hints->max_width = width;
        hints->min_height = hints->max_height = height;
    }
    XSetWMNormalHints(x11Display(), window->xwindow, hints);
    XFree(hints);
}

void setWindowTitle(HWND window) {
    Display* x = x11Display();
    const char* title = window->text.c_str();
    XStoreName(x, window->xwindow, title);
    XChangeProperty(x, window->xwindow, x11().atoms.netWmName, x11().atoms.utf8String, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title),
                    static_cast<int>(window->text.size()));
}

void setWindowManagerHints(HWND window) {
    Display* x = x11Display();
    Window w = window->xwindow;
    const WindowStyleTraits traits = windowStyleTraits(window->style, window->exStyle);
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

    Atom protocols[] = {x11().atoms.wmDeleteWindow, x11().atoms.netWmPing};
    XSetWMProtocols(x, w, protocols, 2);

    long pid = static_cast<long>(getpid());
    XChangeProperty(x, w, x11().atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    XChangeProperty(x, w, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<unsigned char*>(host), static_cast<int>(std::strlen(host)));

    setSizeHints(window);
    setMotifHints(window, traits);
    if (window->windowClass && window->windowClass->icon)
        setWindowIcon(w, window->windowClass->icon);

    std::vector<Atom> states;
    if (traits.states & StateAbove)
        states.push_back(x11().atoms.netWmStateAbove);
    // Not over an emulated mode: there the window is override-redirect, and a
    // window manager must not see it as fullscreen (weston would stretch it).
    if (isFullscreenPopup(*window) && !primaryModeIsEmulated())
        states.push_back(x11().atoms.netWmStateFullscreen);
    if (traits.states & StateSkipTaskbar)
        states.push_back(x11().atoms.netWmStateSkipTaskbar);
    if (traits.states & StateSkipPager)
        states.push_back(x11().atoms.netWmStateSkipPager);
    setAtomList(w, x11().atoms.netWmState, states);
    const X11Atoms& atoms = x11().atoms;
    setAtomList(w, atoms.netWmWindowType,
                {traits.type == WindowManagerType::Utility ? atoms.netWmWindowTypeUtility
                                                           : atoms.netWmWindowTypeNormal});
}

extern "C" int WINAPI GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        // The Windows screen is the primary monitor. Asked of the server each
        // time: a display mode change resizes it. Without memory to ask, 0,
        // GetSystemMetrics' failure.
        try {
            const MonitorArea primary = primaryMonitor(x11Display());
            return index == SM_CXSCREEN ? primary.width : primary.height;
        } catch (const std::bad_alloc&) {
            reportOutOfMemory("GetSystemMetrics");
            return 0;
        }
    }
    case SM_CYCAPTION:
        return captionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return borderWidth;
    case SM_CXDLGFRAME:
        return dialogFrameWidth;
    case SM_CYDLGFRAME:
        return dialogFrameHeight;
    default:
        return 0;
    }
}

} // namespace layer
