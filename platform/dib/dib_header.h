// The header that starts every device-independent bitmap: behind the 14-byte
// file header in a BMP file, at the very start of an icon image, and as the
// caller hands it to GetDIBits. One table of layouts and one reader for all,
// so all accept the same headers and lay out rows the same way.
#pragma once

#include <stddef.h>
#include <stdint.h>

namespace dib {

constexpr uint32_t compressionRgb = 0;

// What a compression value means: the same number means different things in
// different layouts (3 is bit fields in the info family, Huffman in OS/2 2.x).
enum class Encoding : uint8_t {
    unknown, // a value the layout does not define
    rgb,
    rle8,
    rle4,
    bitfields,
    jpeg,           // info family: printers only
    png,            // likewise
    alphaBitfields, // info family: Windows CE
    huffman1d,      // OS/2 2.x
    rle24,          // OS/2 2.x
};

// Where the three BI_BITFIELDS masks sit, when the encoding is bit fields: in
// the twelve bytes behind a header too small to hold them, or inside a larger
// one. Either way at byte 40 from the header's start.
enum class MaskPlace : uint8_t {
    none,
    behindHeader,
    insideHeader,
};

constexpr size_t compressionValues = 7; // the most any layout defines, from 0

// By compression value; values past those listed are unknown.
struct CompressionMeanings {
    Encoding byValue[compressionValues];
};

struct DibLayout {
    uint32_t size; // the header's own size field
    const char* name;
    bool read; // Windows reads it; the others are known only to be refused
    bool core; // 16-bit sides, no compression field, 3-byte palette entries
    MaskPlace masks;
    CompressionMeanings compressions;
};

// Every layout there is, read or not, smallest first.
struct DibLayouts {
    const DibLayout* first;
    size_t count;
    const DibLayout* begin() const { return first; }
    const DibLayout* end() const { return first + count; }
};
DibLayouts dibLayouts();
// The layout of that size, or null.
const DibLayout* findDibLayout(uint32_t size);
// What the compression value means in the layout.
Encoding encodingOf(const DibLayout& layout, uint32_t compression);

// The fields a reader needs, widened so no check on them can overflow.
struct DibHeader {
    const DibLayout* layout = nullptr;
    uint32_t size = 0; // the header's own size field
    bool core = false; // as layout->core
    int64_t width = 0;
    int64_t height = 0; // negative: rows stored top-down
    uint32_t planes = 0;
    uint32_t bitCount = 0;
    uint32_t compression = compressionRgb; // as stored (0 in a core header, which has none)
    Encoding encoding = Encoding::rgb;     // what it means in this layout
    uint32_t colorsUsed = 0;
    // BI_BITFIELDS masks, in bytes from the header's start. 0 when there are none.
    uint32_t masksAt = 0;
    // Where the palette (or, without one, the pixels) may start, from the header's start.
    uint32_t paletteAt = 0;
};

// Reads the header at data. False when fewer than its size bytes are there,
// or when its size is not that of a layout Windows reads.
bool readDibHeader(const uint8_t* data, size_t size, DibHeader* out);

// Bytes from the start of one stored row to the start of the next: rows are
// padded to a multiple of four bytes.
inline uint64_t stride(uint64_t width, unsigned bitsPerPixel) {
    return (width * bitsPerPixel + 31) / 32 * 4;
}

inline uint16_t readU16(const uint8_t* p) {
    return static_cast<uint16_t>(p[0] | (p[1] << 8));
}

inline uint32_t readU32(const uint8_t* p) {
    return static_cast<uint32_t>(p[0]) | (static_cast<uint32_t>(p[1]) << 8) |
           (static_cast<uint32_t>(p[2]) << 16) | (static_cast<uint32_t>(p[3]) << 24);
}

} // namespace dib
