// What a BMP file's headers say about its pixels, checked against the file's
// size before anything is allocated.
#pragma once

#include <stddef.h>
#include <stdint.h>

enum class BmpEncoding {
    Indexed, // 1, 4 or 8 bits per pixel through the palette
    Rgb24,   // blue, green, red bytes
    Masked,  // 16 or 32 bits per pixel with a mask per channel
    Rle8,
    Rle4,
};

// One colour channel of a masked pixel: (pixel & mask) >> shift gives a value
// of `bits` bits; expand maps its top 8 (or all, when fewer) bits to 0..255.
struct BmpChannel {
    uint32_t mask = 0;
    unsigned shift = 0;
    unsigned bits = 0;
    uint8_t expand[256] = {};
};

struct BmpFormat {
    uint32_t width = 0;
    uint32_t height = 0;
    bool topDown = false;
    unsigned bitsPerPixel = 0;
    BmpEncoding encoding = BmpEncoding::Indexed;
    // Blue, green, red, 0 per entry; indices at or past paletteSize are black.
    uint8_t palette[256][4] = {};
    unsigned paletteSize = 0;
    BmpChannel red, green, blue;
    size_t pixelOffset = 0; // where the pixel data (or the RLE stream) starts
};

// Reads and checks the file and info headers. Accepts the 12-byte core header
// and the 40, 52, 56, 108 and 124-byte info headers; for uncompressed data it
// also checks that the file holds every row. Returns false for anything else.
bool parseBmpFormat(const uint8_t* data, size_t size, uint64_t maxPixelBytes, BmpFormat* out);

// Bytes from the start of one stored row to the start of the next.
uint64_t bmpStride(uint32_t width, unsigned bitsPerPixel);
