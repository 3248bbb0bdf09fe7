#include "web/web_font.h"

#include <cstdio>
#include <set>

namespace layer {

namespace {

std::set<HFONT> liveFonts;

void destroyFont(void* object) {
    HFONT font = static_cast<HFONT>(object);
    liveFonts.erase(font);
    delete font;
}

const char* genericFamily(DWORD pitchAndFamily) {
    switch (pitchAndFamily & 0xF0) {
    case FF_ROMAN:
        return "serif";
    case FF_MODERN:
        return "monospace";
    default:
        return (pitchAndFamily & 0x0F) == FIXED_PITCH ? "monospace" : "sans-serif";
    }
}

} // namespace

bool isLivePageFont(HFONT font) {
    return font && liveFonts.count(font) != 0;
}

std::string cssFontFor(int height, int weight, bool italic, DWORD pitchAndFamily,
                       const char* faceName) {
    // GDI"s default height (0) is the system font"s, about 16 px a cell.
    int pixels = height < 0 ? -height : (height * 5 + 3) / 6;
    if (pixels == 0)
        pixels = 13;
    std::string family;
    for (const char* c = faceName ? faceName : ""; *c; ++c)
        if (*c != '"' && *c != '\\')
            family += *c;
    char size[64];
    std::snprintf(size, sizeof size, "%s%d %dpx ", italic ? "italic " : "",
                  weight > 0 ? weight : FW_NORMAL, pixels);
    std::string css = size;
    if (!family.empty())
        css += "\"" + family + "\", ";
    return css + genericFamily(pitchAndFamily);
}

extern "C" HFONT WINAPI CreateFontA(int height, int, int, int, int weight, DWORD italic, DWORD,
                                    DWORD, DWORD, DWORD, DWORD, DWORD, DWORD pitchAndFamily,
                                    LPCSTR faceName) {
    HFONT font = new HFONT__;
    font->header.destroy = destroyFont;
    font->cssFont = cssFontFor(height, weight, italic != 0, pitchAndFamily, faceName);
    liveFonts.insert(font);
    return font;
}

} // namespace layer
