#include "web/web_gl.h"

#include "web/web_window.h"

#include <emscripten.h>
#include <emscripten/html5.h>

#include <cstdio>
#include <cstring>

struct HGLRC__ {
    EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle = 0;
    HDC deviceContext = nullptr;
};

namespace layer {

namespace {

// The one format offered: what a WebGL 1 canvas with alpha and depth gives.
constexpr int onlyFormat = 1;

HGLRC currentContext = nullptr;

// The canvas in the window's client area; it takes the keyboard when the
// window is the foreground one. The page learns that a presentation opened.
EM_JS(void, webCreateCanvas, (int id, int width, int height), {
    var layer = Module.introLayer;
    var record = layer.windows[id];
    if (!record || record.canvas)
        return;
    var canvas = document.createElement("canvas");
    canvas.id = "presentation";
    canvas.tabIndex = 0;
    canvas.width = width;
    canvas.height = height;
    canvas.style.width = width + "px";
    canvas.style.height = height + "px";
    record.client.appendChild(canvas);
    record.canvas = canvas;
    Module.introShowedPresentation = true;
    if (layer.foreground == id)
        canvas.focus({preventScroll : true});
});

// The emulation"s immediate mode is started by Emscripten"s own context
// creation only; a context made through html5.h starts it here. It runs only
// where it believes WebGL is in use: Module.useWebGL up to 3.1.6 (Debian 12),
// Browser.useWebGL in later releases (Debian 13). Texture name
// 0 reads as opaque white, as an unbound texture leaves the colour alone in
// OpenGL 1.1, where WebGL samples black.
EM_JS(void, webStartFixedFunction, (), {
    Module.useWebGL = true;
    if (typeof Browser != "undefined")
        Browser.useWebGL = true;
    Module.ctx = GLctx;
    if (!GLImmediate.initted)
        GLImmediate.init();
    var gl = GLctx;
    if (gl.introWhite)
        return;
    var white = gl.createTexture();
    gl.bindTexture(gl.TEXTURE_2D, white);
    gl.texImage2D(gl.TEXTURE_2D, 0, gl.RGBA, 1, 1, 0, gl.RGBA, gl.UNSIGNED_BYTE,
                  new Uint8Array([ 255, 255, 255, 255 ]));
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MIN_FILTER, gl.NEAREST);
    gl.texParameteri(gl.TEXTURE_2D, gl.TEXTURE_MAG_FILTER, gl.NEAREST);
    gl.bindTexture(gl.TEXTURE_2D, null);
    gl.introWhite = white;
    var bind = gl.bindTexture;
    gl.bindTexture = function(target, texture) {
        bind.call(gl, target, texture || (target == gl.TEXTURE_2D ? white : null));
    };
});

// The page composites the canvas with its alpha, which holds the transition's
// mask: made opaque before the browser shows the frame. Then waits for the
// next animation frame.
EM_ASYNC_JS(void, webPresentFrame, (), {
    var gl = GLctx;
    if (gl) {
        var mask = gl.getParameter(gl.COLOR_WRITEMASK);
        var colour = gl.getParameter(gl.COLOR_CLEAR_VALUE);
        var scissor = gl.isEnabled(gl.SCISSOR_TEST);
        if (scissor)
            gl.disable(gl.SCISSOR_TEST);
        gl.colorMask(false, false, false, true);
        gl.clearColor(0, 0, 0, 1);
        gl.clear(gl.COLOR_BUFFER_BIT);
        gl.colorMask(mask[0], mask[1], mask[2], mask[3]);
        gl.clearColor(colour[0], colour[1], colour[2], colour[3]);
        if (scissor)
            gl.enable(gl.SCISSOR_TEST);
    }
    await new Promise(function(resolve) { requestAnimationFrame(resolve); });
});

void describe(PIXELFORMATDESCRIPTOR* description) {
    std::memset(description, 0, sizeof *description);
    description->nSize = sizeof(PIXELFORMATDESCRIPTOR);
    description->nVersion = 1;
    description->dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    description->iPixelType = PFD_TYPE_RGBA;
    description->cColorBits = 32;
    description->cRedBits = 8;
    description->cRedShift = 16;
    description->cGreenBits = 8;
    description->cGreenShift = 8;
    description->cBlueBits = 8;
    description->cBlueShift = 0;
    description->cAlphaBits = 8;
    description->cAlphaShift = 24;
    description->cDepthBits = 24;
    description->iLayerType = PFD_MAIN_PLANE;
}

bool isLiveDeviceContext(HDC deviceContext) {
    return deviceContext && isLivePageWindow(deviceContext->window) &&
           deviceContext == &deviceContext->window->deviceContext;
}

} // namespace

