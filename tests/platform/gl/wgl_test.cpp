#include "gl_window_environment.h"

#include <GL/glx.h>

#include <cstring>

namespace {

typedef BOOL(WINAPI* SwapIntervalProc)(int interval);

// The interval itself cannot be read back here (Mesa's query needs a GLX
// window, and no test server throttles swaps), so this checks the entry point.
TEST(Wgl, SwapIntervalEntryPointGoesToGlxSwapControl) {
    PROC found = wglGetProcAddress("wglSwapIntervalEXT");
    ASSERT_NE(found, nullptr);
    auto swapInterval = reinterpret_cast<SwapIntervalProc>(reinterpret_cast<void (*)()>(found));
    Display* x = glXGetCurrentDisplay();
    const char* extensions = glXGetClientString(x, GLX_EXTENSIONS);
    if (!extensions || !std::strstr(extensions, "GLX_EXT_swap_control"))
        GTEST_SKIP() << "this GLX has no GLX_EXT_swap_control";
    EXPECT_EQ(swapInterval(1), TRUE);
    EXPECT_EQ(swapInterval(0), TRUE);
    EXPECT_EQ(swapInterval(-1), FALSE);
}

TEST(Wgl, GlEntryPointsByNameAndNothingForUnknownNames) {
    EXPECT_NE(wglGetProcAddress("glActiveTextureARB"), nullptr);
    EXPECT_EQ(wglGetProcAddress(nullptr), nullptr);
}

// The program looks for WGL_EXT_swap_control in GL_EXTENSIONS; on Linux that
// string names no WGL extension, so the program runs without swap control.
TEST(Wgl, GlExtensionsNameNoWglExtension) {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(extensions, nullptr);
    EXPECT_EQ(std::strstr(extensions, "WGL_"), nullptr);
}

TEST(Wgl, ChosenFormatHasDestinationAlphaAndDepthAndIsOpaqueOnScreen) {
    HDC dc = testDeviceContext();
    GLint alpha = 0, depth = 0;
    glGetIntegerv(GL_ALPHA_BITS, &alpha);
    glGetIntegerv(GL_DEPTH_BITS, &depth);
    EXPECT_GE(alpha, 1);
    EXPECT_GE(depth, 24);
    PIXELFORMATDESCRIPTOR description = {};
    EXPECT_GT(DescribePixelFormat(dc, 1, sizeof description, &description), 0);
    // The window's visual is of the screen's depth: a compositor keeps it opaque.
    Display* x = glXGetCurrentDisplay();
    XWindowAttributes attributes;
    XGetWindowAttributes(x, glXGetCurrentDrawable(), &attributes);
    EXPECT_EQ(attributes.depth, DefaultDepth(x, DefaultScreen(x)));
}

} // namespace
