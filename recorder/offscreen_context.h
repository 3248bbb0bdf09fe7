// An OpenGL context with no window and no display: EGL on Mesa's surfaceless
// platform, drawing into a framebuffer object of the presentation's size with
// the alpha channel the capture pass keeps the slide's alpha in.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include <stdint.h>
#include <string>

// Framebuffer objects are beyond OpenGL 1.1, so libGL need not export them.
struct FramebufferFunctions {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers;
};

struct OffscreenContext {
    // EGLDisplay and EGLContext, which EGL defines as pointers; EGL's own
    // header stays out of here, as on X11 it brings Xlib's with it.
    void* display = nullptr;
    void* context = nullptr;
    FramebufferFunctions fbo = {};
    GLuint framebuffer = 0;
    GLuint colour = 0;
    GLuint depth = 0;
    int width = 0;
    int height = 0;
};

// Makes the context current with the framebuffer object bound; false and the
// reason in `error` when no such context can be had (then closed already).
bool openOffscreenContext(OffscreenContext* offscreen, int width, int height, std::string* error);
// The framebuffer's pixels as RGBA bytes, width * height * 4 of them, rows
// bottom-up as GL gives them.
void readOffscreenPixels(const OffscreenContext& offscreen, uint8_t* rgba);
void closeOffscreenContext(OffscreenContext* offscreen);
