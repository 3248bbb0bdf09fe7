#include "bitmap/bitmap_object.h"

#include "bitmap/bmp_decoder.h"
#include "dib/dib_header.h"

#include <errno.h>
#include <fcntl.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

// Files larger than this are refused: no loadable bitmap needs more.
constexpr uint64_t maxBitmapFileBytes = uint64_t{1} << 31;

void destroyBitmapObject(void* object) {
    auto* bitmap = static_cast<HBITMAP__*>(object);
    free(bitmap->bytes);
    free(bitmap);
}

constexpr size_t plainHeaderBytes = 14 + 40;

uint64_t plainBmpBytes(const BmpPicture& picture) {
    return plainHeaderBytes + uint64_t{picture.width} * picture.height * 4;
}

void putU32(uint8_t* at, uint32_t value) {
    for (int i = 0; i < 4; ++i)
        at[i] = static_cast<uint8_t>(value >> (8 * i));
}

// The picture as a bottom-up 32-bit BI_RGB file, or null when there is no
// memory for it.
uint8_t* plainBmp(const uint8_t* bytes, size_t size, const BmpPicture& picture) {
    const size_t total = static_cast<size_t>(plainBmpBytes(picture));
    auto* plain = static_cast<uint8_t*>(malloc(total));
    if (!plain)
        return nullptr;
    memset(plain, 0, plainHeaderBytes);
    plain[0] = 'B';
    plain[1] = 'M';
    putU32(plain + 2, static_cast<uint32_t>(total));
    putU32(plain + 10, plainHeaderBytes);
    putU32(plain + 14, 40);
    putU32(plain + 18, picture.width);
    putU32(plain + 22, picture.height);
    plain[26] = 1;  // planes
    plain[28] = 32; // bits per pixel; compression 0 is BI_RGB
    putU32(plain + 34, static_cast<uint32_t>(total - plainHeaderBytes));
    BmpTarget target;
    target.bits = plain + plainHeaderBytes;
    target.width = picture.width;
    target.height = picture.height;
    target.stride = uint64_t{picture.width} * 4;
    target.scanCount = picture.height;
    decodeBmpInto(bytes, size, target);
    return plain;
}

// Returns a malloc'd copy of a regular file's bytes and its size in *size, or
// null when the file cannot be opened or read, is not a regular file, or is
// larger than maxBytes. An empty file gives null as well. Never waits on a
// FIFO or device: those are refused at once.
uint8_t* readFileBytes(const char* path, uint64_t maxBytes, size_t* size) {
    *size = 0;
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<uint64_t>(info.st_size) > maxBytes) {
        close(fd);
        return nullptr;
    }
    // A regular file from here on: read it the ordinary, blocking way.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    const size_t expected = static_cast<size_t>(info.st_size);
    auto* bytes = static_cast<uint8_t*>(malloc(expected));
    if (!bytes) {
        close(fd);
        return nullptr;
    }
    // A file that shrinks while being read yields what was there.
    size_t got = 0;
    while (got < expected) {
        const ssize_t n = read(fd, bytes + got, expected - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got == 0) {
        free(bytes);
        return nullptr;
    }
    *size = got;
    return bytes;
}

HBITMAP loadBitmapFile(const char* path) {
    size_t size = 0;
    uint8_t* bytes = readFileBytes(path, maxBitmapFileBytes, &size);
    if (!bytes)
        return nullptr;
    return createBitmapObject(bytes, size);
}

// GetDIBits: the header query, and copies of scan lines as 32-bit (BI_RGB or
// BI_BITFIELDS) or 24-bit (BI_RGB) DIBs.

// The display format's masks, as a 32-bit BI_BITFIELDS query reports them.
constexpr DWORD displayMasks[3] = {0x00ff0000, 0x0000ff00, 0x000000ff};

// The caller's DIB, as its header describes it.
struct DibShape {
    uint64_t width = 0;
    uint64_t height = 0;
    bool topDown = false;
    unsigned bitsPerPixel = 0;
    bool bitfields = false;
    uint64_t stride = 0;
};

// The caller's header, read as every DIB header is: false for a size that is
// not a layout Windows reads, and for the core one, whose 16-bit fields the
// header query could not fill in.
bool readCallerHeader(const BITMAPINFO& info, dib::DibHeader* header) {
    return dib::readDibHeader(reinterpret_cast<const uint8_t*>(&info), info.bmiHeader.biSize,
                              header) &&
           !header->core;
}

bool readDibShape(const dib::DibHeader& header, DibShape* shape) {
    const bool rgb = header.encoding == dib::Encoding::rgb;
    const bool bitfields = header.encoding == dib::Encoding::bitfields;
    if (!((header.bitCount == 32 && (rgb || bitfields)) || (header.bitCount == 24 && rgb)))
        return false;
    // A height of -2^31 has no positive counterpart to count scan lines in.
    if (header.width <= 0 || header.height == 0 || header.height == INT32_MIN)
        return false;
    shape->width = static_cast<uint64_t>(header.width);
    shape->topDown = header.height < 0;
    shape->height = static_cast<uint64_t>(shape->topDown ? -header.height : header.height);
    shape->bitsPerPixel = header.bitCount;
    shape->bitfields = bitfields;
    shape->stride = dib::stride(shape->width, shape->bitsPerPixel);
    return true;
}

