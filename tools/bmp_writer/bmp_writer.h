// Writes BMP files, and the DIBs inside icons, byte by byte as described: the
// one writer behind the sample pictures, the icon, the benchmarks and the tests.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

namespace bmp_writer {

// A DIB header's fields, written as given.
struct DibHeader {
    uint32_t size = 40; // 12: the core layout; anything else: the 40-byte info fields, zero-padded
    int32_t width = 0;
    int32_t height = 0; // negative: rows stored top-down
    uint16_t planes = 1;
    uint16_t bitCount = 24;
    uint32_t compression = 0; // BI_RGB
    uint32_t imageBytes = 0;
    int32_t pixelsPerMetre = 2835; // both axes; 72 dpi
    uint32_t colorsUsed = 0;
    // Written right after the 40 info fields: behind a 40-byte header, inside a larger one.
    std::vector<uint32_t> masks;
};

// The header, then the palette: 0xRRGGBB entries stored as blue, green, red
// (and a zero byte unless the header is a core one).
void appendDib(std::vector<uint8_t>& out, const DibHeader& header,
               const std::vector<uint32_t>& palette);

// A whole file: file header, DIB header (its imageBytes the pixels' size),
// palette, pixels.
struct BmpLayout {
    DibHeader header;
    std::vector<uint32_t> palette;
    uint32_t gapBeforePixels = 0; // filler bytes between palette and pixels
    int64_t pixelOffset = -1;     // the offset the file header states; -1: where the pixels start
    std::vector<uint8_t> pixels;  // the stored pixel bytes, padding included
};
std::vector<uint8_t> bmpFile(const BmpLayout& layout);

// A bottom-up 24-bit BI_RGB file, as most programs write them, from top-down
// 0xRRGGBB pixels.
std::vector<uint8_t> rgb24File(int width, int height, const std::vector<uint32_t>& topDownPixels);

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);

} // namespace bmp_writer
