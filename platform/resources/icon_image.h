// One image of an icon resource (RT_ICON): a BITMAPINFOHEADER whose height
// counts the colour image and the mask stacked, the palette, the colour rows
// and the AND mask rows, both bottom-up.
#pragma once

#include "window/icon_record.h"

#include <cstddef>
#include <cstdint>

// Palette images of 1, 4 and 8 bits and direct ones of 24 and 32 bits, at most
// 256 pixels a side. Pixels whose mask bit is set come out as 0 (transparent);
// a 32-bit image with any alpha uses its alpha instead of the mask. Fails on
// anything else (PNG images included) and on truncated data.
bool decodeIconImage(const uint8_t* data, size_t size, HICON__* icon);
