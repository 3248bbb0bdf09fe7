/*
 * Builds a whole 24-bit BMP in memory and writes it with a single fwrite. The row stride and image
 * size are computed first because the headers state sizes derived from them, so headers and rows
 * can then be emitted in file order with nothing patched afterwards.
 */
#include "bmp_writer.h"

#include <stdio.h>

namespace {

void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

} // namespace

bool writeBmp24(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb) {
    // Four-byte row alignment: width 2 has 6 pixel bytes and a stride of 8, leaving two zero bytes
    // per row.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    const size_t imageBytes = stride * static_cast<size_t>(height);
    const uint32_t offset = 14 + 40;
    std::vector<uint8_t> file;
    file.reserve(offset + imageBytes);
    file.push_back('B');
    file.push_back('M');
    put32(file, static_cast<uint32_t>(offset + imageBytes));
    put32(file, 0);
    put32(file, offset);
    put32(file, 40);
    put32(file, static_cast<uint32_t>(width));
    put32(file, static_cast<uint32_t>(height)); // positive: bottom-up
    put16(file, 1);
    put16(file, 24);
    put32(file, 0); // BI_RGB
    put32(file, static_cast<uint32_t>(imageBytes));
    put32(file, 2835); // 72 dpi
    put32(file, 2835);
    put32(file, 0);
    put32(file, 0);
    for (int row = height - 1; row >= 0; --row) {
        const uint8_t* in = &rgb[static_cast<size_t>(row) * static_cast<size_t>(width) * 3];
        for (int x = 0; x < width; ++x) {
            // The input is red, green, blue but the file stores blue first, hence the offsets 2,
            // 1, 0.
            file.push_back(in[x * 3 + 2]);
            file.push_back(in[x * 3 + 1]);
            file.push_back(in[x * 3]);
        }
        file.insert(file.end(), stride - static_cast<size_t>(width) * 3, 0);
    }
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = fwrite(file.data(), 1, file.size(), f) == file.size();
    return fclose(f) == 0 && ok;
}
