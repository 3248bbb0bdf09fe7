// Fonts handed out by CreateFontA: what the browser needs to draw a control's
// text in it (a CSS font), since the browser lays the text out itself.
#pragma once

#include "gdi/gdi_object.h"

#include <windows.h>

#include <string>

struct HFONT__ {
    layer::GdiObjectHeader header;
    std::string cssFont; // e.g. "400 10px "MS Sans Serif", sans-serif"
};

namespace layer {

// False for null, deleted and foreign handles.
bool isLivePageFont(HFONT font);

// The CSS font for CreateFontA's arguments: a negative height is the
// character height in pixels, a positive one the cell's (about 1.2 of it);
// the family as asked, then the generic family its pitch and family name.
std::string cssFontFor(int height, int weight, bool italic, DWORD pitchAndFamily,
                       const char* faceName);

} // namespace layer
