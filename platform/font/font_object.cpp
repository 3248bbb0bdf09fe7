#include "font/font_object.h"

#include "process/out_of_memory.h"
#include "x11/x11_connection.h"

#include <fontconfig/fontconfig.h>

#include <cmath>
#include <memory>
#include <new>
#include <unordered_set>

namespace layer {

namespace {

// Never destroyed: fonts not deleted stay the layer's until the process ends
// (and stay reachable for leak checkers after static destructors have run).
std::unordered_set<HFONT>& liveFonts() {
    // Allocated on first use and reached through a pointer, so no static destructor runs on the
    // set.
    static auto* fonts = new std::unordered_set<HFONT>;
    return *fonts;
}

// The generic family fontconfig falls back to when the face is unknown.
const char* genericFamily(DWORD pitchAndFamily) {
    // The high four bits carry the family and the low two the pitch. A fixed pitch matters only
    // when the family is neither roman nor modern.
    switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN:
        return "serif";
    case FF_MODERN:
        return "monospace";
    default:
        return (pitchAndFamily & 0x03) == FIXED_PITCH ? "monospace" : "sans-serif";
    }
}

XftFont* openFace(const char* face, DWORD pitchAndFamily, double pixelSize, int weight,
                  bool italic) {
    Display* x = x11Display();
    FcPattern* pattern = FcPatternCreate();
    // Without memory there is no pattern; fontconfig would take the null for one.
    if (!pattern)
        return nullptr;
    if (face && *face)
        FcPatternAddString(pattern, FC_FAMILY, reinterpret_cast<const FcChar8*>(face));
    FcPatternAddString(pattern, FC_FAMILY,
                       reinterpret_cast<const FcChar8*>(genericFamily(pitchAndFamily)));
    FcPatternAddDouble(pattern, FC_PIXEL_SIZE, pixelSize);
    // GDI weights are the OpenType ones (400 regular, 700 bold).
    FcPatternAddInteger(pattern, FC_WEIGHT, FcWeightFromOpenType(weight > 0 ? weight : FW_NORMAL));
    FcPatternAddInteger(pattern, FC_SLANT, italic ? FC_SLANT_ITALIC : FC_SLANT_ROMAN);
    FcPatternAddBool(pattern, FC_ANTIALIAS, FcTrue);
    FcResult result = FcResultNoMatch;
    FcPattern* match = XftFontMatch(x, x11Screen(), pattern, &result);
    FcPatternDestroy(pattern);
    if (!match)
        return nullptr;
    // The opened font owns the matched pattern.
    XftFont* font = XftFontOpenPattern(x, match);
    if (!font)
        FcPatternDestroy(match);
    return font;
}

// Runs through the header's destroy pointer. The handle leaves the live set before its memory is
// freed, so later checks reject it.
void destroyFont(void* object) {
    auto* font = static_cast<HFONT>(object);
    liveFonts().erase(font);
    XftFontClose(x11Display(), font->face);
    delete font;
}

// Needs the face to be set already. It may throw while copying the family name, which the caller
// has to handle.
void measure(HFONT font) {
    font->ascent = font->face->ascent;
    font->descent = font->face->descent;
    font->height = font->ascent + font->descent;
    static const char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz";
    XGlyphInfo extents;
    XftTextExtents8(x11Display(), font->face, reinterpret_cast<const FcChar8*>(letters), 52,
                    &extents);
    // Adding half the divisor rounds to nearest: a total advance of 338 gives 364 / 52 = 7, where
    // plain division would give 6.
    font->averageCharWidth = (extents.xOff + 26) / 52;
    FcChar8* family = nullptr;
    if (FcPatternGetString(font->face->pattern, FC_FAMILY, 0, &family) == FcResultMatch)
        font->family = reinterpret_cast<const char*>(family);
}

} // namespace

// The pointer is only looked up, not dereferenced, so a handle whose memory is gone can be tested
// too.
bool isLiveFont(HFONT font) {
    return font && liveFonts().count(font) != 0;
}

// A failed creation leaves the static null, so the next call tries again and callers must expect
// null.
HFONT defaultGuiFont() {
    static HFONT font = nullptr;
    if (!font)
        font = CreateFontA(-11, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                           "MS Sans Serif");
    return font;
}

HFONT usableFont(HFONT font) {
    return isLiveFont(font) ? font : defaultGuiFont();
}

extern "C" HFONT WINAPI CreateFontA(int height, int, int, int, int weight, DWORD italic,
                                    DWORD underline, DWORD strikeOut, DWORD, DWORD, DWORD, DWORD,
                                    DWORD pitchAndFamily, LPCSTR faceName) {
    // Negative: the character (em) height; positive: the cell height, ascent
    // plus descent, reached by scaling once measured; zero: a default size.
    const double requested = height == 0 ? 12.0 : std::abs(static_cast<double>(height));
    XftFont* face = openFace(faceName, pitchAndFamily, requested, weight, italic != 0);
    if (face && height > 0) {
        const int cell = face->ascent + face->descent;
        // With a height of 16 and a measured cell of 19, the face is reopened at 16 * 16 / 19,
        // about 13.5 pixels. If that open fails, the unscaled face is kept.
        if (cell > 0 && cell != height) {
            XftFont* scaled =
                openFace(faceName, pitchAndFamily, requested * height / cell, weight, italic != 0);
            if (scaled) {
                XftFontClose(x11Display(), face);
                face = scaled;
            }
        }
    }
    if (!face)
        return nullptr;
    // Until the handle is released to the caller, the smart pointer frees the structure if an
    // allocation throws, but not the face, which the handler closes itself.
    try {
        auto font = std::make_unique<HFONT__>();
        font->header.destroy = destroyFont;
        font->face = face;
        font->underline = underline != 0;
        font->strikeOut = strikeOut != 0;
        measure(font.get());
        // Inserted last, when the handle is complete; if the insertion throws, no dead entry is
        // left behind.
        liveFonts().insert(font.get());
        return font.release();
    } catch (const std::bad_alloc&) {
        reportOutOfMemory("CreateFontA");
        XftFontClose(x11Display(), face);
        return nullptr;
    }
}

// The result is the pen advance, not the inked width, so trailing spaces count. It is 0 for empty
// text or when even the default font is missing.
int textWidth(HFONT font, const std::string& text) {
    font = usableFont(font);
    if (!font || text.empty())
        return 0;
    XGlyphInfo extents;
    XftTextExtentsUtf8(x11Display(), font->face, reinterpret_cast<const FcChar8*>(text.data()),
                       static_cast<int>(text.size()), &extents);
    return extents.xOff;
}

} // namespace layer
