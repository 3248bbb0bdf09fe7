// Windows (with GL contexts too), dialogs and message boxes made and destroyed
// over and over leave nothing behind on the X server: the layer's own server-side resources, as
// the X-Resource extension counts them, stay flat.
#include <gtest/gtest.h>

#include "layer_test_session.h"
#include "test_window.h"

#include "messages/message_queue.h"
#include "window/window_record.h"

#include "resources/resource_ids.h"

#include <GL/gl.h>
#include <X11/Xlib.h>
#include <X11/extensions/XRes.h>

#include <map>
#include <string>

// The layer's internals under test.
using namespace layer;

namespace {

using layer_test::probe;
using testing_support::TestWindow;
using testing_support::TestWindowOptions;

// The resource kinds a window, its GL child, a paint or a cursor can leave.
const char* const countedKinds[] = {"WINDOW", "PIXMAP", "GC", "COLORMAP", "CURSOR"};

// What the server holds for the client that made `ours`.
std::map<std::string, int> clientResources(Window ours) {
    Display* x = probe();
    XSync(x, False);
    int clientCount = 0;
    XResClient* clients = nullptr;
    std::map<std::string, int> counts;
    if (!XResQueryClients(x, &clientCount, &clients))
        return counts;
    XID base = 0;
    for (int i = 0; i < clientCount; ++i)
        if ((ours & ~clients[i].resource_mask) == clients[i].resource_base)
            base = clients[i].resource_base;
    XFree(clients);
    int typeCount = 0;
    XResType* types = nullptr;
    if (base && XResQueryClientResources(x, base, &typeCount, &types)) {
        for (int i = 0; i < typeCount; ++i) {
            char* name = XGetAtomName(x, types[i].resource_type);
            counts[name] = static_cast<int>(types[i].count);
            XFree(name);
        }
        XFree(types);
    }
    return counts;
}

// The class cursor, the program's icon and a black background, loaded once.
TestWindowOptions resourceWindow() {
    static const HCURSOR arrow = LoadCursorA(nullptr, IDC_ARROW);
    static const HICON icon = LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDI_APP));
    return TestWindowOptions().withCursor(arrow).withIcon(icon).withBackground(
        static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH)));
}

INT_PTR CALLBACK quietDialogProc(HWND, UINT message, WPARAM, LPARAM) {
    return message == WM_INITDIALOG ? TRUE : FALSE;
}

// How a window with a GL pixel format ends: without a context, with its
// context made not current first, or destroyed while its context is current.
enum class GlContext { NoContext, ReleasedFirst, CurrentAtDestroy };

typedef BOOL(WINAPI* SwapIntervalProc)(int interval);

// A framed window with the class cursor, the program's icon and a GL pixel
// format (a GL child with its colormap where the format's visual differs),
// and for the GL cases a context that draws and swaps a frame in it.
void makeAndDestroyWindow(GlContext gl) {
    TestWindow framed(resourceWindow()
                          .withStyle(WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE)
                          .withCaption("Resources")
                          .at(10, 10, 320, 240));
    HWND window = framed.handle();
    ASSERT_NE(window, nullptr);
    HDC dc = GetDC(window);
    PIXELFORMATDESCRIPTOR wanted = {};
    wanted.nSize = sizeof wanted;
    wanted.nVersion = 1;
    wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    wanted.iPixelType = PFD_TYPE_RGBA;
    wanted.cColorBits = 32;
    wanted.cDepthBits = 24;
    ASSERT_TRUE(SetPixelFormat(dc, ChoosePixelFormat(dc, &wanted), &wanted));
    HGLRC context = nullptr;
    SwapIntervalProc swapInterval = nullptr;
    if (gl != GlContext::NoContext) {
        context = wglCreateContext(dc);
        ASSERT_NE(context, nullptr);
        ASSERT_TRUE(wglMakeCurrent(dc, context));
        swapInterval = reinterpret_cast<SwapIntervalProc>(
            reinterpret_cast<void (*)()>(wglGetProcAddress("wglSwapIntervalEXT")));
        ASSERT_NE(swapInterval, nullptr);
        glClearColor(0.2f, 0.4f, 0.6f, 1.0f);
        glClear(GL_COLOR_BUFFER_BIT);
        EXPECT_TRUE(SwapBuffers(dc));
    }
    layer_test::pumpUntil(layer_test::allPainted);
    if (gl == GlContext::ReleasedFirst) {
        EXPECT_TRUE(wglMakeCurrent(nullptr, nullptr));
    }
    EXPECT_TRUE(DestroyWindow(window));
    if (gl == GlContext::CurrentAtDestroy) {
        // The device context went with its window: the thread has none current,
        // and the swap interval has nothing to be set on.
        EXPECT_EQ(wglGetCurrentContext(), nullptr);
        EXPECT_EQ(wglGetCurrentDC(), nullptr);
        EXPECT_EQ(swapInterval(1), FALSE);
    }
    if (context) {
        EXPECT_TRUE(wglDeleteContext(context));
    }
}

