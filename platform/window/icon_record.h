// Icons and cursors share one handle type, as on Windows.
#pragma once

#include <windows.h>

#include <cstdint>
#include <vector>

struct HICON__ {
    int cursorShape = -1;       // X cursor font shape, for cursors
    int width = 0, height = 0;  // icon image, for icons
    std::vector<uint32_t> argb; // rows top-down, as _NET_WM_ICON wants them
};
