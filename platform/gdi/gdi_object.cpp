#include "gdi/gdi_object.h"

#include <windows.h>

// Stock brushes carry their colour; the layer paints backgrounds with them.
struct HBRUSH__ {
    layer::GdiObjectHeader header;
    unsigned long rgb;
};

namespace layer {

namespace {
HBRUSH__ stockBrushes[] = {
    {{nullptr}, 0xffffff}, // WHITE_BRUSH
    {{nullptr}, 0xc0c0c0}, // LTGRAY_BRUSH
    {{nullptr}, 0x808080}, // GRAY_BRUSH
    {{nullptr}, 0x404040}, // DKGRAY_BRUSH
    {{nullptr}, 0x000000}, // BLACK_BRUSH
};
} // namespace

unsigned long brushColour(HBRUSH brush) {
    return brush ? brush->rgb : 0;
}

extern "C" HGDIOBJ WINAPI GetStockObject(int object) {
    if (object < WHITE_BRUSH || object > BLACK_BRUSH)
        return nullptr;
    return &stockBrushes[object];
}

extern "C" BOOL WINAPI DeleteObject(HGDIOBJ object) {
    if (!object)
        return FALSE;
    auto* header = static_cast<GdiObjectHeader*>(object);
    if (header->destroy)
        header->destroy(object);
    return TRUE;
}

} // namespace layer
