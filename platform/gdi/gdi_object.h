// Every GDI object the layer hands out (bitmaps, fonts, brushes) starts with
// this header, so DeleteObject can release any of them without knowing its kind.
#pragma once

struct HBRUSH__;

namespace layer {

struct GdiObjectHeader {
    // Frees the object; null for stock objects, which are never freed.
    void (*destroy)(void* object);
};

// The colour (0xRRGGBB) a stock brush paints with; black for none.
unsigned long brushColour(HBRUSH__* brush);

} // namespace layer
