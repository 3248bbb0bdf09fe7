/*
 * Reads a BMP file's headers into a BmpFormat that the pixel decoding can rely on without checking
 * bounds again for uncompressed rows. parseBmpFormat drives the work: it reads the shared fields
 * into an InfoFields, picks an encoding, checks size and offsets, then fills in the palette or the
 * channel masks. Each step depends on checks made before it, so their order matters. File bytes
 * are read one at a time as little-endian values, and offsets are summed in 64 bits. Nothing is
 * allocated here.
 */
#include "bitmap/bmp_format.h"

#include "bitmap/bmp_channel.h"
#include "bitmap/bmp_decoder.h"

namespace {

constexpr uint64_t fileHeaderSize = 14;
constexpr uint64_t infoHeaderSize = 40;
constexpr uint64_t maskBytes = 12;

constexpr uint32_t compressionRgb = 0;
constexpr uint32_t compressionRle8 = 1;
constexpr uint32_t compressionRle4 = 2;
constexpr uint32_t compressionBitfields = 3;

uint16_t readU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

// Goes through int32_t so the sign survives the widening: bytes FE FF FF FF give -2, not
// 4294967294.
int64_t readS32(const uint8_t* p) {
    return static_cast<int32_t>(readU32(p));
}

// The fields both header families share, widened so no check can overflow.
struct InfoFields {
    uint32_t headerSize = 0;
    bool core = false;
    int64_t width = 0;
    int64_t height = 0;
    uint32_t planes = 0;
    uint32_t bitCount = 0;
    uint32_t compression = compressionRgb;
    uint32_t colorsUsed = 0;
};

bool knownHeaderSize(uint32_t headerSize) {
    switch (headerSize) {
    case 12:  // core (OS/2 1.x)
    case 40:  // info
    case 52:  // info with RGB masks
    case 56:  // info with RGBA masks
    case 108: // V4
    case 124: // V5
        return true;
    default:
        return false;
    }
}

// The caller must have checked that headerSize bytes are present and that the size is a known one;
// beyond the core header the smallest is 40, which covers the last read, at bytes 32 to 35.
void readInfoFields(const uint8_t* header, uint32_t headerSize, InfoFields* info) {
    info->headerSize = headerSize;
    if (headerSize == 12) {
        info->core = true;
        info->width = readU16(header + 4);
        info->height = readU16(header + 6);
        info->planes = readU16(header + 8);
        info->bitCount = readU16(header + 10);
        // Returning here keeps the defaults: no compression and a colour count of 0. Core sizes
        // are unsigned 16-bit, so such a picture is never top-down.
        return;
    }
    info->width = readS32(header + 4);
    info->height = readS32(header + 8);
    info->planes = readU16(header + 12);
    info->bitCount = readU16(header + 14);
    info->compression = readU32(header + 16);
    info->colorsUsed = readU32(header + 32);
}

// The result decides, not *encoding, which may already be set when a depth that doesn't fit the
// compression makes this return false.
bool pickEncoding(const InfoFields& info, BmpEncoding* encoding) {
    const uint32_t bits = info.bitCount;
    if (info.core) {
        if (bits == 1 || bits == 4 || bits == 8)
            *encoding = BmpEncoding::Indexed;
        else if (bits == 24)
            *encoding = BmpEncoding::Rgb24;
        else
            return false;
        return true;
    }
    switch (info.compression) {
    case compressionRgb:
        if (bits == 1 || bits == 4 || bits == 8)
            *encoding = BmpEncoding::Indexed;
        else if (bits == 24)
            *encoding = BmpEncoding::Rgb24;
        else if (bits == 16 || bits == 32)
            *encoding = BmpEncoding::Masked;
        else
            return false;
        return true;
    case compressionRle8:
        *encoding = BmpEncoding::Rle8;
        return bits == 8;
    case compressionRle4:
        *encoding = BmpEncoding::Rle4;
        return bits == 4;
    case compressionBitfields:
        *encoding = BmpEncoding::Masked;
        return bits == 16 || bits == 32;
    default:
        // BI_JPEG and BI_PNG are for printers; BI_ALPHABITFIELDS and the
        // rest are not something a desktop loads either.
        return false;
    }
}

// Fails on masks that reach past the end of the data or whose bits are not contiguous. Without
// stored masks, 16-bit pixels are read as 5-5-5 and 32-bit ones as 8-8-8, with the top bit or top
// byte ignored.
bool setMasks(const uint8_t* data, size_t size, const InfoFields& info, BmpFormat* format) {
    uint32_t red = 0, green = 0, blue = 0;
    if (info.compression == compressionBitfields) {
        // Behind a 40-byte header or inside a larger one: the same bytes.
        const uint64_t at = fileHeaderSize + infoHeaderSize;
        if (at + maskBytes > size)
            return false;
        red = readU32(data + at);
        green = readU32(data + at + 4);
        blue = readU32(data + at + 8);
    } else if (info.bitCount == 16) {
        red = 0x7c00;
        green = 0x03e0;
        blue = 0x001f;
    } else {
        red = 0xff0000;
        green = 0x00ff00;
        blue = 0x0000ff;
    }
    return makeBmpChannel(red, &format->red) && makeBmpChannel(green, &format->green) &&
           makeBmpChannel(blue, &format->blue);
}

// Needs a bitCount of at most 8 and pixelOffset at or past paletteStart; otherwise the table could
// be overrun or the subtraction below would wrap.
bool readPalette(const uint8_t* data, size_t size, const InfoFields& info, uint64_t paletteStart,
                 uint64_t pixelOffset, BmpFormat* format) {
    const uint64_t maxEntries = uint64_t{1} << info.bitCount;
    const uint64_t entryBytes = info.core ? 3 : 4;
    uint64_t entries = 0;
    if (info.core) {
        // The core header has no count: the palette runs up to the pixels,
        // at most the full table for the depth.
        entries = (pixelOffset - paletteStart) / entryBytes;
    } else {
        entries = info.colorsUsed == 0 ? maxEntries : info.colorsUsed;
    }
    // Also keeps the loop inside palette[256]: a count of 300 at 8 bits becomes 256.
    if (entries > maxEntries)
        entries = maxEntries;
    if (paletteStart + entries * entryBytes > size)
        return false;
    const uint8_t* entry = data + paletteStart;
    for (uint64_t i = 0; i < entries; ++i, entry += entryBytes) {
        format->palette[i][0] = entry[0];
        format->palette[i][1] = entry[1];
        format->palette[i][2] = entry[2];
        format->palette[i][3] = 0;
    }
    format->paletteSize = static_cast<unsigned>(entries);
    return true;
}

bool isRle(BmpEncoding encoding) {
    return encoding == BmpEncoding::Rle8 || encoding == BmpEncoding::Rle4;
}

} // namespace

