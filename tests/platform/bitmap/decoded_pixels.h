// Reading a DecodedBitmap the way the tests state expectations: top row
// first, 0xRRGGBB.
#pragma once

#include "bitmap/bmp_decoder.h"

#include <stdint.h>
#include <vector>

inline const uint8_t* decodedPixel(const DecodedBitmap& image, uint32_t x, uint32_t rowFromTop) {
    const uint32_t row = image.height - 1 - rowFromTop;
    return image.pixels + (static_cast<size_t>(row) * image.width + x) * 4;
}

inline uint32_t decodedRgb(const DecodedBitmap& image, uint32_t x, uint32_t rowFromTop) {
    const uint8_t* p = decodedPixel(image, x, rowFromTop);
    return (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[1]) << 8) | p[0];
}

inline std::vector<uint32_t> decodedTopDown(const DecodedBitmap& image) {
    std::vector<uint32_t> out;
    for (uint32_t y = 0; y < image.height; ++y)
        for (uint32_t x = 0; x < image.width; ++x)
            out.push_back(decodedRgb(image, x, y));
    return out;
}

// True when every pixel's fourth byte is 0: nothing downstream may rely on it.
inline bool fourthBytesZero(const DecodedBitmap& image) {
    const size_t count = static_cast<size_t>(image.width) * image.height;
    for (size_t i = 0; i < count; ++i)
        if (image.pixels[i * 4 + 3] != 0)
            return false;
    return true;
}
