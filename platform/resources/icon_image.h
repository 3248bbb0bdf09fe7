// Icon resources read into pixels: the group directory (RT_GROUP_ICON) that
// lists an icon's images, and one image (RT_ICON): a DIB whose height counts
// the colour image and the mask stacked, the palette, the colour rows and the
// AND mask rows, both bottom-up.
#pragma once

#include <windows.h>

#include <cstddef>
#include <cstdint>
#include <vector>

// The directory entry nearest to side x side (0 in the directory stands for
// 256); among equals the one with the most colours. Its RT_ICON id goes to
// *imageId. False for a damaged directory or one without entries.
bool chooseIconImage(const uint8_t* data, size_t size, int side, WORD* imageId);

struct IconImage {
    int width = 0, height = 0;
    std::vector<uint32_t> argb; // rows top-down, as _NET_WM_ICON wants them
};

// Palette images of 1, 4 and 8 bits and direct ones of 24 and 32 bits, at most
// 256 pixels a side. Pixels whose mask bit is set come out as 0 (transparent);
// a 32-bit image with any alpha uses its alpha instead of the mask. Fails on
// anything else (PNG images included) and on truncated data.
bool decodeIconImage(const uint8_t* data, size_t size, IconImage* image);
