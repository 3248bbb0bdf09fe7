// Turns the bytes of a BMP file into 32-bit pixels, in a DecodedBitmap or
// straight into rows the caller holds. Pure functions over a byte span: no
// files, no GDI objects, no global state.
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

// What a BMP file's headers say, checked against its size.
struct BmpPicture {
    uint32_t width = 0;
    uint32_t height = 0;
    // The bytes from the file's start that decoding reads: up to the end of
    // the last row or of the palette, whichever is later, or the whole file
    // for an RLE stream.
    size_t encodedBytes = 0;
};

// Reads and checks the headers of the formats decodeBmp decodes; false on
// anything it would refuse. maxPixelBytes as for decodeBmp.
bool readBmpPicture(const uint8_t* data, size_t size, BmpPicture* out,
                    uint64_t maxPixelBytes = bmpMaxPixelBytes);

// Rows of a DIB the caller holds, as GetDIBits describes them: the picture
// sits at the DIB's top-left corner; what lies outside it is black.
struct BmpTarget {
    uint8_t* bits = nullptr; // scanCount rows of stride bytes
    uint64_t width = 0;      // of the whole DIB, in pixels
    uint64_t height = 0;     // of the whole DIB, in rows
    bool topDown = false;
    unsigned bitsPerPixel = 32; // 32 (blue, green, red, 0) or 24
    uint64_t stride = 0;        // at least width * bitsPerPixel / 8
    uint64_t firstScan = 0;     // counted from the DIB's first row in memory
    uint64_t scanCount = 0;     // firstScan + scanCount at most height
};

// Decodes straight into the target's rows, every byte of them written, with
// no copy of the picture in between. False, nothing written, when
// readBmpPicture refuses the bytes.
bool decodeBmpInto(const uint8_t* data, size_t size, const BmpTarget& target);

// Decodes a whole BMP file: the headers dib/dib_header.h reads, palettes of 1, 4
// and 8 bits, 24-bit rows, 16 and 32-bit pixels with masks, and RLE8 and RLE4.
// On success fills *out (which the caller releases) and returns true; on any
// malformed, truncated, unsupported or oversized input returns false and leaves
// *out empty. maxPixelBytes lowers the output cap (the fuzzer uses it to stay
// inside its memory budget); it never raises it.
bool decodeBmp(const uint8_t* data, size_t size, DecodedBitmap* out,
               uint64_t maxPixelBytes = bmpMaxPixelBytes);
