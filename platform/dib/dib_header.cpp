#include "dib/dib_header.h"

namespace dib {

namespace {

constexpr uint32_t infoSize = 40;
constexpr uint32_t maskBytes = 12;

using E = Encoding;
using M = MaskPlace;

// Every layout but the core ones starts with the 40-byte info fields (OS/2
// 2.x's short one with their first 16 bytes); the larger ones add masks,
// colour space and profile fields after them.
constexpr CompressionMeanings infoFamily = {
    {E::rgb, E::rle8, E::rle4, E::bitfields, E::jpeg, E::png, E::alphaBitfields}};
constexpr CompressionMeanings os2Family = {{E::rgb, E::rle8, E::rle4, E::huffman1d, E::rle24}};
// No compression field: the pixels are as they are.
constexpr CompressionMeanings uncompressed = {{E::rgb}};

constexpr DibLayout layouts[] = {
    {12, "core (OS/2 1.x)", true, true, M::none, uncompressed},
    {16, "OS/2 2.x, short", false, false, M::none, uncompressed},
    {infoSize, "info", true, false, M::behindHeader, infoFamily},
    {52, "info with RGB masks", true, false, M::insideHeader, infoFamily},
    {56, "info with RGBA masks", true, false, M::insideHeader, infoFamily},
    {64, "OS/2 2.x", false, false, M::none, os2Family},
    {108, "V4", true, false, M::insideHeader, infoFamily},
    {124, "V5", true, false, M::insideHeader, infoFamily},
};

int64_t readS32(const uint8_t* p) {
    return static_cast<int32_t>(readU32(p));
}

} // namespace

DibLayouts dibLayouts() {
    return {layouts, sizeof layouts / sizeof layouts[0]};
}

const DibLayout* findDibLayout(uint32_t size) {
    for (const DibLayout& layout : dibLayouts())
        if (layout.size == size)
            return &layout;
    return nullptr;
}

Encoding encodingOf(const DibLayout& layout, uint32_t compression) {
    return compression < compressionValues ? layout.compressions.byValue[compression]
                                           : Encoding::unknown;
}

bool readDibHeader(const uint8_t* data, size_t size, DibHeader* out) {
    if (!data || size < 4)
        return false;
    DibHeader h;
    h.size = readU32(data);
    h.layout = findDibLayout(h.size);
    if (!h.layout || !h.layout->read || h.size > size)
        return false;
    h.paletteAt = h.size;
    h.core = h.layout->core;
    if (h.core) {
        h.width = readU16(data + 4);
        h.height = readU16(data + 6);
        h.planes = readU16(data + 8);
        h.bitCount = readU16(data + 10);
        h.encoding = encodingOf(*h.layout, compressionRgb);
        *out = h;
        return true;
    }
    h.width = readS32(data + 4);
    h.height = readS32(data + 8);
    h.planes = readU16(data + 12);
    h.bitCount = readU16(data + 14);
    h.compression = readU32(data + 16);
    h.encoding = encodingOf(*h.layout, h.compression);
    h.colorsUsed = readU32(data + 32);
    if (h.encoding == Encoding::bitfields) {
        // The same bytes either way: behind a 40-byte header or inside a larger one.
        h.masksAt = infoSize;
        if (h.layout->masks == MaskPlace::behindHeader)
            h.paletteAt += maskBytes;
    }
    *out = h;
    return true;
}

} // namespace dib
