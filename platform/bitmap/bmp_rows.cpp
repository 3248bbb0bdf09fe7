/*
 * Converts the uncompressed rows of a bitmap file to four-byte pixels. decodeBmpRows finds where
 * each file row starts and which output row it fills, then passes both pointers to the row
 * converter for the format's encoding. The converters share no state and do not check the input's
 * length, so the format must already have been checked against the data.
 */
#include "bitmap/bmp_channel.h"
#include "bitmap/bmp_pixels.h"

#include <string.h>

namespace {

// An index at or past paletteSize gives black instead of reading beyond the palette.
void putPaletteColour(const BmpFormat& format, unsigned index, uint8_t* out) {
    static const uint8_t black[4] = {0, 0, 0, 0};
    memcpy(out, index < format.paletteSize ? format.palette[index] : black, 4);
}

void indexedRow(const uint8_t* in, const BmpFormat& format, uint8_t* out) {
    const unsigned bits = format.bitsPerPixel;
    const unsigned perByte = 8 / bits;
    const unsigned valueMask = (1u << bits) - 1;
    for (uint32_t x = 0; x < format.width; ++x, out += 4) {
        // The leftmost pixel sits in the byte's high bits.
        const unsigned slot = x % perByte;
        // With 4 bits per pixel, x = 3 is slot 1 of byte 1, so the shift is 8 - 4 * 2 = 0 and the
        // mask 15 keeps the low nibble.
        const unsigned shift = 8 - bits * (slot + 1);
        putPaletteColour(format, (in[x / perByte] >> shift) & valueMask, out);
    }
}

void rgb24Row(const uint8_t* in, uint32_t width, uint8_t* out) {
    for (uint32_t x = 0; x < width; ++x, in += 3, out += 4) {
        out[0] = in[0];
        out[1] = in[1];
        out[2] = in[2];
        out[3] = 0;
    }
}

void maskedRow(const uint8_t* in, const BmpFormat& format, uint8_t* out) {
    const bool wide = format.bitsPerPixel == 32;
    for (uint32_t x = 0; x < format.width; ++x, out += 4) {
        uint32_t pixel = 0;
        if (wide) {
            // Assembled byte by byte, low byte first, so neither the row's alignment nor the
            // host's byte order matters.
            pixel = static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8) |
                    (static_cast<uint32_t>(in[2]) << 16) | (static_cast<uint32_t>(in[3]) << 24);
            in += 4;
        } else {
            pixel = static_cast<uint32_t>(in[0]) | (static_cast<uint32_t>(in[1]) << 8);
            in += 2;
        }
        out[0] = readBmpChannel(format.blue, pixel);
        out[1] = readBmpChannel(format.green, pixel);
        out[2] = readBmpChannel(format.red, pixel);
        out[3] = 0;
    }
}

} // namespace

void decodeBmpRows(const uint8_t* data, const BmpFormat& format, uint8_t* pixels) {
    const size_t stride = static_cast<size_t>(bmpStride(format.width, format.bitsPerPixel));
    // Widened before multiplying, so the product is not cut to 32 bits. Output rows are packed and
    // need their own step, separate from the file's stride.
    const size_t outRowBytes = static_cast<size_t>(format.width) * 4;
    for (uint32_t fileRow = 0; fileRow < format.height; ++fileRow) {
        const uint8_t* in = data + format.pixelOffset + stride * fileRow;
        // Output row 0 is the bottom one: in a top-down file of height 3, file row 0 goes to
        // output row 2.
        const uint32_t row = format.topDown ? format.height - 1 - fileRow : fileRow;
        uint8_t* out = pixels + outRowBytes * row;
        switch (format.encoding) {
        case BmpEncoding::Indexed:
            indexedRow(in, format, out);
            break;
        case BmpEncoding::Rgb24:
            rgb24Row(in, format.width, out);
            break;
        case BmpEncoding::Masked:
            maskedRow(in, format, out);
            break;
        case BmpEncoding::Rle8:
        case BmpEncoding::Rle4:
            break;
        }
    }
}
