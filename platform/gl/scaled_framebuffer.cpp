#include "gl/scaled_framebuffer.h"

#include <GL/glext.h>

#include <cstdlib>

namespace layer {

namespace {

// Framebuffer objects are core from OpenGL 3.0 and come with every Mesa
// driver; the layer compiles against OpenGL 1.1's header, so it asks for them
// by name.
struct FramebufferCalls {
    PFNGLGENFRAMEBUFFERSPROC genFramebuffers = nullptr;
    PFNGLDELETEFRAMEBUFFERSPROC deleteFramebuffers = nullptr;
    PFNGLBINDFRAMEBUFFERPROC bindFramebuffer = nullptr;
    PFNGLGENRENDERBUFFERSPROC genRenderbuffers = nullptr;
    PFNGLDELETERENDERBUFFERSPROC deleteRenderbuffers = nullptr;
    PFNGLBINDRENDERBUFFERPROC bindRenderbuffer = nullptr;
    PFNGLRENDERBUFFERSTORAGEPROC renderbufferStorage = nullptr;
    PFNGLFRAMEBUFFERRENDERBUFFERPROC framebufferRenderbuffer = nullptr;
    PFNGLCHECKFRAMEBUFFERSTATUSPROC checkFramebufferStatus = nullptr;
    PFNGLBLITFRAMEBUFFERPROC blitFramebuffer = nullptr;
};

template <typename F> void lookUp(F* call, const char* name) {
    *call = reinterpret_cast<F>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

const FramebufferCalls& calls() {
    static FramebufferCalls found;
    static bool looked = false;
    if (!looked) {
        lookUp(&found.genFramebuffers, "glGenFramebuffers");
        lookUp(&found.deleteFramebuffers, "glDeleteFramebuffers");
        lookUp(&found.bindFramebuffer, "glBindFramebuffer");
        lookUp(&found.genRenderbuffers, "glGenRenderbuffers");
        lookUp(&found.deleteRenderbuffers, "glDeleteRenderbuffers");
        lookUp(&found.bindRenderbuffer, "glBindRenderbuffer");
        lookUp(&found.renderbufferStorage, "glRenderbufferStorage");
        lookUp(&found.framebufferRenderbuffer, "glFramebufferRenderbuffer");
        lookUp(&found.checkFramebufferStatus, "glCheckFramebufferStatus");
        lookUp(&found.blitFramebuffer, "glBlitFramebuffer");
        looked = true;
    }
    return found;
}

bool complete(const FramebufferCalls& gl) {
    return gl.genFramebuffers && gl.deleteFramebuffers && gl.bindFramebuffer &&
           gl.genRenderbuffers && gl.deleteRenderbuffers && gl.bindRenderbuffer &&
           gl.renderbufferStorage && gl.framebufferRenderbuffer && gl.checkFramebufferStatus &&
           gl.blitFramebuffer;
}

// Entry points are handed out for any name; the version says whether they work.
bool versionHasFramebufferObjects() {
    const char* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return version && std::atoi(version) >= 3;
}

GLuint renderbuffer(const FramebufferCalls& gl, GLenum format, int width, int height) {
    GLuint name = 0;
    gl.genRenderbuffers(1, &name);
    gl.bindRenderbuffer(GL_RENDERBUFFER, name);
    gl.renderbufferStorage(GL_RENDERBUFFER, format, width, height);
    gl.bindRenderbuffer(GL_RENDERBUFFER, 0);
    return name;
}

} // namespace

bool makeScaledFramebuffer(ScaledFramebuffer* made, int width, int height) {
    const FramebufferCalls& gl = calls();
    if (!complete(gl) || !versionHasFramebufferObjects() || width <= 0 || height <= 0)
        return false;
    ScaledFramebuffer f;
    f.width = width;
    f.height = height;
    f.colour = renderbuffer(gl, GL_RGBA8, width, height);
    f.depth = renderbuffer(gl, GL_DEPTH_COMPONENT24, width, height);
    gl.genFramebuffers(1, &f.framebuffer);
    gl.bindFramebuffer(GL_FRAMEBUFFER, f.framebuffer);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, f.colour);
    gl.framebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_RENDERBUFFER, f.depth);
    if (gl.checkFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) {
        gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
        gl.deleteFramebuffers(1, &f.framebuffer);
        gl.deleteRenderbuffers(1, &f.colour);
        gl.deleteRenderbuffers(1, &f.depth);
        return false;
    }
    *made = f;
    return true;
}

void deleteScaledFramebuffer(ScaledFramebuffer* scaled) {
    if (!scaled->framebuffer)
        return;
    const FramebufferCalls& gl = calls();
    gl.bindFramebuffer(GL_FRAMEBUFFER, 0);
    gl.deleteFramebuffers(1, &scaled->framebuffer);
    gl.deleteRenderbuffers(1, &scaled->colour);
    gl.deleteRenderbuffers(1, &scaled->depth);
    *scaled = ScaledFramebuffer();
}

void bindScaledFramebuffer(const ScaledFramebuffer& scaled, bool bound) {
    if (scaled.framebuffer)
        calls().bindFramebuffer(GL_FRAMEBUFFER, bound ? scaled.framebuffer : 0);
}

void presentScaledFramebuffer(const ScaledFramebuffer& scaled, Display* display,
                              GLXDrawable drawable, int shownWidth, int shownHeight) {
    const FramebufferCalls& gl = calls();
    if (shownWidth <= 0 || shownHeight <= 0) {
        shownWidth = scaled.width;
        shownHeight = scaled.height;
    }
    // Only the scissor test of the program's state reaches a blit.
    const GLboolean scissor = glIsEnabled(GL_SCISSOR_TEST);
    if (scissor)
        glDisable(GL_SCISSOR_TEST);
    gl.bindFramebuffer(GL_READ_FRAMEBUFFER, scaled.framebuffer);
    gl.bindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    // The same size is copied pixel for pixel; any other is stretched, as a
    // monitor stretches a mode of another shape over its panel.
    const GLenum filter =
        shownWidth == scaled.width && shownHeight == scaled.height ? GL_NEAREST : GL_LINEAR;
    gl.blitFramebuffer(0, 0, scaled.width, scaled.height, 0, 0, shownWidth, shownHeight,
                       GL_COLOR_BUFFER_BIT, filter);
    glXSwapBuffers(display, drawable);
    gl.bindFramebuffer(GL_FRAMEBUFFER, scaled.framebuffer);
    if (scissor)
        glEnable(GL_SCISSOR_TEST);
}

} // namespace layer
