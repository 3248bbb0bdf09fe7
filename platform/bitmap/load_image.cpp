// LoadImageA for bitmap files: the only kind of image the program loads.
#include "bitmap/bitmap_object.h"
#include "bitmap/bmp_decoder.h"
#include "bitmap/file_bytes.h"

#include <windows.h>

#include <stdlib.h>

namespace {

HBITMAP loadBitmapFile(const char* path) {
    size_t size = 0;
    uint8_t* bytes = readFileBytes(path, maxBitmapFileBytes, &size);
    if (!bytes)
        return nullptr;
    DecodedBitmap image;
    const bool decoded = decodeBmp(bytes, size, &image);
    free(bytes);
    if (!decoded)
        return nullptr;
    return createBitmapObject(&image);
}

} // namespace

extern "C" HANDLE WINAPI LoadImageA(HINSTANCE, LPCSTR name, UINT type, int width, int height,
                                    UINT flags) {
    // Loading from the module's resources and stretching to a requested size
    // are not offered: the program loads files at their own size.
    if (!name || type != IMAGE_BITMAP || !(flags & LR_LOADFROMFILE) || width != 0 || height != 0)
        return nullptr;
    return loadBitmapFile(name);
}
