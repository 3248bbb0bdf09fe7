/*
 * Builds uncompressed 24-bit BMP images in memory and writes each to disk with one call, so that
 * tests have pictures of known colours. writeFlatSlides hands writeBmp24 a function that gives one
 * colour for the whole picture. Numbers go through put16 and put32, which emit the low byte first
 * whatever the host's byte order.
 */
#include "bmp_writer.h"

#include "scene/slide_image_files.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

namespace testing_support {

namespace {
void put16(std::vector<uint8_t>& b, uint32_t v) {
    b.push_back(static_cast<uint8_t>(v));
    b.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& b, uint32_t v) {
    put16(b, v & 0xffff);
    put16(b, v >> 16);
}
} // namespace

bool writeBmp24(const std::string& path, int width, int height,
                const std::function<Colour24(int, int)>& colourAt) {
    // Each row is padded to a multiple of 4 bytes: width 3 gives (9 + 3) & ~3 = 12, width 5 gives
    // (15 + 3) & ~3 = 16.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t imageBytes = rowBytes * static_cast<uint32_t>(height);
    std::vector<uint8_t> b;
    b.push_back('B');
    b.push_back('M');
    put32(b, 54 + imageBytes);
    put32(b, 0);
    put32(b, 54);
    put32(b, 40);
    put32(b, static_cast<uint32_t>(width));
    put32(b, static_cast<uint32_t>(height));
    put16(b, 1);
    put16(b, 24);
    put32(b, 0);
    put32(b, imageBytes);
    put32(b, 2835);
    put32(b, 2835);
    put32(b, 0);
    put32(b, 0);
    // A positive height in the header means bottom row first, so rows are stored backwards while
    // colourAt still sees row 0 as the top.
    for (int row = height - 1; row >= 0; --row) {
        size_t start = b.size();
        for (int x = 0; x < width; ++x) {
            Colour24 c = colourAt(x, row);
            b.push_back(c.b);
            b.push_back(c.g);
            b.push_back(c.r);
        }
        while (b.size() - start < rowBytes)
            b.push_back(0);
    }
    FILE* f = std::fopen(path.c_str(), "wb");
    if (!f)
        return false;
    bool ok = std::fwrite(b.data(), 1, b.size(), f) == b.size();
    // fclose comes first in the expression, so the file is closed even after a short write, and a
    // failed flush counts as failure.
    return std::fclose(f) == 0 && ok;
}

void writeFlatSlides(const std::string& directory, const Colour24 colours[5], const bool present[5],
                     int width, int height) {
    for (int i = 0; i < slideCount; ++i) {
        if (present && !present[i])
            continue;
        Colour24 c = colours[i];
        writeBmp24(directory + "/" + slideImageFiles[i], width, height,
                   [c](int, int) { return c; });
    }
}

std::string makeTemporaryDirectory() {
    char path[] = "/tmp/intro-test-XXXXXX";
    return mkdtemp(path) ? path : "/tmp";
}

} // namespace testing_support
