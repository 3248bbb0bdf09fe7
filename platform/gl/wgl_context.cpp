#include "gl/wgl_context.h"

#include "gl/extension_list.h"
#include "gl/scaled_framebuffer.h"
#include "process/out_of_memory.h"
#include "window/device_context.h"
#include "window/window_lifecycle.h"
#include "x11/x11_connection.h"
#include "x11/x_error_trap.h"

#include <cstring>
#include <new>
#include <string>

struct HGLRC__ {
    GLXContext context;
    // GL_EXTENSIONS as the program reads it, made at the first query.
    std::string extensions;
    bool extensionsMade = false;
    // For the one device context whose window's picture is scaled, made the
    // first time the context is made current on it.
    layer::ScaledFramebuffer scaled;
    HDC scaledFor = nullptr;
    HGLRC__* nextMade = nullptr;
};

namespace layer {

namespace {

// What wglMakeCurrent made current.
struct CurrentContext {
    HGLRC context = nullptr;
    HDC deviceContext = nullptr;
};

CurrentContext current;

// Every context made and not deleted: the process's until it ends, as on
// Windows, current or not (the program keeps no handle of its own once its
// window is gone from under it).
HGLRC madeContexts = nullptr;

// Swap control lives in the GLX client library; some servers do not list it
// among their own extensions.
bool hasGlxExtension(const char* name) {
    Display* x = x11Display();
    return extensionListNames(glXQueryExtensionsString(x, x11Screen()), name) ||
           extensionListNames(glXGetClientString(x, GLX_EXTENSIONS), name);
}

bool glxOffersSwapControl() {
    return hasGlxExtension("GLX_EXT_swap_control") || hasGlxExtension("GLX_MESA_swap_control") ||
           hasGlxExtension("GLX_SGI_swap_control");
}

// wglSwapIntervalEXT over whichever GLX swap control there is.
BOOL WINAPI swapIntervalExt(int interval) {
    if (!current.deviceContext || interval < 0)
        return FALSE;
    Display* x = x11Display();
    if (hasGlxExtension("GLX_EXT_swap_control")) {
        auto set = reinterpret_cast<void (*)(Display*, GLXDrawable, int)>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalEXT")));
        if (set) {
            set(x, current.deviceContext->drawable, interval);
            return TRUE;
        }
    }
    if (hasGlxExtension("GLX_MESA_swap_control")) {
        auto set = reinterpret_cast<int (*)(unsigned)>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalMESA")));
        if (set)
            return set(static_cast<unsigned>(interval)) == 0 ? TRUE : FALSE;
    }
    if (hasGlxExtension("GLX_SGI_swap_control") && interval > 0) {
        auto set = reinterpret_cast<int (*)(int)>(
            glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXSwapIntervalSGI")));
        if (set)
            return set(interval) == 0 ? TRUE : FALSE;
    }
    return FALSE;
}

// A window the manager sizes gets its picture at the client area's size;
// without framebuffer objects it is drawn straight into the window, unscaled.
void useScaledFramebuffer(HGLRC context, HDC deviceContext) {
    HWND window = deviceContext->window;
    const bool scaled = isLiveWindow(window) && window->pictureScaled;
    if (scaled && !context->scaledFor &&
        makeScaledFramebuffer(&context->scaled, clientWidth(*window), clientHeight(*window)))
        context->scaledFor = deviceContext;
    bindScaledFramebuffer(context->scaled, context->scaledFor == deviceContext);
}

} // namespace

// Every executable that links the layer links with --wrap=glGetString, so the
// calls of its own objects come here and the shared libraries (GLU, Mesa) keep
// libGL's. A Windows driver lists WGL_EXT_swap_control among the GL
// extensions; where GLX has swap control, so does this string, and the
// program's search for it finds the wglSwapIntervalEXT above.
extern "C" const GLubyte* __real_glGetString(GLenum name);

extern "C" const GLubyte* __wrap_glGetString(GLenum name) {
    const GLubyte* answer = __real_glGetString(name);
    if (name != GL_EXTENSIONS || !answer || !current.context)
        return answer;
    HGLRC context = current.context;
    if (!context->extensionsMade) {
        // Without memory for the longer string, libGL's own is the answer.
        try {
            const char* own = reinterpret_cast<const char*>(answer);
            context->extensions = glxOffersSwapControl()
                                      ? extensionListWith(own, "WGL_EXT_swap_control")
                                      : std::string(own);
        } catch (const std::bad_alloc&) {
            reportOutOfMemory("glGetString");
            return answer;
        }
        context->extensionsMade = true;
    }
    return reinterpret_cast<const GLubyte*>(context->extensions.c_str());
}

extern "C" HGLRC WINAPI wglCreateContext(HDC deviceContext) {
    if (!deviceContext || !deviceContext->config)
        return nullptr;
    // The record first: without memory for it no GL context is made.
    HGLRC record = new (std::nothrow) HGLRC__;
    if (!record) {
        reportOutOfMemory("wglCreateContext");
        return nullptr;
    }
    GLXContext context =
        glXCreateNewContext(x11Display(), deviceContext->config, GLX_RGBA_TYPE, nullptr, True);
    if (!context)
        platformFatal("cannot create an OpenGL rendering context");
    record->context = context;
    record->nextMade = madeContexts;
    madeContexts = record;
    return record;
}

extern "C" BOOL WINAPI wglMakeCurrent(HDC deviceContext, HGLRC context) {
    Display* x = x11Display();
    if (!context) {
        glXMakeCurrent(x, None, nullptr);
        current.context = nullptr;
        current.deviceContext = nullptr;
        return TRUE;
    }
    // No drawable: another client destroyed the window.
    if (!deviceContext || !deviceContext->config || !deviceContext->drawable)
        return FALSE;
    if (!glXMakeCurrent(x, deviceContext->drawable, context->context))
        return FALSE;
    current.context = context;
    current.deviceContext = deviceContext;
    useScaledFramebuffer(context, deviceContext);
    return TRUE;
}

extern "C" BOOL WINAPI wglDeleteContext(HGLRC context) {
    HGLRC* link = &madeContexts;
    while (*link && *link != context)
        link = &(*link)->nextMade;
    if (!context || !*link)
        return FALSE; // not one of ours, or deleted already
    *link = context->nextMade;
    if (context == current.context)
        wglMakeCurrent(nullptr, nullptr);
    glXDestroyContext(x11Display(), context->context);
    delete context;
    return TRUE;
}

namespace {

// Before the window's X resources and its device context are freed: the
// picture scaled for it goes with it.
void releaseCurrentOnDestroy(HWND window) {
    if (!window->dc || window->dc != current.deviceContext)
        return;
    if (current.context->scaledFor == window->dc) {
        deleteScaledFramebuffer(&current.context->scaled);
        current.context->scaledFor = nullptr;
    }
    wglMakeCurrent(nullptr, nullptr);
}

// Another client destroyed the window the context draws into: the context
// lets go of it the same way, and what GLX asks of the drawable on the way
// fails quietly. The program's later GL calls then have no current context.
void releaseCurrentOnLoss(HWND window) {
    if (!window->dc || window->dc != current.deviceContext)
        return;
    XErrorTrap trap(x11Display());
    releaseCurrentOnDestroy(window);
    trap.end();
}

} // namespace

WindowListener currentContextListener() {
    WindowListener listener;
    listener.destroyed = releaseCurrentOnDestroy;
    listener.xWindowLost = releaseCurrentOnLoss;
    return listener;
}

extern "C" HGLRC WINAPI wglGetCurrentContext(void) {
    return current.context;
}

extern "C" HDC WINAPI wglGetCurrentDC(void) {
    return current.deviceContext;
}

extern "C" PROC WINAPI wglGetProcAddress(LPCSTR name) {
    if (!name || !current.context)
        return nullptr;
    if (std::strcmp(name, "wglSwapIntervalEXT") == 0)
        return reinterpret_cast<PROC>(reinterpret_cast<void (*)()>(swapIntervalExt));
    return reinterpret_cast<PROC>(glXGetProcAddressARB(reinterpret_cast<const GLubyte*>(name)));
}

extern "C" BOOL WINAPI SwapBuffers(HDC deviceContext) {
    // Nothing is drawn into a window another client destroyed.
    if (!deviceContext || !deviceContext->config || !deviceContext->drawable)
        return FALSE;
    HGLRC context = current.context;
    HWND window = deviceContext->window;
    if (context && current.deviceContext == deviceContext && context->scaledFor == deviceContext &&
        isLiveWindow(window)) {
        presentScaledFramebuffer(context->scaled, x11Display(), deviceContext->drawable,
                                 window->shownWidth, window->shownHeight);
        return TRUE;
    }
    glXSwapBuffers(x11Display(), deviceContext->drawable);
    return TRUE;
}

} // namespace layer
