// Builds BMP files byte by byte for tests, so each case states its headers
// and stored pixel bytes literally.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

struct BmpLayout {
    uint32_t headerSize = 40; // 12, 40, 52, 56, 108, 124, or anything to test refusals
    int32_t width = 0;
    int32_t height = 0;
    uint16_t planes = 1;
    uint16_t bitCount = 0;
    uint32_t compression = 0;
    uint32_t colorsUsed = 0;
    // Written at offset 54: behind a 40-byte header, inside a larger one.
    std::vector<uint32_t> masks;
    // 0xRRGGBB entries, stored as blue, green, red (and 0 unless core).
    std::vector<uint32_t> palette;
    uint32_t gapBeforePixels = 0; // filler bytes between palette and pixels
    int64_t pixelOffset = -1;     // -1: right after the palette and gap
    std::vector<uint8_t> pixels;  // the stored pixel bytes, padding included
};

std::vector<uint8_t> buildBmp(const BmpLayout& layout);

// A bottom-up 24-bit BI_RGB file from top-down 0xRRGGBB pixels.
std::vector<uint8_t> buildRgb24Bmp(int32_t width, int32_t height,
                                   const std::vector<uint32_t>& topDownPixels);

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes);
