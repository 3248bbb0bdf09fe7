#include "window/window_style.h"

namespace layer {

namespace {

enum WindowState : unsigned {
    StateAbove = 1u << 0,
    StateFullscreen = 1u << 1,
    StateSkipTaskbar = 1u << 2,
    StateSkipPager = 1u << 3,
    StateModal = 1u << 4,
};

} // namespace

const WindowStateAtom windowStateAtoms[] = {
    {StateAbove, "_NET_WM_STATE_ABOVE"},
    {StateFullscreen, "_NET_WM_STATE_FULLSCREEN"},
    {StateSkipTaskbar, "_NET_WM_STATE_SKIP_TASKBAR"},
    {StateSkipPager, "_NET_WM_STATE_SKIP_PAGER"},
    {StateModal, "_NET_WM_STATE_MODAL"},
};
const int windowStateAtomCount = sizeof windowStateAtoms / sizeof windowStateAtoms[0];

std::vector<const char*> windowStateAtomNames(unsigned states) {
    std::vector<const char*> names;
    for (const WindowStateAtom& row : windowStateAtoms)
        if (states & row.state)
            names.push_back(row.atom);
    return names;
}

const char* windowTypeAtom(WindowType type) {
    switch (type) {
    case WindowType::Utility:
        return "_NET_WM_WINDOW_TYPE_UTILITY";
    case WindowType::Dialog:
        return "_NET_WM_WINDOW_TYPE_DIALOG";
    case WindowType::Normal:
        break;
    }
    return "_NET_WM_WINDOW_TYPE_NORMAL";
}

namespace {

bool canBeAFrame(const FrameInsets& e) {
    return e.left >= 0 && e.right >= 0 && e.bottom >= 0 && e.top >= e.bottom;
}

} // namespace

FrameMetrics frameMetricsFromExtents(const FrameInsets& captioned, const FrameInsets& tool) {
    FrameMetrics metrics;
    if (!canBeAFrame(captioned))
        return metrics;
    metrics.dialogFrameWidth = captioned.left;
    metrics.dialogFrameHeight = captioned.bottom;
    metrics.caption = captioned.top - captioned.bottom;
    metrics.toolCaption = canBeAFrame(tool) ? tool.top - tool.bottom : metrics.caption;
    return metrics;
}

FrameInsets frameInsets(DWORD style, DWORD exStyle, const FrameMetrics& metrics) {
    if (style & WS_CHILD)
        return {0, 0, 0, 0};
    int frameX = 0, frameY = 0;
    if (style & (WS_DLGFRAME | WS_THICKFRAME)) {
        frameX = metrics.dialogFrameWidth;
        frameY = metrics.dialogFrameHeight;
    } else if (style & WS_BORDER) {
        frameX = metrics.border;
        frameY = metrics.border;
    }
    const int height = (exStyle & WS_EX_TOOLWINDOW) ? metrics.toolCaption : metrics.caption;
    const int caption = (style & WS_CAPTION) == WS_CAPTION ? height : 0;
    return {frameX, frameY + caption, frameX, frameY};
}

void placeWindowRects(HWND__& window, int x, int y, int width, int height,
                      const FrameMetrics& metrics) {
    window.rect = {x, y, x + width, y + height};
    const FrameInsets insets = frameInsets(window.style, window.exStyle, metrics);
    window.client = {x + insets.left, y + insets.top, x + width - insets.right,
                     y + height - insets.bottom};
    if (window.client.right < window.client.left)
        window.client.right = window.client.left;
    if (window.client.bottom < window.client.top)
        window.client.bottom = window.client.top;
}

namespace {

bool hasCaption(DWORD style) {
    return (style & WS_CAPTION) == WS_CAPTION;
}

unsigned long motifDecorationsFor(DWORD style) {
    if (hasCaption(style)) {
        unsigned long decorations = motifDecorBorder | motifDecorTitle;
        if (style & WS_SYSMENU)
            decorations |= motifDecorMenu;
        if (style & WS_MINIMIZEBOX)
            decorations |= motifDecorMinimize;
        if (style & WS_MAXIMIZEBOX)
            decorations |= motifDecorMaximize;
        if (style & WS_THICKFRAME)
            decorations |= motifDecorResize;
        return decorations;
    }
    return (style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) ? motifDecorBorder : 0;
}

// What the user can do to the window on Windows: a caption is dragged, and the
// system menu has Move; Alt+F4 closes every top-level, system menu or not; a
// thick frame is dragged to resize; the boxes minimize and maximize. Managers
// that bind Alt+F4 themselves close only a window that offers Close.
unsigned long motifFunctionsFor(DWORD style) {
    unsigned long functions = motifFunctionClose;
    if (hasCaption(style) || (style & WS_SYSMENU))
        functions |= motifFunctionMove;
    if (style & WS_MINIMIZEBOX)
        functions |= motifFunctionMinimize;
    if (style & WS_MAXIMIZEBOX)
        functions |= motifFunctionMaximize;
    if (style & WS_THICKFRAME)
        functions |= motifFunctionResize;
    return functions;
}

// A top-level popup without frame that covers the primary monitor exactly.
bool coversPrimaryFrameless(DWORD style, const WindowPlacement& placement) {
    const DWORD frame = WS_CAPTION | WS_BORDER | WS_DLGFRAME | WS_THICKFRAME;
    const RECT& r = placement.rect;
    return !(style & WS_CHILD) && (style & WS_POPUP) && !(style & frame) && r.left == 0 &&
           r.top == 0 && r.right == placement.primary.width && r.bottom == placement.primary.height;
}

WindowType typeFor(DWORD exStyle) {
    if (exStyle & WS_EX_TOOLWINDOW)
        return WindowType::Utility;
    if (exStyle & WS_EX_DLGMODALFRAME)
        return WindowType::Dialog;
    return WindowType::Normal;
}

} // namespace

WindowDescription describeWindow(DWORD style, DWORD exStyle, Window owner,
                                 const WindowPlacement& placement) {
    WindowDescription d;
    d.type = typeFor(exStyle);
    d.motifFunctions = motifFunctionsFor(style);
    d.motifDecorations = motifDecorationsFor(style);
    d.transientFor = owner;
    if (exStyle & WS_EX_TOPMOST)
        d.states |= StateAbove;
    // A window manager gives keys, Alt+F4 and the whole monitor only to a window
    // it manages, so there the screen-covering popup asks to be fullscreen,
    // above the rest; a compositor may make it any size, hence the scaling.
    // With no manager, over a mode the server only emulates (Xwayland), only an
    // override-redirect window is scaled over the output.
    if (coversPrimaryFrameless(style, placement)) {
        if (placement.windowManager) {
            d.states |= StateFullscreen | StateAbove;
            d.pictureScaled = true;
        } else if (placement.primary.modeEmulated) {
            d.overrideRedirect = true;
        } else {
            d.states |= StateFullscreen;
        }
    }
    if (exStyle & WS_EX_TOOLWINDOW)
        d.states |= StateSkipTaskbar | StateSkipPager;
    // A modal frame owned by another window is modal for it.
    if (owner && (exStyle & WS_EX_DLGMODALFRAME))
        d.states |= StateModal;
    // The requested position is that of the outer frame, as on Windows; the
    // window manager puts its frame there (north-west gravity).
    const POINT corner = toXRoot(placement.primary, {placement.rect.left, placement.rect.top});
    d.size.x = corner.x;
    d.size.y = corner.y;
    d.size.width = placement.client.right - placement.client.left;
    d.size.height = placement.client.bottom - placement.client.top;
    // A window the manager sizes cannot be of fixed size: mutter keeps a
    // fullscreen window at a fixed size it is given, short of the output.
    d.size.fixedSize = !(style & WS_THICKFRAME) && !d.pictureScaled;
    return d;
}

} // namespace layer
