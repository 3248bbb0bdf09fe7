#include "recorder/offscreen_context.h"

#include <EGL/egl.h>
#include <EGL/eglext.h>
#include <GL/gl.h>
#include <GL/glext.h>

namespace {

// F is taken from the field being filled, so the cast gives exactly that field's function type.
template <typename F> bool load(F* function, const char* name) {
    *function = reinterpret_cast<F>(eglGetProcAddress(name));
    return *function != nullptr;
}

bool loadFramebufferFunctions(FramebufferFunctions* fbo) {
    return load(&fbo->genFramebuffers, "glGenFramebuffers") &&
           load(&fbo->bindFramebuffer, "glBindFramebuffer") &&
           load(&fbo->genRenderbuffers, "glGenRenderbuffers") &&
           load(&fbo->bindRenderbuffer, "glBindRenderbuffer") &&
           load(&fbo->renderbufferStorage, "glRenderbufferStorage") &&
           load(&fbo->framebufferRenderbuffer, "glFramebufferRenderbuffer") &&
           load(&fbo->checkFramebufferStatus, "glCheckFramebufferStatus") &&
           load(&fbo->deleteFramebuffers, "glDeleteFramebuffers") &&
           load(&fbo->deleteRenderbuffers, "glDeleteRenderbuffers");
}

bool fail(OffscreenContext* offscreen, std::string* error, const char* what) {
    *error = std::string("no off-screen OpenGL context: ") + what;
    closeOffscreenContext(offscreen);
    return false;
}

bool makeFramebuffer(OffscreenContext* offscreen, int width, int height) {
    const FramebufferFunctions& fbo = offscreen->fbo;
    fbo.genFramebuffers(1, &offscreen->framebuffer);
    fbo.bindFramebuffer(GL_FRAMEBUFFER, offscreen->framebuffer);
    fbo.genRenderbuffers(1, &offscreen->colour);
    fbo.bindRenderbuffer(GL_RENDERBUFFER, offscreen->colour);
    fbo.renderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
    fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER,
                                offscreen->colour);
    // The composite pass clears a depth buffer, as the window's pixel format has one.
    fbo.genRenderbuffers(1, &offscreen->depth);
    fbo.bindRenderbuffer(GL_RENDERBUFFER, offscreen->depth);
    fbo.renderbufferStorage(GL_RENDERBUFFER, GL_DEPTH_COMPONENT24, width, height);
    fbo.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER,
                                offscreen->depth);
    return fbo.checkFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
}

} // namespace

bool openOffscreenContext(OffscreenContext* offscreen, int width, int height, std::string* error) {
    auto getPlatformDisplay = reinterpret_cast<PFNEGLGETPLATFORMDISPLAYEXTPROC>(
        eglGetProcAddress("eglGetPlatformDisplayEXT"));
    if (!getPlatformDisplay)
        return fail(offscreen, error, "EGL has no eglGetPlatformDisplayEXT");
    offscreen->display =
        getPlatformDisplay(EGL_PLATFORM_SURFACELESS_MESA, EGL_DEFAULT_DISPLAY, nullptr);
    if (offscreen->display == EGL_NO_DISPLAY ||
        !eglInitialize(offscreen->display, nullptr, nullptr)) {
        offscreen->display = EGL_NO_DISPLAY;
        return fail(offscreen, error, "Mesa's surfaceless EGL platform is not available");
    }
    if (!eglBindAPI(EGL_OPENGL_API))
        return fail(offscreen, error, "EGL offers no desktop OpenGL");
    const EGLint attributes[] = {EGL_SURFACE_TYPE,
                                 EGL_PBUFFER_BIT,
                                 EGL_RED_SIZE,
                                 8,
                                 EGL_GREEN_SIZE,
                                 8,
                                 EGL_BLUE_SIZE,
                                 8,
                                 EGL_ALPHA_SIZE,
                                 8,
                                 EGL_RENDERABLE_TYPE,
                                 EGL_OPENGL_BIT,
                                 EGL_NONE};
    EGLConfig config = nullptr;
    EGLint configs = 0;
    if (!eglChooseConfig(offscreen->display, attributes, &config, 1, &configs) || configs < 1)
        return fail(offscreen, error, "EGL has no RGBA config for desktop OpenGL");
    // A compatibility context: the scene draws with OpenGL 1.1.
    offscreen->context = eglCreateContext(offscreen->display, config, EGL_NO_CONTEXT, nullptr);
    if (offscreen->context == EGL_NO_CONTEXT)
        return fail(offscreen, error, "eglCreateContext failed");
    if (!eglMakeCurrent(offscreen->display, EGL_NO_SURFACE, EGL_NO_SURFACE, offscreen->context))
        return fail(offscreen, error, "a context without a surface cannot be made current");
    if (!loadFramebufferFunctions(&offscreen->fbo))
        return fail(offscreen, error, "OpenGL has no framebuffer objects");
    if (!makeFramebuffer(offscreen, width, height))
        return fail(offscreen, error, "the framebuffer object is incomplete");
    offscreen->width = width;
    offscreen->height = height;
    glViewport(0, 0, width, height);
    return true;
}

void readOffscreenPixels(const OffscreenContext& offscreen, uint8_t* rgba) {
    // Rows packed, with no padding to four bytes.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, offscreen.width, offscreen.height, GL_RGBA, GL_UNSIGNED_BYTE, rgba);
}

void closeOffscreenContext(OffscreenContext* offscreen) {
    if (offscreen->framebuffer) {
        offscreen->fbo.deleteFramebuffers(1, &offscreen->framebuffer);
        offscreen->fbo.deleteRenderbuffers(1, &offscreen->colour);
        offscreen->fbo.deleteRenderbuffers(1, &offscreen->depth);
    }
    if (offscreen->display != EGL_NO_DISPLAY) {
        eglMakeCurrent(offscreen->display, EGL_NO_SURFACE, EGL_NO_SURFACE, EGL_NO_CONTEXT);
        if (offscreen->context != EGL_NO_CONTEXT)
            eglDestroyContext(offscreen->display, offscreen->context);
        eglTerminate(offscreen->display);
    }
    *offscreen = OffscreenContext{};
}
