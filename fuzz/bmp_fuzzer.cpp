// libFuzzer target: any bytes through the BMP decoder, and as a bitmap (as
// LoadImageA makes one from a file) through the GetDIBits queries the program
// makes; the same bytes, as the DIB of an icon image, through the icon
// decoder, which shares the header reader. Pictures of any declared size are
// decoded: those too large to hold whole (a tiny RLE file declaring 16384 x
// 16384) band by band, a few rows at a time, as GetDIBits decodes straight
// into the rows asked for. Crashes, sanitizer reports and broken invariants
// (a trap) are findings.
#include "bitmap/bitmap_object.h"
#include "bitmap/bmp_decoder.h"
#include "resources/icon_image.h"

#include <windows.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

#include <vector>

namespace {

// Pictures up to this are also decoded whole, by decodeBmp and by the
// program's query.
constexpr uint64_t fuzzPixelCap = uint64_t{4} << 20;
// Every picture, whatever size its header declares, in bands of whole rows of
// at most this many 32-bit pixel bytes (one row where a row is more), so one
// run stays far inside -rss_limit_mb and quick.
constexpr uint64_t bandBytes = uint64_t{256} << 10;

void check(bool condition) {
    if (!condition)
        __builtin_trap();
}

void checkImage(const DecodedBitmap& image) {
    check(image.pixels != nullptr);
    check(image.width >= 1 && image.width <= bmpMaxSide);
    check(image.height >= 1 && image.height <= bmpMaxSide);
    const size_t count = static_cast<size_t>(image.width) * image.height;
    check(count * 4 <= fuzzPixelCap);
    // Reading every pixel also lets the sanitizers see the whole buffer.
    uint8_t fourth = 0;
    for (size_t i = 0; i < count; ++i)
        fourth |= image.pixels[i * 4 + 3];
    check(fourth == 0);
}

struct HeaderWithMasks {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

std::vector<uint8_t> query(HBITMAP bitmap, int32_t width, int32_t height, WORD bits, UINT start,
                           UINT lines, size_t rows) {
    BITMAPINFOHEADER header = {sizeof header, width, height, 1, bits, BI_RGB, 0, 0, 0, 0, 0};
    const size_t stride = (static_cast<size_t>(width) * (bits / 8) + 3) / 4 * 4;
    std::vector<uint8_t> pixels(stride * (rows ? rows : 1));
    check(GetDIBits(nullptr, bitmap, start, lines, pixels.data(),
                    reinterpret_cast<BITMAPINFO*>(&header),
                    DIB_RGB_COLORS) == static_cast<int>(rows));
    return pixels;
}

// The program's two queries, for a picture small enough to hold whole: the
// pixels are decodeBmp's.
void queryWhole(HBITMAP bitmap, const DecodedBitmap& image) {
    HeaderWithMasks info;
    memset(&info, 0, sizeof info);
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    check(GetDIBits(nullptr, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info),
                    DIB_RGB_COLORS) == static_cast<int>(image.height));
    const UINT height = static_cast<UINT>(info.header.biHeight);
    check(info.header.biWidth == static_cast<LONG>(image.width) && height == image.height);
    info.header.biBitCount = 32;
    auto* pixels = static_cast<uint8_t*>(malloc(info.header.biSizeImage));
    check(pixels != nullptr);
    check(GetDIBits(nullptr, bitmap, 0, height, pixels, reinterpret_cast<BITMAPINFO*>(&info),
                    DIB_RGB_COLORS) == static_cast<int>(height));
    check(info.masks[0] == 0x00ff0000 && info.masks[2] == 0x000000ff);
    check(memcmp(pixels, image.pixels, info.header.biSizeImage) == 0);
    free(pixels);
}

// Bands of whole rows at the bottom, at the top and at a row the input picks,
// 32-bit and, the same rows, 24-bit: the colours agree and the fourth bytes
// are 0. For a picture held whole the bands are its rows.
void queryBands(HBITMAP bitmap, const DecodedBitmap* image, const uint8_t* data, size_t size) {
    HeaderWithMasks info;
    memset(&info, 0, sizeof info);
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    const int lines = GetDIBits(nullptr, bitmap, 0, 0, nullptr,
                                reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS);
    const int32_t width = info.header.biWidth;
    check(lines == info.header.biHeight && lines >= 1 && width >= 1);
    const UINT height = static_cast<UINT>(lines);
    const size_t rowBytes = static_cast<size_t>(width) * 4;
    const UINT band = static_cast<UINT>(bandBytes / rowBytes ? bandBytes / rowBytes : 1);
    const UINT rows = band < height ? band : height;
    const UINT picked = size > 2 ? (data[size - 1] | data[size - 2] << 8) % height : 0;
    const UINT starts[] = {0, height - rows, picked};
    for (UINT start : starts) {
        const size_t got = rows < height - start ? rows : height - start;
        const auto dibHeight = static_cast<int32_t>(height);
        const std::vector<uint8_t> wide = query(bitmap, width, dibHeight, 32, start, rows, got);
        const std::vector<uint8_t> narrow = query(bitmap, width, dibHeight, 24, start, rows, got);
        const size_t stride = (static_cast<size_t>(width) * 3 + 3) / 4 * 4;
        for (size_t row = 0; row < got; ++row)
            for (size_t x = 0; x < static_cast<size_t>(width); ++x) {
                const uint8_t* pixel = wide.data() + row * rowBytes + x * 4;
                check(pixel[3] == 0 && memcmp(pixel, narrow.data() + row * stride + x * 3, 3) == 0);
            }
        if (image)
            check(memcmp(wide.data(), image->pixels + start * rowBytes, got * rowBytes) == 0);
    }
}

void decodeAsIcon(const uint8_t* data, size_t size) {
    IconImage icon;
    if (!decodeIconImage(data, size, &icon))
        return;
    check(icon.width >= 1 && icon.width <= 256 && icon.height >= 1 && icon.height <= 256);
    check(icon.argb.size() == static_cast<size_t>(icon.width) * static_cast<size_t>(icon.height));
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    decodeAsIcon(data, size);
    // A BMP file's DIB starts behind its 14-byte file header.
    if (size > 14)
        decodeAsIcon(data + 14, size - 14);
    DecodedBitmap image;
    const bool whole = decodeBmp(data, size, &image, fuzzPixelCap);
    if (whole)
        checkImage(image);
    else
        check(image.pixels == nullptr && image.width == 0 && image.height == 0);
    // The bitmap LoadImageA would make of these bytes, read from a file.
    auto* bytes = static_cast<uint8_t*>(malloc(size ? size : 1));
    check(bytes != nullptr);
    memcpy(bytes, data, size);
    HBITMAP bitmap = createBitmapObject(bytes, size);
    BmpPicture picture;
    check((bitmap != nullptr) == readBmpPicture(data, size, &picture));
    if (whole)
        check(bitmap != nullptr);
    if (bitmap) {
        if (whole)
            queryWhole(bitmap, image);
        queryBands(bitmap, whole ? &image : nullptr, data, size);
        bitmap->header.destroy(bitmap);
    }
    releaseDecodedBitmap(&image);
    return 0;
}
