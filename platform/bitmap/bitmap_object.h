// The layer's bitmaps: always in the display's 32-bit format, whatever depth
// the file had, as Windows hands out a display-compatible bitmap. A bitmap
// keeps the BMP bytes it was made from (or, where those are more than its
// pixels, its pixels as a plain 32-bit BMP), and GetDIBits decodes them
// straight into the caller's rows, so no copy of the picture's pixels lives
// beside the caller's. LoadImageA makes them from BMP files, DeleteObject
// frees them through the header.
#pragma once

#include "gdi/gdi_object.h"

#include <windows.h>

#include <stddef.h>
#include <stdint.h>

struct HBITMAP__ {
    layer::GdiObjectHeader header; // first, so DeleteObject can free it
    uint8_t* bytes;                // a BMP file the decoder reads, from malloc
    size_t size;
    uint32_t width;
    uint32_t height;
};

// Takes ownership of a BMP file's bytes (from malloc). Null, and the bytes
// freed, when the decoder does not read them or there is no memory for the
// object.
HBITMAP createBitmapObject(uint8_t* bytes, size_t size);