uint64_t bmpStride(uint32_t width, unsigned bitsPerPixel) {
    // Rounds the row up to whole 32-bit units: 3 pixels of 24 bits are 72 bits, (72 + 31) / 32 = 3
    // units, so 12 bytes.
    return (uint64_t{width} * bitsPerPixel + 31) / 32 * 4;
}

bool parseBmpFormat(const uint8_t* data, size_t size, uint64_t maxPixelBytes, BmpFormat* out) {
    // The 4 extra bytes let the header size be read before the header's full length is known.
    if (!data || size < fileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint64_t pixelOffset = readU32(data + 10);
    const uint32_t headerSize = readU32(data + fileHeaderSize);
    if (!knownHeaderSize(headerSize) || fileHeaderSize + headerSize > size)
        return false;

    InfoFields info;
    readInfoFields(data + fileHeaderSize, headerSize, &info);
    if (info.planes != 1)
        return false;
    BmpEncoding encoding = BmpEncoding::Indexed;
    if (!pickEncoding(info, &encoding))
        return false;

    const bool topDown = info.height < 0;
    // The 64-bit height makes the negation fit even for the lowest 32-bit value.
    const int64_t height = topDown ? -info.height : info.height;
    if (info.width <= 0 || info.width > bmpMaxSide || height == 0 || height > bmpMaxSide)
        return false;
    // An RLE stream is laid out bottom-up by definition; Windows refuses the rest.
    if (topDown && isRle(encoding))
        return false;
    const uint64_t cap = maxPixelBytes < bmpMaxPixelBytes ? maxPixelBytes : bmpMaxPixelBytes;
    if (static_cast<uint64_t>(info.width) * static_cast<uint64_t>(height) * 4 > cap)
        return false;

    const bool masksBehindHeader =
        headerSize == infoHeaderSize && info.compression == compressionBitfields;
    // For a 40-byte header with bit fields this is 14 + 40 + 12 = 66; larger headers already
    // contain the masks.
    const uint64_t paletteStart = fileHeaderSize + headerSize + (masksBehindHeader ? maskBytes : 0);
    if (pixelOffset < paletteStart || pixelOffset >= size)
        return false;

    // From here a failure can leave *out partly filled, so it is only meaningful when the function
    // returns true.
    out->width = static_cast<uint32_t>(info.width);
    out->height = static_cast<uint32_t>(height);
    out->topDown = topDown;
    out->bitsPerPixel = info.bitCount;
    out->encoding = encoding;
    out->pixelOffset = static_cast<size_t>(pixelOffset);
    out->paletteSize = 0;

    if (info.bitCount <= 8 && !readPalette(data, size, info, paletteStart, pixelOffset, out))
        return false;
    if (encoding == BmpEncoding::Masked && !setMasks(data, size, info, out))
        return false;
    if (!isRle(encoding)) {
        // Every row must be there; only the last row's padding may be missing.
        const uint64_t rowBytes = (uint64_t{out->width} * info.bitCount + 7) / 8;
        // Two rows of 3 pixels at 24 bits from offset 54 need 54 + 12 + 9 = 75 bytes. RLE data has
        // no fixed length, so it is left out of this check.
        const uint64_t needed =
            pixelOffset + bmpStride(out->width, info.bitCount) * (out->height - 1) + rowBytes;
        if (needed > size)
            return false;
    }
    return true;
}
