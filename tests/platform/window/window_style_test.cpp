// gtest before the X headers, whose macros (None, Bool) would clash with it.
#include <gtest/gtest.h>

#include "window/window_style.h"

#include <windows.h>

#include <string>
#include <vector>

// The layer's internals under test.
using namespace layer;

namespace {

// Motif's bits, as window managers read them.
constexpr unsigned long fnResize = 2, fnMove = 4, fnMinimize = 8, fnMaximize = 16, fnClose = 32;
// The same number means different things in the two sets: 2 is resize among the functions but
// border among the decorations, so the constants can't be exchanged. Bit 1, Motif's "all", is in
// neither set, and as the test compares whole masks, a description that set it would fail.
constexpr unsigned long decBorder = 2, decResize = 4, decTitle = 8, decMenu = 16, decMinimize = 32,
                        decMaximize = 64;

// The primary monitor at (100, 50) in X root coordinates, 1024 x 768.
enum Manager { NoManager, Managed };
WindowPlacement placedAt(int x, int y, int width, int height, bool emulated = false,
                         Manager manager = NoManager) {
    WindowPlacement p;
    p.rect = {x, y, x + width, y + height};
    p.client = p.rect;
    p.primary = {100, 50, 1024, 768, emulated};
    p.windowManager = manager == Managed;
    return p;
}

// Copies the names into strings so that the comparison is by text and not by pointer. The order
// counts too: a case must list its states in the order windowStateAtomNames gives them.
std::vector<std::string> names(unsigned states) {
    std::vector<std::string> out;
    for (const char* name : windowStateAtomNames(states))
        out.emplace_back(name);
    return out;
}

} // namespace

