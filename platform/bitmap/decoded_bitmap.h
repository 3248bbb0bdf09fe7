// A decoded picture as the layer keeps it: 32 bits per pixel in the display's
// byte order (blue, green, red, 0), rows bottom-up like a DIB, no row padding.
#pragma once

#include <stddef.h>
#include <stdint.h>

struct DecodedBitmap {
    uint32_t width = 0;
    uint32_t height = 0;
    uint8_t* pixels = nullptr; // width * height * 4 bytes from malloc; row 0 is the bottom row
};

// Frees the pixels and zeroes the description; safe on an empty one.
void releaseDecodedBitmap(DecodedBitmap* bitmap);

inline size_t decodedRowBytes(const DecodedBitmap& bitmap) {
    return static_cast<size_t>(bitmap.width) * 4u;
}
