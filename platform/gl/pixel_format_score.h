// Picks the GLX framebuffer config that best answers a pixel format request.
// Pure: plain records in, an index out, so the choice can be tested in a table.
#pragma once

#include <vector>

struct FramebufferConfigRecord {
    unsigned long visualId = 0; // 0: no X visual
    int visualDepth = 0;
    bool drawsToWindow = false;
    bool rgba = false;
    bool doubleBuffered = false;
    bool stereo = false;
    int redBits = 0, greenBits = 0, blueBits = 0, alphaBits = 0;
    int depthBits = 0, stencilBits = 0, accumBits = 0;
    int samples = 0;
    bool slow = false; // a caveat such as GLX_SLOW_CONFIG
};

struct PixelFormatRequest {
    bool doubleBuffered = true;
    bool rgba = true;
    int colorBits = 32; // red + green + blue + alpha, or 24 without alpha
    int alphaBits = 0;
    int depthBits = 0;
    int stencilBits = 0;
};

// Negative exactly for configs that cannot serve at all (no visual, not for
// windows, a visual of another depth than the screen's, so the window stays
// opaque, or a bit count outside the 0 to 255 a pixel format describes).
// A request's counts beyond that range ask for 0 or 255 bits.
long scorePixelFormat(const PixelFormatRequest& request, const FramebufferConfigRecord& config,
                      int screenDepth, unsigned long preferredVisualId);

// Index of the best config, or -1 when none can serve.
int choosePixelFormatIndex(const PixelFormatRequest& request,
                           const std::vector<FramebufferConfigRecord>& configs, int screenDepth,
                           unsigned long preferredVisualId);
