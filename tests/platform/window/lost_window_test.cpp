// X windows another client destroys (xdotool windowclose is XDestroyWindow
// from another connection): the top-level is asked to close once, as a close
// box would, and everything the program still does with the window, up to
// destroying it, asks nothing of the X windows that are gone.
#include <gtest/gtest.h>

#include "layer_test_session.h"
#include "temporary_directory.h"

#include "window/window_record.h"
#include "x11/x11_connection.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <string>

// The layer's internals under test.
using namespace layer;

namespace {

using namespace std::chrono_literals;

// What the window procedures heard that matters here.
struct Heard {
    int closes = 0;
    int closesToChildren = 0;
};
Heard heard;

LRESULT CALLBACK topLevelProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    // WM_CLOSE is heard and left there, as the presentation does: the window stays.
    if (message == WM_CLOSE) {
        ++heard.closes;
        return 0;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

LRESULT CALLBACK childProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_CLOSE)
        ++heard.closesToChildren;
    return DefWindowProcA(window, message, wParam, lParam);
}

// The layer's own stderr, where it reports X errors no trap expected, into a file.
class StandardErrorCapture {
  public:
    StandardErrorCapture() : path(testing_support::makeTemporaryDirectory("lost") + "/stderr") {
        fflush(stderr);
        saved = dup(2);
        const int file = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0600);
        dup2(file, 2);
        close(file);
    }
    ~StandardErrorCapture() { restore(); }
    // Everything written so far; the capture ends.
    std::string text() {
        restore();
        std::ifstream in(path);
        return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
    }

  private:
    void restore() {
        if (saved < 0)
            return;
        fflush(stderr);
        dup2(saved, 2);
        close(saved);
        saved = -1;
    }
    std::string path;
    int saved = -1;
};

class LostWindow : public ::testing::Test {
  protected:
    static void SetUpTestSuite() {
        ASSERT_TRUE(layer_test::startSession());
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = topLevelProc;
        windowClass.lpszClassName = "LostTopLevel";
        windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        ASSERT_NE(RegisterClassExA(&windowClass), 0);
        windowClass.lpfnWndProc = childProc;
        windowClass.lpszClassName = "LostChild";
        ASSERT_NE(RegisterClassExA(&windowClass), 0);
    }
    void SetUp() override {
        heard = Heard();
        top = CreateWindowExA(0, "LostTopLevel", "Lost", WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU,
                              10, 10, 320, 240, nullptr, nullptr, nullptr, nullptr);
        ASSERT_NE(top, nullptr);
        child = CreateWindowExA(0, "LostChild", "", WS_CHILD | WS_VISIBLE, 10, 10, 100, 30, top,
                                reinterpret_cast<HMENU>(7), nullptr, nullptr);
        ASSERT_NE(child, nullptr);
        ShowWindow(top, SW_SHOW);
        ASSERT_TRUE(layer_test::pumpUntil(layer_test::allPainted));
    }
    void TearDown() override {
        if (IsWindow(top))
            DestroyWindow(top);
    }
    // From the test's own connection, as another client would.
    void destroyFromOutside(Window xwindow) {
        XDestroyWindow(layer_test::probe(), xwindow);
        XSync(layer_test::probe(), False);
    }
    // What a program goes on doing with a window whose X window is gone:
    // hiding, moving, retitling, repainting and showing the pointer again.
    void useAfterLoss(HWND window) {
        ShowCursor(FALSE);
        ShowCursor(TRUE);
        SendMessageA(window, WM_SETTEXT, 0, reinterpret_cast<LPARAM>("Still here"));
        MoveWindow(window, 20, 20, 300, 200, TRUE);
        InvalidateRect(window, nullptr, TRUE);
        SetForegroundWindow(window);
        ShowWindow(window, SW_HIDE);
        ShowWindow(window, SW_SHOW);
        layer_test::pumpFor(200ms);
    }
    // The layer's requests so far have all been answered: their errors are in.
    static size_t xErrorLines(StandardErrorCapture& capture) {
        XSync(x11Display(), False);
        const std::string text = capture.text();
        size_t count = 0;
        for (size_t at = text.find("X error"); at != std::string::npos;
             at = text.find("X error", at + 1))
            ++count;
        if (count)
            ADD_FAILURE() << text.substr(0, 1000);
        return count;
    }
    HWND top = nullptr;
    HWND child = nullptr;
};

