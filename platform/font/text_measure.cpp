/*
 * Measures the pen advance of UTF-8 text, using the default font for a handle that is not live.
 */
#include "font/text_measure.h"

#include "font/font_object.h"
#include "x11/x11_connection.h"

int textWidth(HFONT font, const std::string& text) {
    font = usableFont(font);
    if (!font || text.empty())
        return 0;
    XGlyphInfo extents;
    XftTextExtentsUtf8(x11Display(), font->face, reinterpret_cast<const FcChar8*>(text.data()),
                       static_cast<int>(text.size()), &extents);
    return extents.xOff;
}
