#include "resources/icon_image.h"

#include "resources/byte_reader.h"

namespace {

struct ImageHeader {
    DWORD headerSize = 0;
    LONG width = 0, height = 0;
    WORD planes = 0, bitCount = 0;
    DWORD compression = 0, coloursUsed = 0;
};

bool readHeader(ByteReader& r, ImageHeader* h) {
    DWORD width, height, skip;
    if (!readDword(r, &h->headerSize) || !readDword(r, &width) || !readDword(r, &height) ||
        !readWord(r, &h->planes) || !readWord(r, &h->bitCount) || !readDword(r, &h->compression) ||
        !readDword(r, &skip) || !readDword(r, &skip) || !readDword(r, &skip) ||
        !readDword(r, &h->coloursUsed))
        return false;
    h->width = static_cast<LONG>(width);
    h->height = static_cast<LONG>(height);
    return true;
}

bool supportedDepth(WORD bits) {
    return bits == 1 || bits == 4 || bits == 8 || bits == 24 || bits == 32;
}

uint32_t colourIndex(const uint8_t* row, int x, int bits) {
    const unsigned bitOffset = static_cast<unsigned>(x * bits);
    const unsigned byte = row[bitOffset / 8];
    const unsigned shift = 8 - bits - bitOffset % 8;
    return (byte >> shift) & ((1u << bits) - 1);
}

} // namespace

bool decodeIconImage(const uint8_t* data, size_t size, HICON__* icon) {
    ByteReader r = {data, size, 0};
    ImageHeader h;
    if (!data || !readHeader(r, &h) || h.headerSize < 40 || h.headerSize > size)
        return false;
    const int width = h.width, height = h.height / 2;
    if (width <= 0 || width > 256 || h.height <= 0 || h.height % 2 != 0 || height > 256 ||
        h.planes != 1 || !supportedDepth(h.bitCount) || h.compression != 0 /* BI_RGB */)
        return false;

    const int bits = h.bitCount;
    const uint32_t paletteMax = bits <= 8 ? 1u << bits : 0;
    const uint32_t paletteCount = h.coloursUsed ? h.coloursUsed : paletteMax;
    if (paletteCount > paletteMax)
        return false;
    const size_t colourStride = (static_cast<size_t>(width) * bits + 31) / 32 * 4;
    const size_t maskStride = (static_cast<size_t>(width) + 31) / 32 * 4;
    r.pos = h.headerSize;
    const uint8_t *palette, *colours, *mask;
    if (!readBytes(r, paletteCount * 4, &palette) ||
        !readBytes(r, colourStride * static_cast<size_t>(height), &colours) ||
        !readBytes(r, maskStride * static_cast<size_t>(height), &mask))
        return false;

    bool useAlpha = false;
    if (bits == 32)
        for (size_t i = 3; i < colourStride * static_cast<size_t>(height); i += 4)
            useAlpha = useAlpha || colours[i] != 0;

    icon->width = width;
    icon->height = height;
    icon->argb.assign(static_cast<size_t>(width) * static_cast<size_t>(height), 0);
    for (int y = 0; y < height; ++y) {
        const size_t stored = static_cast<size_t>(height - 1 - y); // rows are bottom-up
        const uint8_t* colourRow = colours + stored * colourStride;
        const uint8_t* maskRow = mask + stored * maskStride;
        for (int x = 0; x < width; ++x) {
            const uint8_t* bgra;
            uint32_t alpha = 0xFF;
            if (bits <= 8) {
                const uint32_t index = colourIndex(colourRow, x, bits);
                static const uint8_t black[4] = {0, 0, 0, 0};
                bgra = index < paletteCount ? palette + 4 * index : black;
            } else {
                bgra = colourRow + static_cast<size_t>(x) * (static_cast<size_t>(bits) / 8);
                if (useAlpha)
                    alpha = bgra[3];
            }
            if (!useAlpha && (maskRow[x / 8] >> (7 - x % 8) & 1))
                alpha = 0;
            if (alpha == 0)
                continue;
            icon->argb[static_cast<size_t>(y * width + x)] =
                alpha << 24 | static_cast<uint32_t>(bgra[2]) << 16 |
                static_cast<uint32_t>(bgra[1]) << 8 | bgra[0];
        }
    }
    return true;
}
