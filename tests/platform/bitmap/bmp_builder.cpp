/*
 * Writes a BMP front to back: file header, info header, masks, palette, filler, pixel bytes. The
 * file size and pixel offset go in as zeros and are patched once the lengths are known. The fields
 * are not checked against each other, so a layout can describe a file that contradicts itself.
 * buildRgb24Bmp fills such a layout from plain pixels.
 */
#include "bmp_builder.h"

#include <stdio.h>

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// Overwrites four bytes in place, lowest first; the vector must already reach at + 4.
void set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xff);
}

} // namespace

std::vector<uint8_t> buildBmp(const BmpLayout& layout) {
    std::vector<uint8_t> out = {'B', 'M'};
    put32(out, 0); // file size, set below
    put32(out, 0); // reserved
    put32(out, 0); // pixel offset, set below
    put32(out, layout.headerSize);
    // The core header has 16-bit dimensions, so a width of 65537 would be stored as 1, and it
    // carries no compression, masks or colour count.
    const bool core = layout.headerSize == 12;
    if (core) {
        put16(out, static_cast<uint32_t>(layout.width));
        put16(out, static_cast<uint32_t>(layout.height));
        put16(out, layout.planes);
        put16(out, layout.bitCount);
    } else {
        put32(out, static_cast<uint32_t>(layout.width));
        put32(out, static_cast<uint32_t>(layout.height));
        put16(out, layout.planes);
        put16(out, layout.bitCount);
        put32(out, layout.compression);
        put32(out, static_cast<uint32_t>(layout.pixels.size()));
        put32(out, 2835); // 72 dpi
        put32(out, 2835);
        put32(out, layout.colorsUsed);
        put32(out, 0);
        // A 108-byte header ends at 122: four masks reach byte 70 and 52 zeros follow. A 40-byte
        // header ends at 54, so its masks lie behind it and nothing is padded.
        const size_t headerEnd = 14 + static_cast<size_t>(layout.headerSize);
        for (uint32_t mask : layout.masks)
            put32(out, mask);
        // Pad larger headers with zeros (colour space, endpoints, gamma...).
        while (out.size() < headerEnd)
            out.push_back(0);
    }
    for (uint32_t rgb : layout.palette) {
        out.push_back(static_cast<uint8_t>(rgb & 0xff));
        out.push_back(static_cast<uint8_t>((rgb >> 8) & 0xff));
        out.push_back(static_cast<uint8_t>((rgb >> 16) & 0xff));
        if (!core)
            out.push_back(0);
    }
    out.insert(out.end(), layout.gapBeforePixels, 0x5a);
    // A stated offset changes only the header field; the pixels still follow the filler directly.
    const size_t offset =
        layout.pixelOffset >= 0 ? static_cast<size_t>(layout.pixelOffset) : out.size();
    out.insert(out.end(), layout.pixels.begin(), layout.pixels.end());
    set32(out, 2, static_cast<uint32_t>(out.size()));
    set32(out, 10, static_cast<uint32_t>(offset));
    return out;
}

std::vector<uint8_t> buildRgb24Bmp(int32_t width, int32_t height,
                                   const std::vector<uint32_t>& topDownPixels) {
    BmpLayout layout;
    layout.width = width;
    layout.height = height;
    layout.bitCount = 24;
    // Rows are padded to a multiple of four bytes: a width of 3 gives 9 bytes, a stride of 12 and
    // three zeros.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    for (int32_t row = height - 1; row >= 0; --row) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t rgb = topDownPixels[static_cast<size_t>(row * width + x)];
            layout.pixels.push_back(static_cast<uint8_t>(rgb & 0xff));
            layout.pixels.push_back(static_cast<uint8_t>((rgb >> 8) & 0xff));
            layout.pixels.push_back(static_cast<uint8_t>((rgb >> 16) & 0xff));
        }
        layout.pixels.insert(layout.pixels.end(), stride - static_cast<size_t>(width) * 3, 0);
    }
    return buildBmp(layout);
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // The file is closed even after a short write, and a failed close counts because buffered
    // bytes may reach the disk only then.
    return fclose(f) == 0 && ok;
}
