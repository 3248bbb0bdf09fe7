// What the window manager reads as WM_NORMAL_HINTS, after creation and after
// MoveWindow, follows the window's styles and its current size.
#include <gtest/gtest.h>

#include "layer_test_session.h"

#include "resources/resource_ids.h"

#include <X11/Xlib.h>
#include <X11/Xutil.h>

#include <functional>
#include <string>

namespace {

LRESULT CALLBACK plainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

// Answering TRUE to WM_INITDIALOG leaves the choice of the first focus to the dialog manager;
// FALSE for the rest hands each message to the default dialog handling.
INT_PTR CALLBACK quietDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// Each case that makes a plain window comes through here, so the flag keeps the class to one
// registration per process; a second one under the same name would fail. The result isn't checked
// here: a failure shows as the null window that the test asserts on.
void registerPlainClass() {
    static bool done = false;
    if (done)
        return;
    done = true;
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = plainProc;
    windowClass.lpszClassName = "SizeHintsTest";
    RegisterClassExA(&windowClass);
}

struct HintsCase {
    std::string name;
    // A function and not a finished window, because the cases are built before the session starts;
    // the test calls it only after startSession.
    std::function<HWND()> make;
    // True when the hints must pin the window to its current client size, false when they may
    // carry neither a minimum nor a maximum.
    bool fixedSize;
};

HWND makeWindow(DWORD style) {
    registerPlainClass();
    return CreateWindowExA(0, "SizeHintsTest", "Hints", style, 40, 30, 300, 200, nullptr, nullptr,
                           nullptr, nullptr);
}

class SizeHintsTest : public ::testing::TestWithParam<HintsCase> {};

TEST_P(SizeHintsTest, SayTheCurrentPlaceAndSizeAfterAMove) {
    ASSERT_TRUE(layer_test::startSession());
    HWND window = GetParam().make();
    ASSERT_NE(window, nullptr);
    // As the setup dialog does: a new outer size from the frame metrics.
    const int clientWidth = 248, clientHeight = 163;
    // With a frame metric of 3, say, this gives 248 + 2 * 3 = 254. The metrics are those of a
    // dialog frame, so a window with another frame may get another client size; the checks below
    // therefore use what GetClientRect reports and not 248 x 163.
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
    // The hints mix two rectangles: the place is the outer corner as given to MoveWindow, the size
    // is that of the client area. A client rectangle starts at 0,0, so its right and bottom are
    // its width and height.
    EXPECT_EQ(hints.width, client.right);
    EXPECT_EQ(hints.height, client.bottom);
    // Either flag alone would satisfy this for a fixed window; the four values below then hold
    // both ends to the client size.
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
                                [] {
                                    return CreateDialogParamA(GetModuleHandleA(nullptr),
                                                              MAKEINTRESOURCE(IDD_SETUP), nullptr,
                                                              quietDialogProc, 0);
                                },
                                true},
                      HintsCase{"CaptionedPopup",
                                [] { return makeWindow(WS_POPUP | WS_CAPTION | WS_SYSMENU); },
                                true},
                      HintsCase{"Resizable",
                                [] {
                                    return makeWindow(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU |
                                                      WS_THICKFRAME);
                                },
                                false}),
    [](const ::testing::TestParamInfo<HintsCase>& param) { return param.param.name; });

} // namespace
