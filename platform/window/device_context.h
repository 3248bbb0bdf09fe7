// A window's own device context (every window behaves as CS_OWNDC: one DC for
// its life), and the pixel format set on it.
#pragma once

#include "window/window_record.h"

#include <GL/glx.h>

struct HDC__ {
    HWND window = nullptr;
    int pixelFormat = 0; // 1-based, 0 until SetPixelFormat
    GLXFBConfig config = nullptr;
    Window drawable = 0; // the X window GL draws into
};
