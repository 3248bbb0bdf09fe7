#include "gl/pixel_format.h"

#include "process/out_of_memory.h"
#include "process/resource_limits.h"
#include "window/device_context.h"
#include "window/x_event_translation.h"
#include "x11/x11_connection.h"

#include <algorithm>
#include <new>

namespace layer {

namespace {

int attribute(Display* x, GLXFBConfig config, int name) {
    // An attribute the server does not answer for reads as 0.
    int value = 0;
    glXGetFBConfigAttrib(x, config, name, &value);
    return value;
}

// Copies everything that scoring and describing need, so neither has to ask the server about a
// config again.
FramebufferConfigRecord describe(Display* x, GLXFBConfig config) {
    FramebufferConfigRecord record;
    XVisualInfo* visual = glXGetVisualFromFBConfig(x, config);
    // Configs meant only for off-screen drawing may have no visual; their visual fields keep the
    // defaults.
    if (visual) {
        record.visualId = visual->visualid;
        record.visualDepth = visual->depth;
        XFree(visual);
    }
    record.drawsToWindow = (attribute(x, config, GLX_DRAWABLE_TYPE) & GLX_WINDOW_BIT) != 0;
    record.rgba = (attribute(x, config, GLX_RENDER_TYPE) & GLX_RGBA_BIT) != 0;
    record.doubleBuffered = attribute(x, config, GLX_DOUBLEBUFFER) != 0;
    record.stereo = attribute(x, config, GLX_STEREO) != 0;
    record.redBits = attribute(x, config, GLX_RED_SIZE);
    record.greenBits = attribute(x, config, GLX_GREEN_SIZE);
    record.blueBits = attribute(x, config, GLX_BLUE_SIZE);
    record.alphaBits = attribute(x, config, GLX_ALPHA_SIZE);
    record.depthBits = attribute(x, config, GLX_DEPTH_SIZE);
    record.stencilBits = attribute(x, config, GLX_STENCIL_SIZE);
    record.accumBits =
        attribute(x, config, GLX_ACCUM_RED_SIZE) + attribute(x, config, GLX_ACCUM_GREEN_SIZE) +
        attribute(x, config, GLX_ACCUM_BLUE_SIZE) + attribute(x, config, GLX_ACCUM_ALPHA_SIZE);
    record.samples = attribute(x, config, GLX_SAMPLES);
    record.slow = attribute(x, config, GLX_CONFIG_CAVEAT) == GLX_SLOW_CONFIG;
    return record;
}

} // namespace

const FramebufferConfigs& framebufferConfigs() {
    static FramebufferConfigs configs;
    static bool read = false;
    if (read)
        return configs;
    // Mesa sizes its renderer's threads as the first GLX call makes its screen.
    fitRendererToLimits();
    Display* x = x11Display();
    int errorBase, eventBase, major = 0, minor = 0;
    if (!glXQueryExtension(x, &errorBase, &eventBase) || !glXQueryVersion(x, &major, &minor) ||
        (major == 1 && minor < 3))
        platformFatal("the X server offers no GLX 1.3, which OpenGL windows need");
    int count = 0;
    GLXFBConfig* all = glXGetFBConfigs(x, x11Screen(), &count);
    // Kept only once whole: running out of memory half way leaves them unread.
    FramebufferConfigs listed;
    try {
        listed.handles.assign(all, all + (all ? count : 0));
        for (int i = 0; i < static_cast<int>(listed.handles.size()); ++i)
            listed.records.push_back(describe(x, all[i]));
    } catch (const std::bad_alloc&) {
        XFree(all);
        throw;
    }
    if (all)
        XFree(all);
    configs = std::move(listed);
    read = true;
    return configs;
}

namespace {

// Gives 0 when the window cannot be queried. Scoring rejects configs whose visual id is 0, so this
// value earns no config the preference bonus.
unsigned long visualOf(Window xwindow) {
    XWindowAttributes attributes;
    if (!XGetWindowAttributes(x11Display(), xwindow, &attributes))
        return 0;
    return XVisualIDFromVisual(attributes.visual);
}

// GL draws into a child window of the config's visual when the window's own
// visual differs (X fixes a window's visual when it is made, Windows later).
// Both the child and its colormap belong to the window's record.
bool makeGlChild(HWND window, GLXFBConfig config) {
    Display* x = x11Display();
    XVisualInfo* visual = glXGetVisualFromFBConfig(x, config);
    if (!visual)
        return false;
    window->glColormap = XCreateColormap(x, window->xwindow, visual->visual, AllocNone);
    XSetWindowAttributes attributes;
    attributes.colormap = window->glColormap;
    attributes.background_pixmap = None;
    attributes.border_pixel = 0;
    attributes.event_mask = eventMaskFor(EventReceiver::GlChild);
    // A window whose picture is scaled is filled at the size the manager gave it.
    const bool shown = window->pictureScaled && window->shownWidth > 0;
    const unsigned width =
        static_cast<unsigned>(std::max(1, shown ? window->shownWidth : clientWidth(*window)));
    const unsigned height =
        static_cast<unsigned>(std::max(1, shown ? window->shownHeight : clientHeight(*window)));
    window->glWindow = XCreateWindow(
        x, window->xwindow, 0, 0, width, height, 0, visual->depth, InputOutput, visual->visual,
        CWColormap | CWBackPixmap | CWBorderPixel | CWEventMask, &attributes);
    XFree(visual);
    try {
        registerXWindow(window->glWindow, window);
    } catch (const std::bad_alloc&) {
        reportOutOfMemory("SetPixelFormat");
        forgetXWindow(window->glWindow);
        XDestroyWindow(x, window->glWindow);
        XFreeColormap(x, window->glColormap);
        window->glWindow = 0;
        window->glColormap = 0;
        return false;
    }
    if (window->visible)
        XMapWindow(x, window->glWindow);
    return true;
}

void describeInto(const FramebufferConfigRecord& record, PIXELFORMATDESCRIPTOR* out) {
    *out = PIXELFORMATDESCRIPTOR{};
    out->nSize = sizeof(PIXELFORMATDESCRIPTOR);
    out->nVersion = 1;
    out->dwFlags = PFD_SUPPORT_OPENGL | (record.drawsToWindow ? PFD_DRAW_TO_WINDOW : 0) |
                   (record.doubleBuffered ? PFD_DOUBLEBUFFER : 0) |
                   (record.stereo ? PFD_STEREO : 0);
    out->iPixelType = record.rgba ? PFD_TYPE_RGBA : PFD_TYPE_COLORINDEX;
    // Alpha is left out of the total, so 8 bits per channel with alpha is described as 24 colour
    // bits.
    out->cColorBits = static_cast<BYTE>(record.redBits + record.greenBits + record.blueBits);
    out->cRedBits = static_cast<BYTE>(record.redBits);
    out->cGreenBits = static_cast<BYTE>(record.greenBits);
    out->cBlueBits = static_cast<BYTE>(record.blueBits);
    out->cAlphaBits = static_cast<BYTE>(record.alphaBits);
    out->cAccumBits = static_cast<BYTE>(record.accumBits);
    out->cDepthBits = static_cast<BYTE>(record.depthBits);
    out->cStencilBits = static_cast<BYTE>(record.stencilBits);
    out->iLayerType = PFD_MAIN_PLANE;
}

} // namespace

namespace {

// The configs for an entry point, or null (said on stderr) without memory for them.
const FramebufferConfigs* configsFor(const char* entryPoint) {
    try {
        return &framebufferConfigs();
    } catch (const std::bad_alloc&) {
        reportOutOfMemory(entryPoint);
        return nullptr;
    }
}

} // namespace

// Returns a format number from 1 up, or 0 for a null argument or lack of memory. Nothing is
// changed on the device context.
extern "C" int WINAPI ChoosePixelFormat(HDC deviceContext, const PIXELFORMATDESCRIPTOR* request) {
    if (!deviceContext || !request)
        return 0;
    const FramebufferConfigs* listed = configsFor("ChoosePixelFormat");
    if (!listed)
        return 0;
    const FramebufferConfigs& configs = *listed;
    PixelFormatRequest wanted;
    // Only these properties of the request are carried into scoring; other flags, such as stereo,
    // do not influence the choice.
    wanted.doubleBuffered = (request->dwFlags & PFD_DOUBLEBUFFER) != 0;
    wanted.rgba = request->iPixelType == PFD_TYPE_RGBA;
    wanted.colorBits = request->cColorBits;
    wanted.alphaBits = request->cAlphaBits;
    wanted.depthBits = request->cDepthBits;
    wanted.stencilBits = request->cStencilBits;
    // Passing the drawable's own visual favours a config that can draw straight into it, which
    // spares SetPixelFormat the child window.
    const int index =
        choosePixelFormatIndex(wanted, configs.records, DefaultDepth(x11Display(), x11Screen()),
                               visualOf(deviceContext->drawable));
    if (index < 0)
        platformFatal("the X server offers no double-buffered RGBA OpenGL format for windows "
                      "of the screen's depth");
    // Index 0 becomes format 1, because 0 is the failure result.
    return index + 1;
}

// Works once per device context: a stored format makes later calls fail. The descriptor argument
// is ignored, since the number alone identifies the config.
extern "C" BOOL WINAPI SetPixelFormat(HDC deviceContext, int format, const PIXELFORMATDESCRIPTOR*) {
    const FramebufferConfigs* listed = configsFor("SetPixelFormat");
    if (!listed)
        return FALSE;
    const FramebufferConfigs& configs = *listed;
    // The format is checked before it is used as an index; with 40 configs, 1 to 40 are accepted.
    if (!deviceContext || !isLiveWindow(deviceContext->window) || deviceContext->pixelFormat ||
        format < 1 || format > static_cast<int>(configs.handles.size()))
        return FALSE;
    HWND window = deviceContext->window;
    GLXFBConfig config = configs.handles[static_cast<size_t>(format - 1)];
    // GLX needs the drawable and the config to agree on the visual, so a window created with
    // another one cannot be drawn to directly.
    if (configs.records[static_cast<size_t>(format - 1)].visualId != visualOf(window->xwindow)) {
        if (!makeGlChild(window, config))
            return FALSE;
        // From here on the context names the child; left on the parent, GL would get a drawable of
        // the wrong visual.
        deviceContext->drawable = window->glWindow;
    }
    // Stored only after the child exists, so a failed attempt leaves the context without a format
    // and the call can be repeated.
    deviceContext->pixelFormat = format;
    deviceContext->config = config;
    // Sends the buffered window requests now instead of with some later call.
    XFlush(x11Display());
    return TRUE;
}

// Returns the number of formats for a valid format, even without a description to fill, so callers
// can learn the range by asking for format 1.
extern "C" int WINAPI DescribePixelFormat(HDC, int format, UINT size,
                                          PIXELFORMATDESCRIPTOR* description) {
    const FramebufferConfigs* listed = configsFor("DescribePixelFormat");
    if (!listed)
        return 0;
    const FramebufferConfigs& configs = *listed;
    const int count = static_cast<int>(configs.records.size());
    if (format < 1 || format > count)
        return 0;
    // A buffer smaller than the full structure is left untouched, yet the count is still returned.
    if (description && size >= sizeof(PIXELFORMATDESCRIPTOR))
        describeInto(configs.records[static_cast<size_t>(format - 1)], description);
    return count;
}

} // namespace layer
