#include "gl_window_environment.h"

#include <GL/glx.h>

#include <cstring>
#include <string>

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

bool listsName(const char* list, const char* name) {
    const std::string padded = std::string(" ") + (list ? list : "") + " ";
    return padded.find(std::string(" ") + name + " ") != std::string::npos;
}

// The program looks for WGL_EXT_swap_control in GL_EXTENSIONS. Mesa lists no
// WGL name there, so the layer adds that one, and only that one, where GLX has
// swap control; the same string on every query.
TEST(Wgl, GlExtensionsNameWglSwapControlWhereGlxHasSwapControl) {
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    ASSERT_NE(extensions, nullptr);
    Display* x = glXGetCurrentDisplay();
    const std::string glx = std::string(glXGetClientString(x, GLX_EXTENSIONS)) + " " +
                            glXQueryExtensionsString(x, DefaultScreen(x));
    const bool offered = listsName(glx.c_str(), "GLX_EXT_swap_control") ||
                         listsName(glx.c_str(), "GLX_MESA_swap_control") ||
                         listsName(glx.c_str(), "GLX_SGI_swap_control");
    EXPECT_EQ(listsName(extensions, "WGL_EXT_swap_control"), offered);
    const char* wgl = std::strstr(extensions, "WGL_");
    if (wgl) {
        EXPECT_EQ(std::strstr(wgl + 1, "WGL_"), nullptr) << extensions;
    }
    EXPECT_TRUE(listsName(extensions, "GL_ARB_multitexture")) << "libGL's own names stay";
    EXPECT_EQ(reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS)), extensions);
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
