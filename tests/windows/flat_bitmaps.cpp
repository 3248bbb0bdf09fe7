/*
 * Builds each BMP in memory, headers first and then the pixel rows, and hands it over in one
 * write. The sizes are worked out up front because the headers state them ahead of the pixels. The
 * slide writer pairs file names and colours by index, so both arrays must keep the same order.
 */
#include "flat_bitmaps.h"

#include <cstdio>
#include <vector>

namespace windows_testing {

// Far apart from each other, from black and from white (an unloaded slide).
const Colour slideColours[slideCount] = {
    {200, 40, 40}, {40, 180, 60}, {50, 60, 200}, {210, 190, 30}, {150, 50, 170},
};

namespace {

void appendLittleEndian(std::vector<uint8_t>& out, uint32_t value, int bytes) {
    for (int i = 0; i < bytes; ++i)
        out.push_back(static_cast<uint8_t>(value >> (8 * i)));
}

} // namespace

bool writeFlatBitmap(const std::string& path, int width, int height, Colour colour) {
    // Rounds a row up to a multiple of four bytes, as BMP requires: 3 pixels take 9 bytes and are
    // stored as 12, while 64 take 192 and need no padding.
    const uint32_t rowBytes = (static_cast<uint32_t>(width) * 3 + 3) & ~3u;
    const uint32_t pixelBytes = rowBytes * static_cast<uint32_t>(height);
    std::vector<uint8_t> file;
    // BITMAPFILEHEADER, then a 40-byte BITMAPINFOHEADER; positive height: bottom-up.
    file.push_back('B');
    file.push_back('M');
    appendLittleEndian(file, 54 + pixelBytes, 4);
    appendLittleEndian(file, 0, 4);
    appendLittleEndian(file, 54, 4);
    appendLittleEndian(file, 40, 4);
    appendLittleEndian(file, static_cast<uint32_t>(width), 4);
    appendLittleEndian(file, static_cast<uint32_t>(height), 4);
    appendLittleEndian(file, 1, 2);
    appendLittleEndian(file, 24, 2);
    appendLittleEndian(file, 0, 4); // BI_RGB
    appendLittleEndian(file, pixelBytes, 4);
    appendLittleEndian(file, 2835, 4); // 72 dpi
    appendLittleEndian(file, 2835, 4);
    appendLittleEndian(file, 0, 4);
    appendLittleEndian(file, 0, 4);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x)
            file.insert(file.end(), {colour.b, colour.g, colour.r});
        file.resize(file.size() + (rowBytes - static_cast<uint32_t>(width) * 3), 0);
    }
    FILE* out = std::fopen(path.c_str(), "wb");
    if (!out)
        return false;
    const bool written = std::fwrite(file.data(), 1, file.size(), out) == file.size();
    // fclose stands first in the condition so that the file is closed even after a short write,
    // and so that buffered data failing to go out counts as a failure.
    return std::fclose(out) == 0 && written;
}

bool writeFlatSlides(const std::string& directory) {
    for (int i = 0; i < slideCount; ++i)
        if (!writeFlatBitmap(directory + "/" + slideImageFiles[i], 64, 48, slideColours[i]))
            return false;
    return true;
}

} // namespace windows_testing
