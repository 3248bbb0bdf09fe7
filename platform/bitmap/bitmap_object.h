// The layer's bitmaps: always in the display's 32-bit format, whatever depth
// the file had, as Windows hands out a display-compatible bitmap.
#pragma once

#include "bitmap/decoded_bitmap.h"
#include "window/gdi_object.h"

#include <windows.h>

struct HBITMAP__ {
    GdiObjectHeader header; // first, so DeleteObject can free it
    DecodedBitmap image;
};

// Takes ownership of the image's pixels; null (and the pixels freed) when
// there is no memory for the object.
HBITMAP createBitmapObject(DecodedBitmap* image);