void writeDisplayMasks(BITMAPINFO* info) {
    // Behind a 40-byte header (the caller leaves room) or inside a larger one:
    // the same bytes either way.
    memcpy(reinterpret_cast<BYTE*>(info) + sizeof(BITMAPINFOHEADER), displayMasks,
           sizeof displayMasks);
}

void describeBitmap(const HBITMAP__& bitmap, const dib::DibLayout& layout, BITMAPINFO* info) {
    BITMAPINFOHEADER& header = info->bmiHeader;
    header.biWidth = static_cast<LONG>(bitmap.width);
    header.biHeight = static_cast<LONG>(bitmap.height);
    header.biPlanes = 1;
    header.biBitCount = 32;
    header.biCompression = BI_BITFIELDS;
    header.biSizeImage = bitmap.width * bitmap.height * 4;
    header.biXPelsPerMeter = 0;
    header.biYPelsPerMeter = 0;
    header.biClrUsed = 0;
    header.biClrImportant = 0;
    // Only a layout that holds the masks gets them here; a 40-byte header may
    // have nothing behind it.
    if (layout.masks == dib::MaskPlace::insideHeader)
        writeDisplayMasks(info);
}

// Scan lines of the DIB are numbered from its first row in memory: the
// bottom one when bottom-up. The bitmap sits at the DIB's top-left corner;
// rows of the DIB below the bitmap come out black.
int copyScanLines(const HBITMAP__& bitmap, uint64_t startScan, uint64_t scanLines,
                  const DibShape& shape, uint8_t* bits) {
    if (startScan >= shape.height)
        return 0;
    BmpTarget target;
    target.bits = bits;
    target.width = shape.width;
    target.height = shape.height;
    target.topDown = shape.topDown;
    target.bitsPerPixel = shape.bitsPerPixel;
    target.stride = shape.stride;
    target.firstScan = startScan;
    target.scanCount = scanLines < shape.height - startScan ? scanLines : shape.height - startScan;
    if (!decodeBmpInto(bitmap.bytes, bitmap.size, target))
        return 0;
    return static_cast<int>(target.scanCount);
}

} // namespace

HBITMAP createBitmapObject(uint8_t* bytes, size_t size) {
    BmpPicture picture;
    if (!readBmpPicture(bytes, size, &picture)) {
        free(bytes);
        return nullptr;
    }
    if (picture.encodedBytes <= plainBmpBytes(picture)) {
        // Bytes past the last row are never read: they go at once.
        if (picture.encodedBytes < size) {
            if (void* shrunk = realloc(bytes, picture.encodedBytes))
                bytes = static_cast<uint8_t*>(shrunk);
            size = picture.encodedBytes;
        }
    } else if (uint8_t* plain = plainBmp(bytes, size, picture)) {
        // More file than pixels (a long RLE stream, a gap before the rows):
        // the pixels are the smaller thing to keep. Without memory for them
        // the file serves as well.
        free(bytes);
        bytes = plain;
        size = static_cast<size_t>(plainBmpBytes(picture));
    }
    auto* bitmap = static_cast<HBITMAP__*>(malloc(sizeof(HBITMAP__)));
    if (!bitmap) {
        free(bytes);
        return nullptr;
    }
    bitmap->header.destroy = destroyBitmapObject;
    bitmap->bytes = bytes;
    bitmap->size = size;
    bitmap->width = picture.width;
    bitmap->height = picture.height;
    return bitmap;
}

extern "C" HANDLE WINAPI LoadImageA(HINSTANCE, LPCSTR name, UINT type, int width, int height,
                                    UINT flags) {
    // Loading from the module's resources and stretching to a requested size
    // are not offered: the program loads files at their own size.
    if (!name || type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE) || width != 0 || height != 0)
        return nullptr;
    return loadBitmapFile(name);
}

extern "C" int WINAPI GetDIBits(HDC, HBITMAP bitmap, UINT startScan, UINT scanLines, LPVOID bits,
                                BITMAPINFO* info, UINT usage) {
    // The bitmap is in the display format already, so the device context
    // adds nothing the layer needs.
    dib::DibHeader header;
    if (!bitmap || !info || usage != DIB_RGB_COLORS || !readCallerHeader(*info, &header))
        return 0;
    if (!bits && header.bitCount == 0) {
        describeBitmap(*bitmap, *header.layout, info);
        return static_cast<int>(bitmap->height);
    }
    DibShape shape;
    if (!readDibShape(header, &shape))
        return 0;
    int lines = static_cast<int>(shape.height < bitmap->height ? shape.height : bitmap->height);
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