TEST(WindowStyle, DescribesEachStyleToTheWindowManager) {
    const Window owner = 0x123;
    const struct {
        const char* what;
        DWORD style, exStyle;
        Window owner;
        WindowPlacement placement;
        WindowType type;
        std::vector<std::string> states;
        bool overrideRedirect;
        unsigned long functions, decorations;
        bool fixedSize;
        bool pictureScaled = false;
    } cases[] = {
        {"fullscreen presentation, no manager: closed by Alt+F4 alone",
         WS_POPUP,
         WS_EX_TOPMOST,
         0,
         placedAt(0, 0, 1024, 768),
         WindowType::Normal,
         {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN"},
         false,
         fnClose,
         0,
         true},
        {"fullscreen presentation under a manager: managed, any size, scaled to what it gives",
         WS_POPUP,
         WS_EX_TOPMOST,
         0,
         placedAt(0, 0, 1024, 768, false, Managed),
         WindowType::Normal,
         {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN"},
         false,
         fnClose,
         0,
         false,
         true},
        {"a covering popup not asked topmost is still kept above under a manager",
         WS_POPUP,
         0,
         0,
         placedAt(0, 0, 1024, 768, true, Managed),
         WindowType::Normal,
         {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_FULLSCREEN"},
         false,
         fnClose,
         0,
         false,
         true},
        {"fullscreen over an emulated mode, no manager: out of anyone's hands",
         WS_POPUP,
         WS_EX_TOPMOST,
         0,
         placedAt(0, 0, 1024, 768, true),
         WindowType::Normal,
         {"_NET_WM_STATE_ABOVE"},
         true,
         fnClose,
         0,
         true},
        {"frameless popup smaller than the screen",
         WS_POPUP,
         0,
         0,
         placedAt(0, 0, 800, 600, false, Managed),
         WindowType::Normal,
         {},
         false,
         fnClose,
         0,
         true},
        {"bordered popup",
         WS_POPUP | WS_BORDER,
         0,
         0,
         placedAt(0, 0, 1024, 768, false, Managed),
         WindowType::Normal,
         {},
         false,
         fnClose,
         decBorder,
         true},
        {"windowed presentation",
         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
         WS_EX_APPWINDOW,
         0,
         placedAt(112, 84, 806, 625),
         WindowType::Normal,
         {},
         false,
         fnMove | fnMinimize | fnClose,
         decBorder | decTitle | decMenu | decMinimize,
         true},
        {"sizeable window",
         WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_THICKFRAME | WS_MINIMIZEBOX | WS_MAXIMIZEBOX,
         0,
         0,
         placedAt(10, 10, 300, 200),
         WindowType::Normal,
         {},
         false,
         fnMove | fnMinimize | fnMaximize | fnClose | fnResize,
         decBorder | decTitle | decMenu | decMinimize | decMaximize | decResize,
         false},
        {"tool window",
         WS_POPUP | WS_CAPTION | WS_SYSMENU,
         WS_EX_TOOLWINDOW | WS_EX_DLGMODALFRAME,
         0,
         placedAt(10, 10, 300, 200),
         WindowType::Utility,
         {"_NET_WM_STATE_SKIP_TASKBAR", "_NET_WM_STATE_SKIP_PAGER"},
         false,
         fnMove | fnClose,
         decBorder | decTitle | decMenu,
         true},
        {"unowned modal frame: a dialog, modal for nothing",
         WS_POPUP | WS_CAPTION | WS_SYSMENU,
         WS_EX_TOPMOST | WS_EX_DLGMODALFRAME,
         0,
         placedAt(10, 10, 300, 200),
         WindowType::Dialog,
         {"_NET_WM_STATE_ABOVE"},
         false,
         fnMove | fnClose,
         decBorder | decTitle | decMenu,
         true},
        {"owned modal frame: modal for its owner",
         WS_POPUP | WS_CAPTION | WS_SYSMENU,
         WS_EX_TOPMOST | WS_EX_DLGMODALFRAME,
         owner,
         placedAt(10, 10, 300, 200),
         WindowType::Dialog,
         {"_NET_WM_STATE_ABOVE", "_NET_WM_STATE_MODAL"},
         false,
         fnMove | fnClose,
         decBorder | decTitle | decMenu,
         true},
        {"owned window without a modal frame",
         WS_POPUP | WS_CAPTION,
         0,
         owner,
         placedAt(10, 10, 300, 200),
         WindowType::Normal,
         {},
         false,
         fnMove | fnClose,
         decBorder | decTitle,
         true},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const WindowDescription d = describeWindow(c.style, c.exStyle, c.owner, c.placement);
        EXPECT_EQ(d.type, c.type);
        EXPECT_EQ(names(d.states), c.states);
        EXPECT_EQ(d.overrideRedirect, c.overrideRedirect);
        EXPECT_EQ(d.transientFor, c.owner);
        EXPECT_EQ(d.motifFunctions, c.functions);
        EXPECT_EQ(d.motifDecorations, c.decorations);
        EXPECT_EQ(d.size.fixedSize, c.fixedSize);
        EXPECT_EQ(d.pictureScaled, c.pictureScaled);
    }
}

TEST(WindowStyle, SizeHintsPutTheOuterCornerInRootCoordinates) {
    WindowPlacement p = placedAt(112, 84, 806, 625);
    // A frame of 3 on the left and 22 on top, with a client area of 915 - 115 = 800 by 706 - 106 =
    // 600. The expected place takes the outer corner and adds the monitor's: 112 + 100 = 212 and
    // 84 + 50 = 134. Starting from the client corner would give 215 and 156.
    p.client = {115, 106, 915, 706};
    const SizeHints size = describeWindow(WS_POPUP | WS_CAPTION, 0, 0, p).size;
    EXPECT_EQ(size.x, 212);
    EXPECT_EQ(size.y, 134);
    EXPECT_EQ(size.width, 800);
    EXPECT_EQ(size.height, 600);
}

// The expected names are strings, so the comparison is of their text.
TEST(WindowStyle, NamesTheTypes) {
    const struct {
        WindowType type;
        std::string atom;
    } cases[] = {
        {WindowType::Normal, "_NET_WM_WINDOW_TYPE_NORMAL"},
        {WindowType::Utility, "_NET_WM_WINDOW_TYPE_UTILITY"},
        {WindowType::Dialog, "_NET_WM_WINDOW_TYPE_DIALOG"},
    };
    for (const auto& c : cases)
        EXPECT_EQ(windowTypeAtom(c.type), c.atom);
}

TEST(WindowStyle, FrameMetricsComeFromTheManagersExtents) {
    const FrameInsets none = {-1, -1, -1, -1};
    const struct {
        const char* what;
        FrameInsets captioned, tool;
        int frameWidth, frameHeight, caption, toolCaption;
    } cases[] = {
        {"openbox's: a thin frame, a taller top", {1, 20, 1, 1}, {1, 16, 1, 1}, 1, 1, 19, 15},
        {"a bottom handle thicker than the sides", {2, 30, 2, 6}, {2, 30, 2, 6}, 2, 6, 24, 24},
        {"no frame at all (a tiling manager)", {0, 0, 0, 0}, {0, 0, 0, 0}, 0, 0, 0, 0},
        {"no answer for tool windows: their caption is the others'",
         {4, 28, 4, 4},
         none,
         4,
         4,
         24,
         24},
        {"a top smaller than the bottom is no frame", {3, 2, 3, 5}, {3, 2, 3, 5}, 3, 3, 19, 16},
        {"negative extents are no frame", {-3, 20, 1, 1}, {1, 20, 1, 1}, 3, 3, 19, 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const FrameMetrics m = frameMetricsFromExtents(c.captioned, c.tool);
        EXPECT_EQ(m.dialogFrameWidth, c.frameWidth);
        EXPECT_EQ(m.dialogFrameHeight, c.frameHeight);
        EXPECT_EQ(m.caption, c.caption);
        EXPECT_EQ(m.toolCaption, c.toolCaption);
        // The insets of a captioned window are the extents again.
        const FrameInsets insets = frameInsets(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, m);
        if (c.frameWidth != 3 || c.caption != 19) {
            EXPECT_EQ(insets.left, c.captioned.left);
            EXPECT_EQ(insets.top, c.captioned.top);
            EXPECT_EQ(insets.bottom, c.captioned.bottom);
        }
    }
}
