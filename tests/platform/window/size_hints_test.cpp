// What the window manager reads as WM_NORMAL_HINTS, after creation and after
// MoveWindow, follows the window's styles and its current size.
#include <gtest/gtest.h>

#include "layer_test_session.h"
#include "test_window.h"

#include "resources/resource_ids.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <optional>
#include <string>

namespace {

using testing_support::TestWindow;
using testing_support::TestWindowOptions;

// Answering TRUE to WM_INITDIALOG leaves the choice of the first focus to the dialog manager;
// FALSE for the rest hands each message to the default dialog handling.
INT_PTR CALLBACK quietDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

struct HintsCase {
    std::string name;
    // A test window goes to `owner`; the dialog is a window of its own kind.
    std::function<HWND(std::optional<TestWindow>& owner)> make;
    bool fixedSize;
};

HWND makeWindow(std::optional<TestWindow>& owner, DWORD style) {
    return owner
        .emplace(TestWindowOptions().withStyle(style).withCaption("Hints").at(40, 30, 300, 200))
        .handle();
}

class SizeHintsTest : public ::testing::TestWithParam<HintsCase> {};

TEST_P(SizeHintsTest, SayTheCurrentPlaceAndSizeAfterAMove) {
    ASSERT_TRUE(layer_test::startSession());
    std::optional<TestWindow> owner;
    HWND window = GetParam().make(owner);
    ASSERT_NE(window, nullptr);
    // As the setup dialog does: a new outer size from the frame metrics.
    const int clientWidth = 248, clientHeight = 163;
    const int width = clientWidth + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    const int height =
        clientHeight + 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
    ASSERT_TRUE(MoveWindow(window, 120, 90, width, height, TRUE));
    RECT client;
    GetClientRect(window, &client);

    Display* probe = layer_test::probe();
    XSync(probe, False);
    XSizeHints hints = {};
    long supplied = 0;
    ASSERT_TRUE(XGetWMNormalHints(probe, layer_test::xWindowOf(window), &hints, &supplied));
    EXPECT_EQ(hints.x, 120);
    EXPECT_EQ(hints.y, 90);
    EXPECT_EQ(hints.width, client.right);
    EXPECT_EQ(hints.height, client.bottom);
    EXPECT_EQ((hints.flags & (PMinSize | PMaxSize)) != 0, GetParam().fixedSize);
    if (GetParam().fixedSize) {
        EXPECT_EQ(hints.min_width, client.right);
        EXPECT_EQ(hints.max_width, client.right);
        EXPECT_EQ(hints.min_height, client.bottom);
        EXPECT_EQ(hints.max_height, client.bottom);
    }
    DestroyWindow(window);
}

INSTANTIATE_TEST_SUITE_P(
    Styles, SizeHintsTest,
    ::testing::Values(HintsCase{"SetupDialogTemplate",
                                [](std::optional<TestWindow>&) {
                                    return CreateDialogParamA(GetModuleHandleA(nullptr),
                                                              MAKEINTRESOURCE(IDD_SETUP), nullptr,
                                                              quietDialogProc, 0);
                                },
                                true},
                      HintsCase{"CaptionedPopup",
                                [](std::optional<TestWindow>& owner) {
                                    return makeWindow(owner, WS_POPUP | WS_CAPTION | WS_SYSMENU);
                                },
                                true},
                      HintsCase{"Resizable",
                                [](std::optional<TestWindow>& owner) {
                                    return makeWindow(owner, WS_OVERLAPPED | WS_CAPTION |
                                                                 WS_SYSMENU | WS_THICKFRAME);
                                },
                                false}),
    [](const ::testing::TestParamInfo<HintsCase>& param) { return param.param.name; });

} // namespace
