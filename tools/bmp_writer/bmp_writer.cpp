/*
 * Serialises BMP data into a byte vector, low byte first whatever the host's byte order. bmpFile
 * lays down a 14-byte file header with placeholders, has appendDib add the DIB header and palette,
 * appends filler and pixels, then patches in the two values known only by then. rgb24File turns
 * packed pixels into padded rows and hands them to bmpFile, and writeFile puts finished bytes on
 * disk.
 */
#include "bmp_writer.h"

#include <stdio.h>

namespace bmp_writer {

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
    out.push_back(static_cast<uint8_t>(v & 0xff));
    out.push_back(static_cast<uint8_t>((v >> 8) & 0xff));
}

void put32(std::vector<uint8_t>& out, uint32_t v) {
    put16(out, v & 0xffff);
    put16(out, v >> 16);
}

// Overwrites four bytes already present: at + 4 must not exceed out.size(), since indexing neither
// grows nor checks the vector.
void set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + static_cast<size_t>(i)] = static_cast<uint8_t>((v >> (8 * i)) & 0xff);
}

} // namespace

void appendDib(std::vector<uint8_t>& out, const DibHeader& header,
               const std::vector<uint32_t>& palette) {
    // out may already hold bytes, such as the file header, so the zero padding below is measured
    // from here.
    const size_t start = out.size();
    put32(out, header.size);
    const bool core = header.size == 12;
    if (core) {
        // Core dimensions are 16-bit fields, so only the low half of each value is kept.
        put16(out, static_cast<uint32_t>(header.width));
        put16(out, static_cast<uint32_t>(header.height));
        put16(out, header.planes);
        put16(out, header.bitCount);
    } else {
        put32(out, static_cast<uint32_t>(header.width));
        put32(out, static_cast<uint32_t>(header.height));
        put16(out, header.planes);
        put16(out, header.bitCount);
        put32(out, header.compression);
        put32(out, header.imageBytes);
        put32(out, static_cast<uint32_t>(header.pixelsPerMetre));
        put32(out, static_cast<uint32_t>(header.pixelsPerMetre));
        put32(out, header.colorsUsed);
        put32(out, 0); // colours important
        for (uint32_t mask : header.masks)
            put32(out, mask);
        // Larger headers' colour space, endpoints and gamma stay zero.
        while (out.size() < start + header.size)
            out.push_back(0);
    }
    for (uint32_t rgb : palette) {
        out.push_back(static_cast<uint8_t>(rgb & 0xff));
        out.push_back(static_cast<uint8_t>((rgb >> 8) & 0xff));
        out.push_back(static_cast<uint8_t>((rgb >> 16) & 0xff));
        if (!core)
            out.push_back(0);
    }
}

std::vector<uint8_t> bmpFile(const BmpLayout& layout) {
    std::vector<uint8_t> out = {'B', 'M'};
    put32(out, 0); // file size, set below
    put32(out, 0); // reserved
    put32(out, 0); // pixel offset, set below
    DibHeader header = layout.header;
    header.imageBytes = static_cast<uint32_t>(layout.pixels.size());
    appendDib(out, header, layout.palette);
    out.insert(out.end(), layout.gapBeforePixels, 0x5a);
    // Taken between filler and pixels: with no palette, masks or gap this is 14 + 40 = 54. An
    // explicit pixelOffset changes only the number stated, not where the pixels go.
    const size_t offset =
        layout.pixelOffset >= 0 ? static_cast<size_t>(layout.pixelOffset) : out.size();
    out.insert(out.end(), layout.pixels.begin(), layout.pixels.end());
    set32(out, 2, static_cast<uint32_t>(out.size()));
    set32(out, 10, static_cast<uint32_t>(offset));
    return out;
}

std::vector<uint8_t> rgb24File(int width, int height, const std::vector<uint32_t>& topDownPixels) {
    BmpLayout layout;
    layout.header.width = width;
    layout.header.height = height;
    layout.header.bitCount = 24;
    // Rows are padded to a multiple of four bytes: width 5 needs 15 bytes, and (15 + 3) / 4 * 4 =
    // 16.
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    layout.pixels.reserve(stride * static_cast<size_t>(height));
    for (int row = height - 1; row >= 0; --row) {
        const uint32_t* in =
            topDownPixels.data() + static_cast<size_t>(row) * static_cast<size_t>(width);
        for (int x = 0; x < width; ++x) {
            layout.pixels.push_back(static_cast<uint8_t>(in[x] & 0xff));
            layout.pixels.push_back(static_cast<uint8_t>((in[x] >> 8) & 0xff));
            layout.pixels.push_back(static_cast<uint8_t>((in[x] >> 16) & 0xff));
        }
        layout.pixels.insert(layout.pixels.end(), stride - static_cast<size_t>(width) * 3, 0);
    }
    return bmpFile(layout);
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    // Closing comes first so that a short write still releases the file; its result counts because
    // buffered bytes may fail only when flushed.
    return fclose(f) == 0 && ok;
}

} // namespace bmp_writer
