// The presentation's fixed size and frame rate.
#pragma once

#include <stdint.h>

struct DisplayConfig {
    int32_t width;
    int32_t height;
    float targetFrameRate;
};

constexpr DisplayConfig displayConfig = {800, 600, 60.0f};
