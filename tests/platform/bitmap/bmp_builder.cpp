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

void set32(std::vector<uint8_t>& out, size_t at, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out[at + i] = static_cast<uint8_t>((v >> (8 * i)) & 0xff);
}

} // namespace

std::vector<uint8_t> buildBmp(const BmpSpec& spec) {
    std::vector<uint8_t> out = {'B', 'M'};
    put32(out, 0); // file size, set below
    put32(out, 0); // reserved
    put32(out, 0); // pixel offset, set below
    put32(out, spec.headerSize);
    const bool core = spec.headerSize == 12;
    if (core) {
        put16(out, static_cast<uint32_t>(spec.width));
        put16(out, static_cast<uint32_t>(spec.height));
        put16(out, spec.planes);
        put16(out, spec.bitCount);
    } else {
        put32(out, static_cast<uint32_t>(spec.width));
        put32(out, static_cast<uint32_t>(spec.height));
        put16(out, spec.planes);
        put16(out, spec.bitCount);
        put32(out, spec.compression);
        put32(out, static_cast<uint32_t>(spec.pixels.size()));
        put32(out, 2835); // 72 dpi
        put32(out, 2835);
        put32(out, spec.colorsUsed);
        put32(out, 0);
        const size_t headerEnd = 14 + static_cast<size_t>(spec.headerSize);
        for (uint32_t mask : spec.masks)
            put32(out, mask);
        // Pad larger headers with zeros (colour space, endpoints, gamma...).
        while (out.size() < headerEnd)
            out.push_back(0);
    }
    for (uint32_t rgb : spec.palette) {
        out.push_back(static_cast<uint8_t>(rgb & 0xff));
        out.push_back(static_cast<uint8_t>((rgb >> 8) & 0xff));
        out.push_back(static_cast<uint8_t>((rgb >> 16) & 0xff));
        if (!core)
            out.push_back(0);
    }
    out.insert(out.end(), spec.gapBeforePixels, 0x5a);
    const size_t offset =
        spec.pixelOffset >= 0 ? static_cast<size_t>(spec.pixelOffset) : out.size();
    out.insert(out.end(), spec.pixels.begin(), spec.pixels.end());
    set32(out, 2, static_cast<uint32_t>(out.size()));
    set32(out, 10, static_cast<uint32_t>(offset));
    return out;
}

std::vector<uint8_t> buildRgb24Bmp(int32_t width, int32_t height,
                                   const std::vector<uint32_t>& topDownPixels) {
    BmpSpec spec;
    spec.width = width;
    spec.height = height;
    spec.bitCount = 24;
    const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
    for (int32_t row = height - 1; row >= 0; --row) {
        for (int32_t x = 0; x < width; ++x) {
            const uint32_t rgb = topDownPixels[static_cast<size_t>(row * width + x)];
            spec.pixels.push_back(static_cast<uint8_t>(rgb & 0xff));
            spec.pixels.push_back(static_cast<uint8_t>((rgb >> 8) & 0xff));
            spec.pixels.push_back(static_cast<uint8_t>((rgb >> 16) & 0xff));
        }
        spec.pixels.insert(spec.pixels.end(), stride - static_cast<size_t>(width) * 3, 0);
    }
    return buildBmp(spec);
}

bool writeFile(const std::string& path, const std::vector<uint8_t>& bytes) {
    FILE* f = fopen(path.c_str(), "wb");
    if (!f)
        return false;
    const bool ok = bytes.empty() || fwrite(bytes.data(), 1, bytes.size(), f) == bytes.size();
    return fclose(f) == 0 && ok;
}
