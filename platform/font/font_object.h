// A font handed out by CreateFontA: an Xft face with the metrics GDI reports.
#pragma once

#include "gdi/gdi_object.h"

#include <windows.h>

#include <X11/Xft/Xft.h>

#include <string>

struct HFONT__ {
    layer::GdiObjectHeader header;
    XftFont* face = nullptr;
    int ascent = 0;
    int descent = 0;
    int height = 0;           // the cell: ascent + descent, as tmHeight
    int averageCharWidth = 0; // of "A".."Z" and "a".."z", rounded, as dialogs measure it
    bool underline = false;
    bool strikeOut = false;
    std::string family; // the family fontconfig chose
};

namespace layer {

// False for null, deleted and foreign handles.
bool isLiveFont(HFONT font);
// The font of controls that were given none, made on first use and never deleted.
HFONT defaultGuiFont();
// `font` when it is live, else the default one: what a control actually draws with.
HFONT usableFont(HFONT font);

// The advance width in pixels of `text` (UTF-8) drawn in `font`.
int textWidth(HFONT font, const std::string& text);

} // namespace layer
