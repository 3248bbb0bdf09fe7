#include "dib/dib_header.h"

namespace dib {

namespace {

constexpr uint32_t coreSize = 12;
constexpr uint32_t infoSize = 40;
constexpr uint32_t maskBytes = 12;

// Every layout but the core one starts with the 40-byte info fields; the
// larger ones add masks, colour space and profile fields after them.
bool knownSize(uint32_t size) {
    switch (size) {
    case coreSize: // OS/2 1.x
    case infoSize:
    case 52:  // info with RGB masks
    case 56:  // info with RGBA masks
    case 108: // V4
    case 124: // V5
        return true;
    default:
        return false;
    }
}

int64_t readS32(const uint8_t* p) {
    return static_cast<int32_t>(readU32(p));
}

} // namespace

bool readDibHeader(const uint8_t* data, size_t size, DibHeader* out) {
    if (!data || size < 4)
        return false;
    DibHeader h;
    h.size = readU32(data);
    if (!knownSize(h.size) || h.size > size)
        return false;
    h.paletteAt = h.size;
    if (h.size == coreSize) {
        h.core = true;
        h.width = readU16(data + 4);
        h.height = readU16(data + 6);
        h.planes = readU16(data + 8);
        h.bitCount = readU16(data + 10);
        *out = h;
        return true;
    }
    h.width = readS32(data + 4);
    h.height = readS32(data + 8);
    h.planes = readU16(data + 12);
    h.bitCount = readU16(data + 14);
    h.compression = readU32(data + 16);
    h.colorsUsed = readU32(data + 32);
    if (h.compression == compressionBitfields) {
        // The same bytes either way: behind a 40-byte header or inside a larger one.
        h.masksAt = infoSize;
        if (h.size == infoSize)
            h.paletteAt += maskBytes;
    }
    *out = h;
    return true;
}

} // namespace dib
