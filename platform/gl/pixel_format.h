// The screen's GLX framebuffer configs, read once, in pixel format order
// (format n is configs()[n - 1]).
#pragma once

#include "gl/pixel_format_score.h"

#include <GL/glx.h>

#include <vector>

namespace layer {

struct FramebufferConfigs {
    std::vector<GLXFBConfig> handles;
    std::vector<FramebufferConfigRecord> records;
};

// Ends the process with a clear message when the server offers no GLX;
// throws std::bad_alloc, and reads them again next time, without memory for them.
const FramebufferConfigs& framebufferConfigs();

} // namespace layer
