#include "bitmap/bmp_decoder.h"

#include "dib/dib_header.h"

#include <stdlib.h>
#include <string.h>

namespace {

using dib::DibHeader;
using dib::readU32;

constexpr uint64_t fileHeaderSize = 14;
constexpr uint64_t maskBytes = 12;

enum class BmpEncoding {
    Indexed, // 1, 4 or 8 bits per pixel through the palette
    Rgb24,   // blue, green, red bytes
    Masked,  // 16 or 32 bits per pixel with a mask per channel
    Rle8,
    Rle4,
};

// One colour channel of a masked pixel: (pixel & mask) >> shift gives a value
// of `bits` bits; expand maps its top 8 (or all, when fewer) bits to 0..255.
struct BmpChannel {
    uint32_t mask = 0;
    unsigned shift = 0;
    unsigned bits = 0;
    uint8_t expand[256] = {};
};

// What the headers say about the pixels, checked against the file's size
// before anything is allocated.
struct BmpFormat {
    uint32_t width = 0;
    uint32_t height = 0;
    bool topDown = false;
    unsigned bitsPerPixel = 0;
    BmpEncoding encoding = BmpEncoding::Indexed;
    // Blue, green, red, 0 per entry; indices at or past paletteSize are black.
    uint8_t palette[256][4] = {};
    unsigned paletteSize = 0;
    BmpChannel red, green, blue;
    size_t pixelOffset = 0;  // where the pixel data (or the RLE stream) starts
    size_t encodedBytes = 0; // the file's bytes up to the last one decoding reads
};

bool isRle(BmpEncoding encoding) {
    return encoding == BmpEncoding::Rle8 || encoding == BmpEncoding::Rle4;
}

// Channels

// Widens a value of `bits` bits (1 to 8) to 8 bits by repeating its bit
// pattern, so all ones stays 255 and zero stays 0.
uint8_t replicateBits(uint32_t value, unsigned bits) {
    if (bits == 0)
        return 0;
    // Lay copies of the value from the top bit down; the last copy is cut off.
    uint32_t out = 0;
    int shift = 8 - static_cast<int>(bits);
    out |= value << shift;
    while (shift > 0) {
        shift -= static_cast<int>(bits);
        out |= shift >= 0 ? value << shift : value >> -shift;
    }
    return static_cast<uint8_t>(out & 0xffu);
}

// False when the mask's bits are not contiguous. A zero mask is valid and
// gives a channel that always reads 0.
bool makeChannel(uint32_t mask, BmpChannel* channel) {
    *channel = BmpChannel{};
    if (mask == 0)
        return true;
    unsigned shift = 0;
    while (((mask >> shift) & 1u) == 0)
        ++shift;
    const uint64_t run = mask >> shift;
    if ((run & (run + 1)) != 0)
        return false;
    unsigned bits = 0;
    while (bits < 32 && ((run >> bits) & 1u))
        ++bits;
    channel->mask = mask;
    channel->shift = shift;
    channel->bits = bits;
    // Masks wider than 8 bits are read by their top 8 bits.
    const unsigned tableBits = bits > 8 ? 8 : bits;
    for (uint32_t v = 0; v < (1u << tableBits); ++v)
        channel->expand[v] = replicateBits(v, tableBits);
    return true;
}

inline uint8_t readChannel(const BmpChannel& channel, uint32_t pixel) {
    uint32_t value = (pixel & channel.mask) >> channel.shift;
    if (channel.bits > 8)
        value >>= channel.bits - 8;
    return channel.expand[value & 0xffu];
}

// Format

bool pickEncoding(const DibHeader& info, BmpEncoding* encoding) {
    const uint32_t bits = info.bitCount;
    switch (info.encoding) {
    case dib::Encoding::rgb:
        if (bits == 1 || bits == 4 || bits == 8)
            *encoding = BmpEncoding::Indexed;
        else if (bits == 24)
            *encoding = BmpEncoding::Rgb24;
        else if (!info.core && (bits == 16 || bits == 32))
            *encoding = BmpEncoding::Masked;
        else
            return false;
        return true;
    case dib::Encoding::rle8:
        *encoding = BmpEncoding::Rle8;
        return bits == 8;
    case dib::Encoding::rle4:
        *encoding = BmpEncoding::Rle4;
        return bits == 4;
    case dib::Encoding::bitfields:
        *encoding = BmpEncoding::Masked;
        return bits == 16 || bits == 32;
    default:
        // JPEG and PNG are for printers; alpha bit fields, OS/2's Huffman and
        // RLE24, and values no layout defines are not something a desktop
        // loads either.
        return false;
    }
}

bool setMasks(const uint8_t* data, size_t size, const DibHeader& info, BmpFormat* format) {
    uint32_t red = 0, green = 0, blue = 0;
    if (info.masksAt != 0) {
        const uint64_t at = fileHeaderSize + info.masksAt;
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
    return makeChannel(red, &format->red) && makeChannel(green, &format->green) &&
           makeChannel(blue, &format->blue);
}

// *end is set to the byte past the last entry read.
bool readPalette(const uint8_t* data, size_t size, const DibHeader& info, uint64_t paletteStart,
                 uint64_t pixelOffset, BmpFormat* format, uint64_t* end) {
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
    *end = paletteStart + entries * entryBytes;
    return true;
}

// Reads and checks the file and info headers; for uncompressed data also
// that the file holds every row.
bool parseFormat(const uint8_t* data, size_t size, uint64_t maxPixelBytes, BmpFormat* out) {
    if (!data || size < fileHeaderSize + 4 || data[0] != 'B' || data[1] != 'M')
        return false;
    const uint64_t pixelOffset = readU32(data + 10);
    DibHeader info;
    if (!dib::readDibHeader(data + fileHeaderSize, size - fileHeaderSize, &info))
        return false;
    if (info.planes != 1)
        return false;
    BmpEncoding encoding = BmpEncoding::Indexed;
    if (!pickEncoding(info, &encoding))
        return false;

    const bool topDown = info.height < 0;
    const int64_t height = topDown ? -info.height : info.height;
    if (info.width <= 0 || info.width > bmpMaxSide || height == 0 || height > bmpMaxSide)
        return false;
    // An RLE stream is laid out bottom-up by definition; Windows refuses the rest.
    if (topDown && isRle(encoding))
        return false;
    const uint64_t cap = maxPixelBytes < bmpMaxPixelBytes ? maxPixelBytes : bmpMaxPixelBytes;
    if (static_cast<uint64_t>(info.width) * static_cast<uint64_t>(height) * 4 > cap)
        return false;

    const uint64_t paletteStart = fileHeaderSize + info.paletteAt;
    if (pixelOffset < paletteStart || pixelOffset >= size)
        return false;

    out->width = static_cast<uint32_t>(info.width);
    out->height = static_cast<uint32_t>(height);
    out->topDown = topDown;
    out->bitsPerPixel = info.bitCount;
    out->encoding = encoding;
    out->pixelOffset = static_cast<size_t>(pixelOffset);
    out->paletteSize = 0;

    // The headers and masks end where the palette starts; the palette may
    // run past the pixel offset (a non-core one counts its own entries).
    uint64_t paletteEnd = paletteStart;
    if (info.bitCount <= 8 &&
        !readPalette(data, size, info, paletteStart, pixelOffset, out, &paletteEnd))
        return false;
    if (encoding == BmpEncoding::Masked && !setMasks(data, size, info, out))
        return false;
    out->encodedBytes = size;
    if (!isRle(encoding)) {
        // Every row must be there; only the last row's padding may be missing.
        const uint64_t rowBytes = (uint64_t{out->width} * info.bitCount + 7) / 8;
        const uint64_t needed =
            pixelOffset + dib::stride(out->width, info.bitCount) * (out->height - 1) + rowBytes;
        if (needed > size)
            return false;
        // Rows that start inside the palette can end before it does; every
        // byte read again later is kept.
        out->encodedBytes = static_cast<size_t>(needed > paletteEnd ? needed : paletteEnd);
    }
    return true;
}

// Where decoded rows go

// The picture's row (counted from its bottom) that a scan line of the target
// shows, or -1 where the scan line lies below the picture.
int64_t pictureRowOf(const BmpFormat& format, const BmpTarget& target, uint64_t scan) {
    const uint64_t fromTop = target.topDown ? scan : target.height - 1 - scan;
    if (fromTop >= format.height)
        return -1;
    return static_cast<int64_t>(format.height - 1 - fromTop);
}

// The start of the target's row that shows the picture's row y (from its
// bottom), or null where that row is not among the scan lines asked for.
uint8_t* targetRowOf(const BmpFormat& format, const BmpTarget& target, uint64_t y) {
    const uint64_t fromTop = format.height - 1 - y;
    if (fromTop >= target.height)
        return nullptr;
    const uint64_t scan = target.topDown ? fromTop : target.height - 1 - fromTop;
    if (scan < target.firstScan || scan - target.firstScan >= target.scanCount)
        return nullptr;
    return target.bits + (scan - target.firstScan) * target.stride;
}

// One row above the highest picture row the target's scan lines show; 0 when
// they show none.
uint64_t pictureRowsNeeded(const BmpFormat& format, const BmpTarget& target) {
    // Bottom-up, the last scan line asked shows the highest row; top-down, the first.
    const uint64_t scan =
        target.topDown ? target.firstScan : target.firstScan + target.scanCount - 1;
    const int64_t row = pictureRowOf(format, target, scan);
    return row < 0 ? 0 : static_cast<uint64_t>(row) + 1;
}

// Pixels of a row the target takes: the picture's, clipped to the target's width.
uint64_t columnsWritten(const BmpFormat& format, const BmpTarget& target) {
    return format.width < target.width ? format.width : target.width;
}

// Uncompressed rows: each writes `count` pixels of Bytes bytes (3 or 4; the
// fourth is 0). The size is fixed at compile time, so a pixel is one store.

template <unsigned Bytes> void putColour(const uint8_t* blueGreenRedZero, uint8_t* out) {
    memcpy(out, blueGreenRedZero, Bytes);
}

template <unsigned Bytes>
void putPaletteColour(const BmpFormat& format, unsigned index, uint8_t* out) {
    static const uint8_t black[4] = {0, 0, 0, 0};
    putColour<Bytes>(index < format.paletteSize ? format.palette[index] : black, out);
}

template <unsigned Bytes>
void indexedRow(const uint8_t* in, const BmpFormat& format, uint64_t count, uint8_t* out) {
    const unsigned bits = format.bitsPerPixel;
    const unsigned perByte = 8 / bits;
    const unsigned valueMask = (1u << bits) - 1;
    for (uint64_t x = 0; x < count; ++x, out += Bytes) {
        // The leftmost pixel sits in the byte's high bits.
        const unsigned slot = static_cast<unsigned>(x % perByte);
        const unsigned shift = 8 - bits * (slot + 1);
        putPaletteColour<Bytes>(format, (in[x / perByte] >> shift) & valueMask, out);
    }
}

template <unsigned Bytes> void rgb24Row(const uint8_t* in, uint64_t count, uint8_t* out) {
    for (uint64_t x = 0; x < count; ++x, in += 3, out += Bytes) {
        const uint8_t pixel[4] = {in[0], in[1], in[2], 0};
        putColour<Bytes>(pixel, out);
    }
}

template <unsigned Bytes>
void maskedRow(const uint8_t* in, const BmpFormat& format, uint64_t count, uint8_t* out) {
    const bool wide = format.bitsPerPixel == 32;
    for (uint64_t x = 0; x < count; ++x, out += Bytes) {
        uint32_t value = 0;
        if (wide) {
            value = readU32(in);
            in += 4;
        } else {
            value = dib::readU16(in);
            in += 2;
        }
        const uint8_t pixel[4] = {readChannel(format.blue, value), readChannel(format.green, value),
                                  readChannel(format.red, value), 0};
        putColour<Bytes>(pixel, out);
    }
}

template <unsigned Bytes>
void decodeRows(const uint8_t* data, const BmpFormat& format, const BmpTarget& target) {
    const uint64_t fileStride = dib::stride(format.width, format.bitsPerPixel);
    const uint64_t count = columnsWritten(format, target);
    for (uint64_t i = 0; i < target.scanCount; ++i) {
        uint8_t* out = target.bits + i * target.stride;
        const int64_t row = pictureRowOf(format, target, target.firstScan + i);
        if (row < 0) {
            memset(out, 0, static_cast<size_t>(target.stride));
            continue;
        }
        const uint64_t pictureRow = static_cast<uint64_t>(row);
        const uint64_t fileRow = format.topDown ? format.height - 1 - pictureRow : pictureRow;
        const uint8_t* in = data + format.pixelOffset + fileStride * fileRow;
        switch (format.encoding) {
        case BmpEncoding::Indexed:
            indexedRow<Bytes>(in, format, count, out);
            break;
        case BmpEncoding::Rgb24:
            rgb24Row<Bytes>(in, count, out);
            break;
        case BmpEncoding::Masked:
            maskedRow<Bytes>(in, format, count, out);
            break;
        case BmpEncoding::Rle8:
        case BmpEncoding::Rle4:
            break;
        }
        memset(out + count * Bytes, 0, static_cast<size_t>(target.stride - count * Bytes));
    }
}

// Run-length streams

// Pixel i of a group: RLE8 takes whole bytes, RLE4 the high nibble first.
unsigned groupIndex(bool rle4, const uint8_t* bytes, uint64_t i) {
    if (!rle4)
        return bytes[i];
    const uint8_t b = bytes[i / 2];
    return (i & 1) ? (b & 0x0fu) : (b >> 4);
}

// BI_RLE8 and BI_RLE4 streams, from format.pixelOffset to the end of the data,
// into the target's rows, which start out black: what the stream skips stays
// so. Runs past the right edge are clipped, as is an index past the palette;
// the stream ends at end-of-bitmap, at a move past the top row (or past the
// highest row the target shows), or where the data runs out.
template <unsigned Bytes>
void decodeRle(const uint8_t* data, size_t size, const BmpFormat& format, const BmpTarget& target) {
    memset(target.bits, 0, static_cast<size_t>(target.stride * target.scanCount));
    const bool rle4 = format.encoding == BmpEncoding::Rle4;
    const uint64_t width = columnsWritten(format, target);
    const uint64_t rows = pictureRowsNeeded(format, target);
    const auto put = [&](uint8_t* row, uint64_t x, unsigned index) {
        if (row && x < width && index < format.paletteSize)
            putColour<Bytes>(format.palette[index], row + x * Bytes);
    };
    // x keeps counting past the right edge (those pixels are clipped), so
    // both are 64-bit.
    uint64_t x = 0;
    uint64_t y = 0;
    if (rows == 0)
        return;
    uint8_t* row = targetRowOf(format, target, y);
    size_t p = format.pixelOffset;
    while (p + 2 <= size) {
        const unsigned count = data[p];
        const uint8_t value = data[p + 1];
        p += 2;
        if (count > 0) {
            // Encoded run: the byte repeated; in RLE4 its two nibbles alternate.
            const uint64_t end = x + count < width ? x + count : width;
            const unsigned first = rle4 ? value >> 4 : value;
            const unsigned second = rle4 ? value & 0x0fu : value;
            for (uint64_t i = 0; x + i < end; ++i)
                put(row, x + i, (i & 1) ? second : first);
            x += count;
        } else if (value == 0) { // end of line
            x = 0;
            if (++y >= rows)
                return;
            row = targetRowOf(format, target, y);
        } else if (value == 1) { // end of bitmap
            return;
        } else if (value == 2) { // delta: right and up
            if (p + 2 > size)
                return;
            x += data[p];
            y += data[p + 1];
            p += 2;
            if (y >= rows)
                return;
            row = targetRowOf(format, target, y);
        } else {
            // Absolute mode: `value` literal pixels, padded to a 16-bit boundary.
            // A group cut off by the end of the data draws what is there.
            const size_t groupBytes = rle4 ? (value + 1u) / 2u : value;
            const size_t available = size - p;
            const uint64_t present = groupBytes <= available ? value
                                     : rle4                  ? uint64_t{available} * 2
                                                             : available;
            for (uint64_t i = 0; i < present; ++i)
                put(row, x + i, groupIndex(rle4, data + p, i));
            if (groupBytes > available)
                return;
            x += value;
            p += (groupBytes + 1) & ~size_t{1};
        }
    }
}

bool targetIsSound(const BmpTarget& target) {
    return target.bits && (target.bitsPerPixel == 24 || target.bitsPerPixel == 32) &&
           target.width > 0 && target.stride >= target.width * (target.bitsPerPixel / 8) &&
           target.firstScan <= target.height &&
           target.scanCount <= target.height - target.firstScan;
}

} // namespace

void releaseDecodedBitmap(DecodedBitmap* bitmap) {
    if (!bitmap)
        return;
    free(bitmap->pixels);
    *bitmap = DecodedBitmap{};
}

bool readBmpPicture(const uint8_t* data, size_t size, BmpPicture* out, uint64_t maxPixelBytes) {
    BmpFormat format;
    if (!out || !parseFormat(data, size, maxPixelBytes, &format))
        return false;
    out->width = format.width;
    out->height = format.height;
    out->encodedBytes = format.encodedBytes;
    return true;
}

bool decodeBmpInto(const uint8_t* data, size_t size, const BmpTarget& target) {
    BmpFormat format;
    if (!targetIsSound(target) || !parseFormat(data, size, bmpMaxPixelBytes, &format))
        return false;
    if (target.scanCount == 0)
        return true;
    const bool wide = target.bitsPerPixel == 32;
    if (isRle(format.encoding))
        (wide ? decodeRle<4> : decodeRle<3>)(data, size, format, target);
    else
        (wide ? decodeRows<4> : decodeRows<3>)(data, format, target);
    return true;
}

bool decodeBmp(const uint8_t* data, size_t size, DecodedBitmap* out, uint64_t maxPixelBytes) {
    if (!out)
        return false;
    *out = DecodedBitmap{};
    BmpPicture picture;
    if (!readBmpPicture(data, size, &picture, maxPixelBytes))
        return false;
    const size_t bytes = static_cast<size_t>(picture.width) * picture.height * 4;
    auto* pixels = static_cast<uint8_t*>(malloc(bytes));
    if (!pixels)
        return false;
    BmpTarget target;
    target.bits = pixels;
    target.width = picture.width;
    target.height = picture.height;
    target.stride = uint64_t{picture.width} * 4;
    target.scanCount = picture.height;
    decodeBmpInto(data, size, target);
    out->width = picture.width;
    out->height = picture.height;
    out->pixels = pixels;
    return true;
}
