#include "bitmap/bmp_decoder.h"

#include "bitmap/bmp_format.h"
#include "bitmap/bmp_pixels.h"

#include <stdlib.h>

void releaseDecodedBitmap(DecodedBitmap* bitmap) {
    if (!bitmap)
        return;
    free(bitmap->pixels);
    *bitmap = DecodedBitmap{};
}

bool decodeBmp(const uint8_t* data, size_t size, DecodedBitmap* out, uint64_t maxPixelBytes) {
    if (!out)
        return false;
    *out = DecodedBitmap{};
    BmpFormat format;
    if (!parseBmpFormat(data, size, maxPixelBytes, &format))
        return false;

    const size_t bytes = static_cast<size_t>(format.width) * format.height * 4;
    const bool rle = format.encoding == BmpEncoding::Rle8 || format.encoding == BmpEncoding::Rle4;
    // RLE leaves skipped pixels black, so it starts from zeroed memory; the
    // other encodings write every byte.
    uint8_t* pixels = static_cast<uint8_t*>(rle ? calloc(bytes, 1) : malloc(bytes));
    if (!pixels)
        return false;
    if (rle)
        decodeBmpRle(data, size, format, pixels);
    else
        decodeBmpRows(data, format, pixels);

    out->width = format.width;
    out->height = format.height;
    out->pixels = pixels;
    return true;
}
