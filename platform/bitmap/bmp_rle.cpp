#include "bitmap/bmp_pixels.h"

#include <string.h>

namespace {

// Writes one pixel at column x of row y (rows from the bottom); anything
// outside the picture is clipped, an index past the palette stays black.
void putIndex(const BmpFormat& format, uint8_t* pixels, uint64_t x, uint64_t y, unsigned index) {
    if (x >= format.width || y >= format.height || index >= format.paletteSize)
        return;
    memcpy(pixels + (y * format.width + x) * 4, format.palette[index], 4);
}

// Pixel i of a group: RLE8 takes whole bytes, RLE4 the high nibble first.
unsigned groupIndex(bool rle4, const uint8_t* bytes, uint64_t i) {
    if (!rle4)
        return bytes[i];
    const uint8_t b = bytes[i / 2];
    return (i & 1) ? (b & 0x0fu) : (b >> 4);
}

} // namespace

void decodeBmpRle(const uint8_t* data, size_t size, const BmpFormat& format, uint8_t* pixels) {
    const bool rle4 = format.encoding == BmpEncoding::Rle4;
    // x keeps counting past the right edge (those pixels are clipped), so
    // both are 64-bit.
    uint64_t x = 0;
    uint64_t y = 0;
    size_t p = format.pixelOffset;
    while (p + 2 <= size) {
        const unsigned count = data[p];
        const uint8_t value = data[p + 1];
        p += 2;
        if (count > 0) {
            // Encoded run: the byte repeated; in RLE4 its two nibbles alternate.
            const uint64_t end = x + count < format.width ? x + count : format.width;
            const unsigned first = rle4 ? value >> 4 : value;
            const unsigned second = rle4 ? value & 0x0fu : value;
            for (uint64_t i = 0; x + i < end; ++i)
                putIndex(format, pixels, x + i, y, (i & 1) ? second : first);
            x += count;
        } else if (value == 0) { // end of line
            x = 0;
            if (++y >= format.height)
                return;
        } else if (value == 1) { // end of bitmap
            return;
        } else if (value == 2) { // delta: right and up
            if (p + 2 > size)
                return;
            x += data[p];
            y += data[p + 1];
            p += 2;
            if (y >= format.height)
                return;
        } else {
            // Absolute mode: `value` literal pixels, padded to a 16-bit boundary.
            // A group cut off by the end of the data draws what is there.
            const size_t bytes = rle4 ? (value + 1u) / 2u : value;
            const size_t available = size - p;
            const uint64_t present = bytes <= available ? value
                                     : rle4             ? uint64_t{available} * 2
                                                        : available;
            for (uint64_t i = 0; i < present; ++i)
                putIndex(format, pixels, x + i, y, groupIndex(rle4, data + p, i));
            if (bytes > available)
                return;
            x += value;
            p += (bytes + 1) & ~size_t{1};
        }
    }
}
