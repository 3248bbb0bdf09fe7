/*
 * Picks an image id from an icon directory, and decodes one image's bytes into ARGB pixels;
 * neither step keeps state. The decoder checks the header, takes the palette, colour rows and mask
 * rows as bounds-checked blocks, and then fills the pixels from the top row down.
 */
#include "resources/icon_image.h"

#include "dib/dib_header.h"
#include "resources/byte_reader.h"

namespace {

using namespace resources;

bool supportedDepth(uint32_t bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

uint32_t colourIndex(const uint8_t* row, int x, int bits) {
    const unsigned bitOffset = static_cast<unsigned>(x * bits);
    const unsigned byte = row[bitOffset / 8];
    // The leftmost pixel sits in the highest bits: at 4 bits, x = 3 starts at bit 12, so byte 1 is
    // shifted by 0 and gives its low half.
    const unsigned shift = 8 - bits - bitOffset % 8;
    return (byte >> shift) & ((1u << bits) - 1);
}

} // namespace

bool chooseIconImage(const uint8_t* data, size_t size, int side, WORD* imageId) {
    ByteReader r = {data, size, 0};
    WORD reserved, type, count;
    if (!readWord(r, &reserved) || !readWord(r, &type) || !readWord(r, &count) || type != 1)
        return false;
    bool found = false;
    int bestDistance = 0;
    WORD bestBits = 0;
    for (WORD i = 0; i < count; ++i) {
        BYTE width, height, colours, unused;
        WORD planes, bitCount, id;
        DWORD bytes;
        if (!readByte(r, &width) || !readByte(r, &height) || !readByte(r, &colours) ||
            !readByte(r, &unused) || !readWord(r, &planes) || !readWord(r, &bitCount) ||
            !readDword(r, &bytes) || !readWord(r, &id))
            return false;
        // For side 32, a 48 x 48 entry and a 16 x 16 one both score 16 + 16 = 32, so bitCount
        // decides; on a full tie the earlier entry stays.
        const int dx = (width ? width : 256) - side, dy = (height ? height : 256) - side;
        const int distance = (dx < 0 ? -dx : dx) + (dy < 0 ? -dy : dy);
        if (!found || distance < bestDistance ||
            (distance == bestDistance && bitCount > bestBits)) {
            *imageId = id;
            bestDistance = distance;
            bestBits = bitCount;
            found = true;
        }
    }
    return found;
}

bool decodeIconImage(const uint8_t* data, size_t size, IconImage* icon) {
    dib::DibHeader h;
    if (!dib::readDibHeader(data, size, &h) || h.core)
        return false;
    // A stored height of 64 means 32 rows of image and 32 of mask.
    const int64_t width = h.width, height = h.height / 2;
    if (width <= 0 || width > 256 || h.height <= 0 || h.height % 2 != 0 || height > 256 ||
        h.planes != 1 || !supportedDepth(h.bitCount) || h.encoding != dib::Encoding::rgb)
        return false;

    const int bits = static_cast<int>(h.bitCount);
    const uint32_t paletteMax = bits <= 8 ? 1u << bits : 0;
    // A count of 0 stands for the full palette, 16 entries at 4 bits. At 24 and 32 bits paletteMax
    // is 0, so a nonzero count is rejected.
    const uint32_t paletteCount = h.colorsUsed ? h.colorsUsed : paletteMax;
    if (paletteCount > paletteMax)
        return false;
    const size_t colourStride = static_cast<size_t>(dib::stride(width, h.bitCount));
    const size_t maskStride = static_cast<size_t>(dib::stride(width, 1));
    ByteReader r = {data, size, h.paletteAt};
    const uint8_t *palette, *colours, *mask;
    // The blocks must be read in stored order; this also proves their full length, which the row
    // indexing in the loops relies on.
    if (!readBytes(r, paletteCount * 4, &palette) ||
        !readBytes(r, colourStride * static_cast<size_t>(height), &colours) ||
        !readBytes(r, maskStride * static_cast<size_t>(height), &mask))
        return false;

    // A 32-bit image whose alpha bytes are all 0 is treated as having none: the mask decides, and
    // unmasked pixels come out opaque.
    bool useAlpha = false;
    if (bits == 32)
        for (size_t i = 3; i < colourStride * static_cast<size_t>(height); i += 4)
            useAlpha = useAlpha || colours[i] != 0;

    // The output is first written here, after the last check that can fail.
    icon->width = static_cast<int>(width);
    icon->height = static_cast<int>(height);
    icon->argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < icon->height; ++y) {
        const size_t stored = static_cast<size_t>(icon->height - 1 - y); // rows are bottom-up
        const uint8_t* colourRow = colours + stored * colourStride;
        const uint8_t* maskRow = mask + stored * maskStride;
        for (int x = 0; x < icon->width; ++x) {
            const uint8_t* bgra;
            uint32_t alpha = 0xFF;
            if (bits <= 8) {
                const uint32_t index = colourIndex(colourRow, x, bits);
                static const uint8_t black[4] = {0, 0, 0, 0};
                // The palette may be shorter than the depth allows, so an index beyond it gives
                // black instead of reading into the colour rows.
                bgra = index < paletteCount ? palette + 4 * index : black;
            } else {
                bgra = colourRow + static_cast<size_t>(x) * (static_cast<size_t>(bits) / 8);
                if (useAlpha)
                    alpha = bgra[3];
            }
            // The highest mask bit is the leftmost pixel: x = 10 tests bit 5 of byte 1.
            if (!useAlpha && (maskRow[x / 8] >> (7 - x % 8) & 1))
                alpha = 0;
            if (alpha == 0)
                continue;
            icon->argb[static_cast<size_t>(y * icon->width + x)] =
                alpha << 24 | static_cast<uint32_t>(bgra[2]) << 16 |
                static_cast<uint32_t>(bgra[1]) << 8 | bgra[0];
        }
    }
    return true;
}
