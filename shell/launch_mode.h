// How the presentation is started, as chosen in the setup dialog.
#pragma once

#include <stdint.h>

enum LaunchMode : int32_t {
    Fullscreen = 1,
    Windowed = 2,
    Quit = 3,
};
