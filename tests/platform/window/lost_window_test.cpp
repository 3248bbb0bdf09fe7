// X windows another client destroys (xdotool windowclose is XDestroyWindow
// from another connection): the top-level is asked to close once, as a close
// box would, and everything the program still does with the window, up to
// destroying it, asks nothing of the X windows that are gone.
#include <gtest/gtest.h>

#include "layer_test_session.h"
#include "temporary_directory.h"
#include "test_window.h"

#include "window/window_record.h"
#include "x11/x11_connection.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <fstream>
#include <iterator>
#include <optional>
#include <string>

// The layer's internals under test.
using namespace layer;

namespace {

using namespace std::chrono_literals;
using testing_support::TestWindow;
using testing_support::TestWindowOptions;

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
    static void SetUpTestSuite() { ASSERT_TRUE(layer_test::startSession()); }
    void SetUp() override {
        const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
        // WM_CLOSE is heard and left there, as the presentation does: the window stays.
        topWindow.emplace(TestWindowOptions()
                              .withStyle(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU)
                              .withCaption("Lost")
                              .at(10, 10, 320, 240)
                              .withBackground(black)
                              .answering(testing_support::answerZeroTo(WM_CLOSE)));
        ASSERT_NE(topWindow->windowClass(), 0);
        top = topWindow->handle();
        ASSERT_NE(top, nullptr);
        childWindow.emplace(TestWindowOptions()
                                .withStyle(WS_CHILD | WS_VISIBLE)
                                .withCaption("")
                                .at(10, 10, 100, 30)
                                .childOf(top, 7)
                                .withBackground(black));
        ASSERT_NE(childWindow->windowClass(), 0);
        child = childWindow->handle();
        ASSERT_NE(child, nullptr);
        ShowWindow(top, SW_SHOW);
        ASSERT_TRUE(layer_test::pumpUntil(layer_test::allPainted));
    }
    // What the windows heard that matters here; it stays once they are gone.
    size_t closes() const { return topWindow->count(WM_CLOSE); }
    size_t closesToChildren() const { return childWindow->count(WM_CLOSE); }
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
    // Declared child first: the top-level goes first and takes its child along.
    std::optional<TestWindow> childWindow;
    std::optional<TestWindow> topWindow;
    HWND top = nullptr;
    HWND child = nullptr;
};

TEST_F(LostWindow, TopLevelIsAskedToCloseOnceAndGoesWithoutErrors) {
    StandardErrorCapture capture;
    destroyFromOutside(layer_test::xWindowOf(top));
    EXPECT_TRUE(layer_test::pumpUntil([this] { return closes() > 0; }, 5s)) << "no WM_CLOSE";
    layer_test::pumpFor(200ms);
    EXPECT_EQ(closes(), 1u);
    EXPECT_EQ(closesToChildren(), 0u);
    // The records stay, for the program to destroy.
    EXPECT_TRUE(IsWindow(top));
    EXPECT_TRUE(IsWindow(child));
    useAfterLoss(top);
    useAfterLoss(child);
    EXPECT_EQ(closes(), 1u);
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
    EXPECT_EQ(closes(), 0u);
    EXPECT_EQ(closesToChildren(), 0u);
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
    EXPECT_EQ(closes(), 0u);
    EXPECT_FALSE(top->xWindowLost);
    EXPECT_NE(top->xwindow, 0u);
    EXPECT_TRUE(DestroyWindow(top));
    layer_test::pumpFor(300ms);
    EXPECT_EQ(closes(), 0u);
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
    EXPECT_TRUE(layer_test::pumpUntil([this] { return closes() > 0; }, 5s)) << "no WM_CLOSE";
    EXPECT_EQ(wglGetCurrentContext(), nullptr);
    EXPECT_EQ(wglGetCurrentDC(), nullptr);
    // A program that goes on drawing draws nowhere, and cannot make it current again.
    for (int frame = 0; frame < 10; ++frame) {
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_FALSE(SwapBuffers(dc));
    }
    EXPECT_FALSE(wglMakeCurrent(dc, context));
    layer_test::pumpFor(200ms);
    EXPECT_EQ(closes(), 1u) << "the GL child and the window went: one close";
    EXPECT_TRUE(DestroyWindow(top));
    EXPECT_TRUE(wglDeleteContext(context));
    EXPECT_EQ(xErrorLines(capture), 0u);
}

} // namespace