void makeAndDestroyDialog() {
    HWND dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDD_SETUP), nullptr,
                                     quietDialogProc, 0);
    ASSERT_NE(dialog, nullptr);
    ShowWindow(dialog, SW_SHOW);
    layer_test::pumpUntil(layer_test::allPainted);
    EXPECT_TRUE(DestroyWindow(dialog));
}

// Closes each message box once it is on screen and painted.
HWND answeredBox = nullptr;
HWND shownBox() {
    for (HWND top : topLevelWindows())
        if (top->visible && top->windowClass && top->windowClass->name == "MessageBox")
            return top;
    return nullptr;
}
long untilBoxToAnswer() {
    HWND box = shownBox();
    return box && box != answeredBox ? 0 : -1;
}
void answerBox() {
    HWND box = shownBox();
    if (box && box != answeredBox && layer_test::allPainted()) {
        answeredBox = box;
        PostMessageA(box, WM_CLOSE, 0, 0);
    }
}

void showAndAnswerMessageBox() {
    EXPECT_EQ(MessageBoxA(nullptr, "A picture is missing.", "Intro", MB_OK | MB_ICONEXCLAMATION),
              IDOK);
    answeredBox = nullptr; // the next box may come at the same address
}

void oneRound() {
    for (GlContext gl :
         {GlContext::NoContext, GlContext::ReleasedFirst, GlContext::CurrentAtDestroy})
        makeAndDestroyWindow(gl);
    makeAndDestroyDialog();
    showAndAnswerMessageBox();
    layer_test::pumpFor(std::chrono::milliseconds(50));
}

TEST(ServerResources, StayFlatOverWindowsGlContextsDialogsAndMessageBoxes) {
    ASSERT_TRUE(layer_test::startSession());
    int event = 0, error = 0;
    ASSERT_TRUE(XResQueryExtension(probe(), &event, &error)) << "the server has no X-Resource";

    addQueueTimer({untilBoxToAnswer, answerBox});

    // A window kept open names the layer's client; the first round fills the
    // caches that live as long as the process (cursors, fonts).
    TestWindow anchorWindow(
        resourceWindow().withStyle(WS_POPUP).withCaption("Anchor").at(0, 0, 8, 8));
    ASSERT_NE(anchorWindow.windowClass(), 0);
    HWND anchor = anchorWindow.handle();
    ASSERT_NE(anchor, nullptr);
    oneRound();
    const std::map<std::string, int> before = clientResources(anchor->xwindow);
    ASSERT_GT(before.count("WINDOW"), 0u) << "the layer's client was not found";
    for (int round = 0; round < 4; ++round)
        oneRound();
    const std::map<std::string, int> after = clientResources(anchor->xwindow);

    for (const char* kind : countedKinds) {
        const auto was = before.find(kind);
        const auto is = after.find(kind);
        EXPECT_EQ(is == after.end() ? 0 : is->second, was == before.end() ? 0 : was->second)
            << kind;
    }
    DestroyWindow(anchor);
}

} // namespace
