// The swap interval of the current GLX context, read back from GLX, so that
// both frame benchmarks show they ran with the same swap control.
#pragma once

#include <GL/glx.h>

#include <cstring>

// -1 when GLX cannot say (no GLX_MESA_swap_control to ask). The EXT query of
// the drawable is not used: Mesa's software GLX on Xvfb crashes in it.
inline int currentSwapInterval() {
    Display* x = glXGetCurrentDisplay();
    if (!x)
        return -1;
    const char* client = glXGetClientString(x, GLX_EXTENSIONS);
    if (!client || !std::strstr(client, "GLX_MESA_swap_control"))
        return -1;
    auto get = reinterpret_cast<int (*)()>(
        glXGetProcAddressARB(reinterpret_cast<const GLubyte*>("glXGetSwapIntervalMESA")));
    return get ? get() : -1;
}