TEST_F(LostWindow, TopLevelIsAskedToCloseOnceAndGoesWithoutErrors) {
    StandardErrorCapture capture;
    destroyFromOutside(layer_test::xWindowOf(top));
    EXPECT_TRUE(layer_test::pumpUntil([] { return heard.closes > 0; }, 5s)) << "no WM_CLOSE";
    layer_test::pumpFor(200ms);
    EXPECT_EQ(heard.closes, 1);
    EXPECT_EQ(heard.closesToChildren, 0);
    // The records stay, for the program to destroy.
    EXPECT_TRUE(IsWindow(top));
    EXPECT_TRUE(IsWindow(child));
    useAfterLoss(top);
    useAfterLoss(child);
    EXPECT_EQ(heard.closes, 1);
    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_FALSE(IsWindow(top));
    EXPECT_FALSE(IsWindow(child));
    EXPECT_EQ(xErrorLines(capture), 0u);
}

TEST_F(LostWindow, ControlGoesAloneAndItsWindowStays) {
    StandardErrorCapture capture;
    destroyFromOutside(layer_test::xWindowOf(child));
    // Nothing tells when the layer has read the event but the child's loss itself.
    EXPECT_TRUE(layer_test::pumpUntil([&] { return child->xwindow == 0; }, 5s));
    layer_test::pumpFor(200ms);
    EXPECT_EQ(heard.closes, 0);
    EXPECT_EQ(heard.closesToChildren, 0);
    useAfterLoss(child);
    // The top-level still paints and moves.
    InvalidateRect(top, nullptr, TRUE);
    EXPECT_TRUE(layer_test::pumpUntil(layer_test::allPainted));
    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_EQ(xErrorLines(capture), 0u);
}

// The layer's own DestroyWindow brings DestroyNotify too: that is no loss.
TEST_F(LostWindow, OwnDestroyIsNoLoss) {
    StandardErrorCapture capture;
    EXPECT_TRUE(DestroyWindow(child));
    layer_test::pumpFor(300ms);
    EXPECT_EQ(heard.closes, 0);
    EXPECT_FALSE(top->xWindowLost);
    EXPECT_NE(top->xwindow, 0u);
    EXPECT_TRUE(DestroyWindow(top));
    layer_test::pumpFor(300ms);
    EXPECT_EQ(heard.closes, 0);
    EXPECT_EQ(xErrorLines(capture), 0u);
}

// The GL context current on the window lets go of it: no swap, no drawing
// into the drawable that is gone.
TEST_F(LostWindow, CurrentGlContextLetsGoOfIt) {
    HDC dc = GetDC(top);
    PIXELFORMATDESCRIPTOR wanted = {};
    wanted.nSize = sizeof wanted;
    wanted.nVersion = 1;
    wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    wanted.iPixelType = PFD_TYPE_RGBA;
    wanted.cColorBits = 32;
    wanted.cAlphaBits = 1;
    wanted.cDepthBits = 32;
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &wanted), &wanted));
    HGLRC context = wglCreateContext(dc);
    ASSERT_NE(context, nullptr);
    ASSERT_TRUE(wglMakeCurrent(dc, context));
    glClear(GL_COLOR_BUFFER_BIT);
    EXPECT_TRUE(SwapBuffers(dc));
    StandardErrorCapture capture;
    destroyFromOutside(layer_test::xWindowOf(top));
    EXPECT_TRUE(layer_test::pumpUntil([] { return heard.closes > 0; }, 5s)) << "no WM_CLOSE";
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
    // A program that goes on drawing draws nowhere, and cannot make it current again.
    for (int frame = 0; frame < 10; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_FALSE(SwapBuffers(dc));
    }
    EXPECT_FALSE(wglMakeCurrent(dc, context));
    layer_test::pumpFor(200ms);
    EXPECT_EQ(heard.closes, 1) << "the GL child and the window went: one close";
    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_TRUE(wglDeleteContext(context));
    EXPECT_EQ(xErrorLines(capture), 0u);
}

} // namespace
