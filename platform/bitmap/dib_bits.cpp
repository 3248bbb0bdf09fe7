// GetDIBits over the layer's 32-bit bitmaps: the header query, and copies of
// scan lines as 32-bit (BI_RGB or BI_BITFIELDS) or 24-bit (BI_RGB) DIBs.
#include "bitmap/bitmap_object.h"

#include <windows.h>

#include <stdint.h>
#include <string.h>

namespace {

// The display format's masks, as a 32-bit BI_BITFIELDS query reports them.
constexpr DWORD displayMasks[3] = {0x00ff0000, 0x0000ff00, 0x000000ff};
constexpr DWORD v4HeaderSize = 108;

// The caller's DIB, as its header describes it.
struct DibShape {
    uint64_t width = 0;
    uint64_t height = 0;
    bool topDown = false;
    unsigned bitsPerPixel = 0;
    bool bitfields = false;
    uint64_t stride = 0;
};

bool readDibShape(const BITMAPINFOHEADER& header, DibShape* shape) {
    const bool rgb = header.biCompression == BI_RGB;
    const bool bitfields = header.biCompression == BI_BITFIELDS;
    if (!((header.biBitCount == 32 && (rgb || bitfields)) || (header.biBitCount == 24 && rgb)))
        return false;
    // A height of -2^31 has no positive counterpart to count scan lines in.
    if (header.biWidth <= 0 || header.biHeight == 0 || header.biHeight == INT32_MIN)
        return false;
    shape->width = static_cast<uint64_t>(header.biWidth);
    shape->topDown = header.biHeight < 0;
    shape->height = shape->topDown ? static_cast<uint64_t>(-static_cast<int64_t>(header.biHeight))
                                   : static_cast<uint64_t>(header.biHeight);
    shape->bitsPerPixel = header.biBitCount;
    shape->bitfields = bitfields;
    shape->stride = (shape->width * shape->bitsPerPixel + 31) / 32 * 4;
    return true;
}

void writeDisplayMasks(BITMAPINFO* info) {
    // Behind a 40-byte header (the caller leaves room) or inside a V4/V5 one:
    // the same bytes either way.
    memcpy(reinterpret_cast<BYTE*>(info) + sizeof(BITMAPINFOHEADER), displayMasks,
           sizeof displayMasks);
}

void describeBitmap(const HBITMAP__& bitmap, BITMAPINFO* info) {
    BITMAPINFOHEADER& header = info->bmiHeader;
    header.biWidth = static_cast<LONG>(bitmap.image.width);
    header.biHeight = static_cast<LONG>(bitmap.image.height);
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_BITFIELDS;
    header.biSizeImage = bitmap.image.width * bitmap.image.height * 4;
    header.biXPelsPerMeter = 0;
    header.biYPelsPerMeter = 0;
    header.biClrUsed = 0;
    header.biClrImportant = 0;
    // Only a header large enough to hold the masks gets them here; a 40-byte
    // one may have nothing behind it.
    if (header.biSize >= v4HeaderSize)
        writeDisplayMasks(info);
}

void copyRow(const uint8_t* source, uint64_t sourceWidth, const DibShape& shape, uint8_t* out) {
    const uint64_t pixels = sourceWidth < shape.width ? sourceWidth : shape.width;
    uint64_t written = 0;
    if (shape.bitsPerPixel == 32) {
        written = pixels * 4;
        memcpy(out, source, written);
    } else {
        for (uint64_t x = 0; x < pixels; ++x) {
            out[x * 3] = source[x * 4];
            out[x * 3 + 1] = source[x * 4 + 1];
            out[x * 3 + 2] = source[x * 4 + 2];
        }
        written = pixels * 3;
    }
    memset(out + written, 0, shape.stride - written);
}

// Scan lines of the DIB are numbered from its first row in memory: the
// bottom one when bottom-up. The bitmap sits at the DIB's top-left corner;
// rows of the DIB below the bitmap come out black.
int copyScanLines(const HBITMAP__& bitmap, uint64_t startScan, uint64_t scanLines,
                  const DibShape& shape, uint8_t* bits) {
    if (startScan >= shape.height)
        return 0;
    const uint64_t count =
        scanLines < shape.height - startScan ? scanLines : shape.height - startScan;
    const DecodedBitmap& image = bitmap.image;
    for (uint64_t i = 0; i < count; ++i) {
        const uint64_t scan = startScan + i;
        const uint64_t fromTop = shape.topDown ? scan : shape.height - 1 - scan;
        uint8_t* out = bits + i * shape.stride;
        if (fromTop >= image.height) {
            memset(out, 0, shape.stride);
            continue;
        }
        const uint64_t sourceRow = image.height - 1 - fromTop;
        copyRow(image.pixels + sourceRow * decodedRowBytes(image), image.width, shape, out);
    }
    return static_cast<int>(count);
}

} // namespace

extern "C" int WINAPI GetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT scanLines, LPVOID bits,
                                BITMAPINFO* info, UINT usage) {
    // The bitmap is in the display format already, so the device context
    // adds nothing the layer needs.
    if (!bitmap || !info || usage != DIB_RGB_COLORS ||
        info->bmiHeader.biSize < sizeof(BITMAPINFOHEADER))
        return 0;
    if (!bits && info->bmiHeader.biBitCount == 0) {
        describeBitmap(*bitmap, info);
        return static_cast<int>(bitmap->image.height);
    }
    DibShape shape;
    if (!readDibShape(info->bmiHeader, &shape))
        return 0;
    int lines =
        static_cast<int>(shape.height < bitmap->image.height ? shape.height : bitmap->image.height);
    if (bits)
        lines = copyScanLines(*bitmap, startScan, scanLines, shape, static_cast<uint8_t*>(bits));
    if (lines == 0)
        return 0;
    const uint64_t sizeImage = shape.stride * shape.height;
    info->bmiHeader.biSizeImage = sizeImage > 0xffffffffu ? 0 : static_cast<DWORD>(sizeImage);
    if (shape.bitfields)
        writeDisplayMasks(info);
    return lines;
}
