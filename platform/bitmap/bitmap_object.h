// The layer's bitmaps: always in the display's 32-bit format, whatever depth
// the file had, as Windows hands out a display-compatible bitmap. LoadImageA
// makes them from BMP files, GetDIBits copies their pixels out, DeleteObject
// frees them through the header.
#pragma once

#include "bitmap/bmp_decoder.h"
#include "window/gdi_object.h"

#include <windows.h>

struct HBITMAP__ {
    layer::GdiObjectHeader header; // first, so DeleteObject can free it
    DecodedBitmap image;
};

// Takes ownership of the image's pixels; null (and the pixels freed) when
// there is no memory for the object.
HBITMAP createBitmapObject(DecodedBitmap* image);
