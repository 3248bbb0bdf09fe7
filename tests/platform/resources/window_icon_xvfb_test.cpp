// A top-level window of a class with an icon tells the window manager that
// icon through _NET_WM_ICON; a class without one sets no such property.
#include <gtest/gtest.h>

#include "test_window.h"
#include "x11_probe.h"
#include "x_server.h"

#include "window/icon_record.h"
#include "window/window_record.h"
#include "x11/x11_connection.h"

#include <windows.h>

#include <X11/Xatom.h>

#include <cstdlib>
#include <optional>

// The layer's internals under test.
using namespace layer;

namespace {

// One server for the process: the layer keeps its first X connection for good.
class XvfbEnvironment : public testing::Environment {
  public:
    void SetUp() override {
        ASSERT_FALSE(testing_support::processXServer(640, 480).display.empty())
            << "Xvfb did not start";
    }
};

const testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new XvfbEnvironment);

using testing_support::TestWindow;
using testing_support::TestWindowOptions;

// A popup of a class with this icon, known to the server once this returns.
HWND makeWindow(std::optional<TestWindow>& owner, const char* caption, HICON icon) {
    owner.emplace(TestWindowOptions().withCaption(caption).at(10, 10, 100, 80).withIcon(icon));
    EXPECT_NE(owner->windowClass(), 0);
    HWND window = owner->handle();
    EXPECT_NE(window, nullptr);
    XSync(x11Display(), False);
    return window;
}

std::vector<long> iconProperty(HWND window) {
    Display* x = testing_support::openDisplay(testing_support::processXServer().display);
    EXPECT_NE(x, nullptr);
    if (!x)
        return {};
    std::vector<long> values =
        testing_support::cardinalListProperty(x, window->xwindow, "_NET_WM_ICON", XA_CARDINAL);
    XCloseDisplay(x);
    return values;
}

TEST(WindowIcon, ClassIconBecomesNetWmIcon) {
    HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(1));
    ASSERT_NE(icon, nullptr);
    std::optional<TestWindow> owner;
    HWND window = makeWindow(owner, "WithIcon", icon);
    ASSERT_NE(window, nullptr);

    const std::vector<long> values = iconProperty(window);
    ASSERT_EQ(values.size(), 2u + 32u * 32u);
    EXPECT_EQ(values[0], 32);
    EXPECT_EQ(values[1], 32);
    for (size_t i = 0; i < icon->argb.size(); ++i)
        ASSERT_EQ(static_cast<uint32_t>(values[2 + i]), icon->argb[i]) << "pixel " << i;
    DestroyWindow(window);
}

TEST(WindowIcon, ClassWithoutIconSetsNone) {
    std::optional<TestWindow> owner, cursorOwner;
    HWND window = makeWindow(owner, "WithoutIcon", nullptr);
    ASSERT_NE(window, nullptr);
    EXPECT_TRUE(iconProperty(window).empty());
    // The arrow cursor shares the handle type but has no image to show.
    HWND cursorWindow = makeWindow(cursorOwner, "CursorAsIcon", LoadCursorA(nullptr, IDC_ARROW));
    ASSERT_NE(cursorWindow, nullptr);
    EXPECT_TRUE(iconProperty(cursorWindow).empty());
    DestroyWindow(window);
    DestroyWindow(cursorWindow);
}

} // namespace