extern "C" int WINAPI ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* request) {
    if (!isLiveDeviceContext(deviceContext) || !request)
        return 0;
    return onlyFormat;
}

extern "C" BOOL WINAPI SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR*) {
    if (!isLiveDeviceContext(deviceContext) || format != onlyFormat)
        return FALSE;
    // Once per window, as on Windows.
    if (deviceContext->pixelFormat && deviceContext->pixelFormat != format)
        return FALSE;
    deviceContext->pixelFormat = format;
    return TRUE;
}

extern "C" int WINAPI DescribePixelFormat(HDC deviceContext, int format, UINT size,
                                          PIXELFORMATDESCRIPTOR* description) {
    if (!isLiveDeviceContext(deviceContext))
        return 0;
    if (description && format == onlyFormat && size >= sizeof(PIXELFORMATDESCRIPTOR))
        describe(description);
    return onlyFormat;
}

extern "C" HGLRC WINAPI wglCreateContext(HDC deviceContext) {
    if (!isLiveDeviceContext(deviceContext) || !deviceContext->pixelFormat) {
        std::fprintf(stderr, "wglCreateContext: the window has no pixel format\n");
        return nullptr;
    }
    HWND window = deviceContext->window;
    webCreateCanvas(window->id, clientWidth(window), clientHeight(window));
    EmscriptenWebGLContextAttributes attributes;
    emscripten_webgl_init_context_attributes(&attributes);
    attributes.alpha = EM_TRUE; // destination alpha, which the transition keeps its mask in
    attributes.depth = EM_TRUE;
    attributes.stencil = EM_FALSE;
    attributes.antialias = EM_FALSE;
    attributes.premultipliedAlpha = EM_TRUE;
    // The front buffer keeps the last frame, as a window's does, for whoever reads it back.
    attributes.preserveDrawingBuffer = EM_TRUE;
    attributes.majorVersion = 1;
    attributes.minorVersion = 0;
    const EMSCRIPTEN_WEBGL_CONTEXT_HANDLE handle =
        emscripten_webgl_create_context("#presentation", &attributes);
    if (handle <= 0) {
        std::fprintf(stderr, "wglCreateContext: the browser gave no WebGL context (%d)\n",
                     static_cast<int>(handle));
        return nullptr;
    }
    HGLRC context = new HGLRC__;
    context->handle = handle;
    context->deviceContext = deviceContext;
    return context;
}

extern "C" BOOL WINAPI wglMakeCurrent(HDC deviceContext, HGLRC context) {
    if (!context) {
        emscripten_webgl_make_context_current(0);
        currentContext = nullptr;
        return TRUE;
    }
    if (!isLiveDeviceContext(deviceContext) ||
        emscripten_webgl_make_context_current(context->handle) != EMSCRIPTEN_RESULT_SUCCESS)
        return FALSE;
    currentContext = context;
    webStartFixedFunction();
    return TRUE;
}

extern "C" BOOL WINAPI wglDeleteContext(HGLRC context) {
    if (!context)
        return FALSE;
    if (context == currentContext)
        wglMakeCurrent(nullptr, nullptr);
    emscripten_webgl_destroy_context(context->handle);
    delete context;
    return TRUE;
}

extern "C" HGLRC WINAPI wglGetCurrentContext(void) {
    return currentContext;
}

extern "C" HDC WINAPI wglGetCurrentDC(void) {
    return currentContext ? currentContext->deviceContext : nullptr;
}

// No WGL extension is offered: the browser paces frames itself.
extern "C" PROC WINAPI wglGetProcAddress(LPCSTR) {
    return nullptr;
}

extern "C" BOOL WINAPI SwapBuffers(HDC deviceContext) {
    if (!isLiveDeviceContext(deviceContext) || !currentContext)
        return FALSE;
    webPresentFrame();
    return TRUE;
}

} // namespace layer
