/*
 * Reads the screen's GLX framebuffer configs on the first call and keeps them for the life of the
 * process. Each config is stored twice at the same index, once as the GLX handle and once as a
 * plain record of its attributes, so a choice made on the records can be turned back into a
 * handle.
 */
#include "gl/framebuffer_configs.h"

#include "x11/x11_connection.h"

namespace {

int attribute(Display* x, GLXFBConfig config, int name) {
    // Stays 0 if the query fails, so an attribute that cannot be read counts as absent.
    int value = 0;
    glXGetFBConfigAttrib(x, config, name, &value);
    return value;
}

FramebufferConfigRecord describe(Display* x, GLXFBConfig config) {
    FramebufferConfigRecord record;
    XVisualInfo* visual = glXGetVisualFromFBConfig(x, config);
    // A config without an X visual keeps the record's default visual fields.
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
    read = true;
    Display* x = x11Display();
    int errorBase, eventBase, major = 0, minor = 0;
    // Framebuffer configs entered GLX with version 1.3, so 1.2 is refused while 1.4 passes.
    if (!glXQueryExtension(x, &errorBase, &eventBase) || !glXQueryVersion(x, &major, &minor) ||
        (major == 1 && minor < 3))
        platformFatal("the X server offers no GLX 1.3, which OpenGL windows need");
    int count = 0;
    GLXFBConfig* all = glXGetFBConfigs(x, x11Screen(), &count);
    for (int i = 0; i < count; ++i) {
        // Both lists grow together in server order; the shared index is what ties a record to its
        // handle.
        configs.handles.push_back(all[i]);
        configs.records.push_back(describe(x, all[i]));
    }
    // Frees only the array; the config handles copied out of it stay usable.
    if (all)
        XFree(all);
    return configs;
}
