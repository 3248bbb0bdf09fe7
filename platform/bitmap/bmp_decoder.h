// Turns the bytes of a BMP file into a DecodedBitmap. A pure function over a
// byte span: no files, no GDI objects, no global state.
#pragma once

#include <stddef.h>
#include <stdint.h>

// A decoded picture as the layer keeps it: 32 bits per pixel in the display's
// byte order (blue, green, red, 0), rows bottom-up like a DIB, no row padding.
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

// Windows' own limits: a 32-bit bitmap must stay under 2^31 bytes and each side
// at most 65535 pixels.
constexpr uint64_t bmpMaxPixelBytes = (uint64_t{1} << 31) - 1;
constexpr uint32_t bmpMaxSide = 65535;

// Decodes a whole BMP file: the headers dib/dib_header.h reads, palettes of 1, 4
// and 8 bits, 24-bit rows, 16 and 32-bit pixels with masks, and RLE8 and RLE4.
// On success fills *out (which the caller releases) and returns true; on any
// malformed, truncated, unsupported or oversized input returns false and leaves
// *out empty. maxPixelBytes lowers the output cap (the fuzzer uses it to stay
// inside its memory budget); it never raises it.
bool decodeBmp(const uint8_t* data, size_t size, DecodedBitmap* out,
               uint64_t maxPixelBytes = bmpMaxPixelBytes);
