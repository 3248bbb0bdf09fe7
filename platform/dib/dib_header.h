// The header that starts every device-independent bitmap: behind the 14-byte
// file header in a BMP file, at the very start of an icon image. One reader
// for both, so both accept the same headers and lay out rows the same way.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace dib {

constexpr uint32_t compressionRgb = 0;
constexpr uint32_t compressionRle8 = 1;
constexpr uint32_t compressionRle4 = 2;
constexpr uint32_t compressionBitfields = 3;

// The fields a reader needs, widened so no check on them can overflow.
struct DibHeader {
    uint32_t size = 0; // the header's own size field
    bool core = false; // the 12-byte layout: 16-bit sides, no compression, 3-byte palette entries
    int64_t width = 0;
    int64_t height = 0; // negative: rows stored top-down
    uint32_t planes = 0;
    uint32_t bitCount = 0;
    uint32_t compression = compressionRgb;
    uint32_t colorsUsed = 0;
    // BI_BITFIELDS masks, in bytes from the header's start: inside a header
    // that has room for them, right behind a 40-byte one. 0 when there are none.
    uint32_t masksAt = 0;
    // Where the palette (or, without one, the pixels) may start, from the header's start.
    uint32_t paletteAt = 0;
};

// Reads the header at data. False when fewer than its size bytes are there,
// or when the size is not one of the layouts Windows reads (the table in
// dib_header.cpp: the core one and the info family up to V5).
bool readDibHeader(const uint8_t* data, size_t size, DibHeader* out);

// Bytes from the start of one stored row to the start of the next: rows are
// padded to a multiple of four bytes.
inline uint64_t stride(uint64_t width, unsigned bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

inline uint16_t readU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace dib
