// The frame metrics are the window manager's frame where one says what it
// draws, so an outer size computed from GetSystemMetrics is the frame on
// screen; with no manager they are Windows' own.
#include <gtest/gtest.h>

#include "layer_test_session.h"
#include "test_window.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>

#include <cstdlib>
#include <optional>

using namespace std::chrono_literals;

namespace {

using testing_support::TestWindow;
using testing_support::TestWindowOptions;

// As the windowed presentation makes its window: the client area asked for
// through the metrics.
TestWindowOptions windowedWindow() {
    const int width = 400 + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    const int height = 300 + 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
    return TestWindowOptions()
        .withStyle(WS_POPUP | WS_VISIBLE | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX,
                   WS_EX_APPWINDOW)
        .withCaption("Frame")
        .at(100, 80, width, height);
}

// _NET_FRAME_EXTENTS: left, right, top, bottom.
bool frameExtents(Display* x, Window w, long extents[4]) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    const bool read =
        XGetWindowProperty(x, w, XInternAtom(x, "_NET_FRAME_EXTENTS", False), 0, 4, False,
                           XA_CARDINAL, &type, &format, &count, &after, &data) == Success &&
        count == 4 && data;
    if (read)
        for (int i = 0; i < 4; ++i)
            extents[i] = reinterpret_cast<long*>(data)[i];
    if (data)
        XFree(data);
    return read;
}

TEST(FrameMetrics, AreTheWindowManagersFrame) {
    ASSERT_TRUE(layer_test::startSession());
    // Before the layer's first metric.
    testing_support::ChildProcess openbox = testing_support::startOpenbox(layer_test::display());
    std::optional<TestWindow> windowed(std::in_place, windowedWindow());
    HWND window = windowed->handle();
    ASSERT_NE(window, nullptr);
    Display* probe = layer_test::probe();
    const Window xwindow = layer_test::xWindowOf(window);
    long extents[4] = {};
    ASSERT_TRUE(layer_test::pumpUntil([&] { return frameExtents(probe, xwindow, extents); }));
    EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), extents[0]);
    EXPECT_EQ(GetSystemMetrics(SM_CYDLGFRAME), extents[3]);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), extents[2] - extents[3]);
    // A window made afterwards is framed as the program computed, whether the
    // manager answered the layer's request in time or the first window told.
    DestroyWindow(window);
    windowed.emplace(windowedWindow());
    window = windowed->handle();
    ASSERT_NE(window, nullptr);
    const Window second = layer_test::xWindowOf(window);
    RECT client;
    GetClientRect(window, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    // The outer rectangle the program computed is the frame the manager drew.
    RECT outer;
    GetWindowRect(window, &outer);
    testing_support::ScreenRect frame;
    EXPECT_TRUE(layer_test::pumpUntil([&] {
        frame = testing_support::frameRectOnScreen(probe, second);
        return frame.x == outer.left && frame.y == outer.top;
    })) << "frame at "
        << frame.x << "," << frame.y << " instead of " << outer.left << "," << outer.top;
    EXPECT_EQ(frame.width, outer.right - outer.left);
    EXPECT_EQ(frame.height, outer.bottom - outer.top);
    DestroyWindow(window);
    testing_support::stopProcess(openbox);
}

// KWin on X11 lists no _NET_REQUEST_FRAME_EXTENTS, but says on each window it
// frames what it drew. The test plays such a manager: it names a check window
// and puts its extents on the window as it is shown.
TEST(FrameMetrics, ComeFromTheFirstFramedWindowWhereTheManagerDoesNotAnswer) {
    ASSERT_TRUE(layer_test::startSession());
    Display* probe = layer_test::probe();
    const Window root = DefaultRootWindow(probe);
    const Window check = XCreateSimpleWindow(probe, root, 0, 0, 1, 1, 0, 0, 0);
    const Atom checkAtom = XInternAtom(probe, "_NET_SUPPORTING_WM_CHECK", False);
    for (Window w : {root, check})
        XChangeProperty(probe, w, checkAtom, XA_WINDOW, 32, PropModeReplace,
                        reinterpret_cast<const unsigned char*>(&check), 1);
    XSync(probe, False);
    // Before any window is framed: Windows' own.
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);

    TestWindow firstWindow(TestWindowOptions()
                               .withStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW)
                               .withCaption("First")
                               .at(10, 10, 254, 185));
    HWND first = firstWindow.handle();
    ASSERT_NE(first, nullptr);
    const long extents[4] = {2, 2, 30, 4}; // left, right, top, bottom
    XChangeProperty(probe, layer_test::xWindowOf(first),
                    XInternAtom(probe, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(extents), 4);
    XSync(probe, False);
    ShowWindow(first, SW_SHOW);
    EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 2);
    EXPECT_EQ(GetSystemMetrics(SM_CYDLGFRAME), 4);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 26);
    // A window made afterwards gets the client area its outer size was computed for.
    std::optional<TestWindow> secondWindow(std::in_place, windowedWindow());
    HWND second = secondWindow->handle();
    ASSERT_NE(second, nullptr);
    RECT client;
    GetClientRect(second, &client);
    EXPECT_EQ(client.right, 400);
    EXPECT_EQ(client.bottom, 300);
    // Framed with a taller title than the tool window, it gives the caption of
    // ordinary windows and leaves tool windows' as the first one told.
    const long taller[4] = {2, 2, 40, 4};
    DestroyWindow(second);
    secondWindow.emplace(TestWindowOptions()
                             .withStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU)
                             .withCaption("Second")
                             .at(10, 10, 300, 200));
    second = secondWindow->handle();
    ASSERT_NE(second, nullptr);
    XChangeProperty(probe, layer_test::xWindowOf(second),
                    XInternAtom(probe, "_NET_FRAME_EXTENTS", False), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(taller), 4);
    XSync(probe, False);
    ShowWindow(second, SW_SHOW);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 36);
    TestWindow toolWindow(TestWindowOptions()
                              .withStyle(WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW)
                              .withCaption("Tool")
                              .at(10, 10, 200, 134));
    HWND tool = toolWindow.handle();
    ASSERT_NE(tool, nullptr);
    GetClientRect(tool, &client);
    EXPECT_EQ(client.bottom, 134 - 4 - 26 - 4);
    DestroyWindow(tool);
    DestroyWindow(second);
    DestroyWindow(first);
    XDeleteProperty(probe, root, checkAtom);
    XDestroyWindow(probe, check);
    XSync(probe, False);
}

TEST(FrameMetrics, AreWindowsOwnWithoutAWindowManager) {
    ASSERT_TRUE(layer_test::startSession());
    EXPECT_EQ(GetSystemMetrics(SM_CXDLGFRAME), 3);
    EXPECT_EQ(GetSystemMetrics(SM_CYDLGFRAME), 3);
    EXPECT_EQ(GetSystemMetrics(SM_CYCAPTION), 19);
}

} // namespace
