// libFuzzer target: any bytes through the BMP decoder, and a decoded result
// through the GetDIBits copies the program makes; the same bytes, as the DIB
// of an icon image, through the icon decoder, which shares the header reader.
// Crashes, sanitizer reports and broken invariants (a trap) are findings.
#include "bitmap/bitmap_object.h"
#include "bitmap/bmp_decoder.h"
#include "resources/icon_image.h"

#include <windows.h>

#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

// Keeps a hostile RLE header (tiny file, huge picture) inside the fuzzer's
// memory budget; the cap itself is tested separately.
constexpr uint64_t fuzzPixelCap = uint64_t{4} << 20;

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

// The program's two queries, then a partial 24-bit one picked by the input.
void queryPixels(HBITMAP bitmap, const uint8_t* data, size_t size) {
    HeaderWithMasks info;
    memset(&info, 0, sizeof info);
    info.header.biSize = sizeof(BITMAPINFOHEADER);
    check(GetDIBits(nullptr, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info),
                    DIB_RGB_COLORS) != 0);
    const UINT height = static_cast<UINT>(info.header.biHeight);
    info.header.biBitCount = 32;
    auto* pixels = static_cast<uint8_t*>(malloc(info.header.biSizeImage));
    check(pixels != nullptr);
    check(GetDIBits(nullptr, bitmap, 0, height, pixels, reinterpret_cast<BITMAPINFO*>(&info),
                    DIB_RGB_COLORS) == static_cast<int>(height));
    check(info.masks[0] == 0x00ff0000 && info.masks[2] == 0x000000ff);
    free(pixels);

    const UINT start = size > 2 ? data[size - 1] % (height + 1) : 0;
    const UINT lines = size > 2 ? data[size - 2] : height;
    info.header.biBitCount = 24;
    info.header.biCompression = BI_RGB;
    const size_t stride = (static_cast<size_t>(info.header.biWidth) * 3 + 3) / 4 * 4;
    const size_t rows = lines < height - start ? lines : height - start;
    auto* rgb = static_cast<uint8_t*>(malloc(stride * (rows ? rows : 1)));
    check(rgb != nullptr);
    check(GetDIBits(nullptr, bitmap, start, lines, rgb, reinterpret_cast<BITMAPINFO*>(&info),
                    DIB_RGB_COLORS) == static_cast<int>(rows));
    free(rgb);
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
    if (!decodeBmp(data, size, &image, fuzzPixelCap)) {
        check(image.pixels == nullptr && image.width == 0 && image.height == 0);
        return 0;
    }
    checkImage(image);
    HBITMAP bitmap = createBitmapObject(&image);
    check(bitmap != nullptr);
    queryPixels(bitmap, data, size);
    bitmap->header.destroy(bitmap);
    return 0;
}
