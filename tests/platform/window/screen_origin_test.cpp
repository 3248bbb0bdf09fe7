// Windows' screen has its (0, 0) at the primary monitor's top-left corner: a
// top-level window lands on the X screen shifted by the primary's origin, as
// the server has it at the time of each call, and a monitor left of or above
// the primary lies at negative coordinates. Child windows stay relative to
// their parent. The monitors here are RandR 1.5 monitors defined on Xvfb.
#include <gtest/gtest.h>

#include "layer_test_session.h"
#include "test_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xrandr.h>

#include <algorithm>
#include <ostream>
#include <string>
#include <vector>

namespace {

using testing_support::ScreenRect;
using testing_support::TestWindow;
using testing_support::TestWindowOptions;

constexpr int screenWidth = 3072, screenHeight = 1536;

struct Monitor {
    int x, y;
    bool primary;
};

// Replaces the server's defined monitors by these, 1024 x 768 each.
void defineMonitors(const std::vector<Monitor>& monitors) {
    Display* x = layer_test::probe();
    const Window root = DefaultRootWindow(x);
    for (int i = 0; i < 4; ++i) {
        const std::string name = "test" + std::to_string(i);
        XRRDeleteMonitor(x, root, XInternAtom(x, name.c_str(), False));
        XSync(x, False);
    }
    for (size_t i = 0; i < monitors.size(); ++i) {
        XRRMonitorInfo* info = XRRAllocateMonitor(x, 0);
        const std::string name = "test" + std::to_string(i);
        info->name = XInternAtom(x, name.c_str(), False);
        info->primary = monitors[i].primary;
        info->x = monitors[i].x;
        info->y = monitors[i].y;
        info->width = 1024;
        info->height = 768;
        info->mwidth = 270;
        info->mheight = 200;
        XRRSetMonitor(x, root, info);
        XRRFreeMonitors(info);
    }
    XSync(x, False);
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0; // deleting a monitor that was never defined
}

void start() {
    ASSERT_TRUE(layer_test::startSession(screenWidth, screenHeight));
    XSetErrorHandler(ignoreErrors);
}

TestWindowOptions shown(DWORD style, int x, int y, int width, int height, HWND parent = nullptr) {
    return TestWindowOptions()
        .withStyle(style | WS_VISIBLE)
        .withCaption("Origin")
        .at(x, y, width, height)
        .childOf(parent);
}

XSizeHints sizeHintsOf(HWND window) {
    XSizeHints hints = {};
    long supplied = 0;
    XGetWMNormalHints(layer_test::probe(), layer_test::xWindowOf(window), &hints, &supplied);
    return hints;
}

struct OriginCase {
    const char* name;
    std::vector<Monitor> monitors;
    int primaryX, primaryY; // on the X screen
};

void PrintTo(const OriginCase& c, std::ostream* out) {
    *out << c.name;
}

class ScreenOrigin : public ::testing::TestWithParam<OriginCase> {};

TEST_P(ScreenOrigin, TopLevelsAreShiftedByThePrimarysCornerAndChildrenStayInTheirParent) {
    const OriginCase& c = GetParam();
    start();
    defineMonitors(c.monitors);
    EXPECT_EQ(GetSystemMetrics(SM_CXSCREEN), 1024);
    EXPECT_EQ(GetSystemMetrics(SM_CYSCREEN), 768);

    // A point on the primary and one on the X screen's own corner, which is
    // left of or above the primary where the primary is not there.
    const POINT points[] = {{112, 84}, {-c.primaryX, -c.primaryY}};
    for (const POINT& p : points) {
        SCOPED_TRACE("at " + std::to_string(p.x) + "," + std::to_string(p.y));
        // A point whose windows could not be made or moved stops; the next is tried.
        [&] {
            TestWindow topLevel(shown(WS_POPUP, p.x, p.y, 300, 200));
            HWND window = topLevel.handle();
            ASSERT_NE(window, nullptr);
            const ScreenRect onScreen = layer_test::screenRectOf(window);
            EXPECT_EQ(onScreen.x, c.primaryX + p.x) << p.x << "," << p.y;
            EXPECT_EQ(onScreen.y, c.primaryY + p.y) << p.x << "," << p.y;
            EXPECT_EQ(sizeHintsOf(window).x, c.primaryX + p.x);
            EXPECT_EQ(sizeHintsOf(window).y, c.primaryY + p.y);
            RECT rect = {};
            GetWindowRect(window, &rect);
            EXPECT_EQ(rect.left, p.x);
            EXPECT_EQ(rect.top, p.y);

            TestWindow inside(shown(WS_CHILD, 7, 9, 50, 40, window));
            HWND child = inside.handle();
            ASSERT_NE(child, nullptr);
            const ScreenRect childOnScreen = layer_test::screenRectOf(child);
            EXPECT_EQ(childOnScreen.x, onScreen.x + 7);
            EXPECT_EQ(childOnScreen.y, onScreen.y + 9);

            ASSERT_TRUE(MoveWindow(window, p.x + 10, p.y + 5, 300, 200, TRUE));
            ASSERT_TRUE(MoveWindow(child, 20, 30, 50, 40, TRUE));
            EXPECT_EQ(layer_test::screenRectOf(window).x, c.primaryX + p.x + 10);
            EXPECT_EQ(layer_test::screenRectOf(window).y, c.primaryY + p.y + 5);
            EXPECT_EQ(sizeHintsOf(window).x, c.primaryX + p.x + 10);
            EXPECT_EQ(sizeHintsOf(window).y, c.primaryY + p.y + 5);
            EXPECT_EQ(layer_test::screenRectOf(child).x, c.primaryX + p.x + 10 + 20);
            EXPECT_EQ(layer_test::screenRectOf(child).y, c.primaryY + p.y + 5 + 30);
            GetWindowRect(window, &rect);
            EXPECT_EQ(rect.left, p.x + 10);
            EXPECT_EQ(rect.top, p.y + 5);
            DestroyWindow(window);
        }();
    }
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, ScreenOrigin,
    ::testing::Values(
        OriginCase{"primaryRight", {{0, 0, false}, {1024, 0, true}}, 1024, 0},
        OriginCase{"primaryLeft", {{0, 0, true}, {1024, 0, false}}, 0, 0},
        OriginCase{
            "primaryMiddleOfThree", {{0, 0, false}, {1024, 0, true}, {2048, 0, false}}, 1024, 0},
        OriginCase{"monitorAbove", {{0, 768, true}, {0, 0, false}}, 0, 768},
        OriginCase{"primaryBelowRight", {{0, 0, false}, {1024, 768, true}}, 1024, 768}),
    [](const ::testing::TestParamInfo<OriginCase>& c) { return std::string(c.param.name); });

// The origin is the server's at the time of the call: after the primary mark
// moves, the next move of the window goes by the new corner.
TEST(ScreenOriginChange, AMoveAfterThePrimaryMovedUsesItsNewCorner) {
    start();
    defineMonitors({{0, 0, false}, {1024, 0, true}});
    TestWindow topLevel(shown(WS_POPUP, 100, 50, 300, 200));
    HWND window = topLevel.handle();
    ASSERT_NE(window, nullptr);
    EXPECT_EQ(layer_test::screenRectOf(window).x, 1124);
    defineMonitors({{0, 0, true}, {1024, 0, false}});
    ASSERT_TRUE(MoveWindow(window, 100, 50, 300, 200, TRUE));
    EXPECT_EQ(layer_test::screenRectOf(window).x, 100);
    EXPECT_EQ(layer_test::screenRectOf(window).y, 50);
    DestroyWindow(window);
}

bool askedFullscreen(HWND window) {
    Display* x = layer_test::probe();
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    XGetWindowProperty(x, layer_test::xWindowOf(window), XInternAtom(x, "_NET_WM_STATE", False), 0,
                       64, False, XA_ATOM, &type, &format, &count, &after, &data);
    const Atom fullscreen = XInternAtom(x, "_NET_WM_STATE_FULLSCREEN", False);
    const Atom* atoms = reinterpret_cast<const Atom*>(data);
    const bool found = data && std::find(atoms, atoms + count, fullscreen) != atoms + count;
    if (data)
        XFree(data);
    return found;
}

// An undecorated popup is the fullscreen kind when it covers Windows' screen,
// {0, 0} to SM_CXSCREEN x SM_CYSCREEN, wherever the primary is on the X screen.
TEST(ScreenOriginFullscreen, APopupOverTheWindowsScreenIsFullscreenAndOneOverTheXOriginIsNot) {
    start();
    defineMonitors({{0, 0, false}, {1024, 0, true}});
    const struct {
        int x, y;
        DWORD style;
        bool fullscreen;
    } cases[] = {
        {0, 0, WS_POPUP, true},
        {-1024, 0, WS_POPUP, false}, // the left monitor, where X has its origin
        {1024, 0, WS_POPUP, false},  // the primary's X coordinates taken as Windows'
        {0, 0, WS_POPUP | WS_CAPTION, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE("at " + std::to_string(c.x) + "," + std::to_string(c.y));
        TestWindow topLevel(shown(c.style, c.x, c.y, 1024, 768));
        HWND window = topLevel.handle();
        EXPECT_NE(window, nullptr);
        if (!window)
            continue;
        XSync(layer_test::probe(), False);
        EXPECT_EQ(askedFullscreen(window), c.fullscreen) << c.x << "," << c.y;
        DestroyWindow(window);
    }
}

} // namespace
