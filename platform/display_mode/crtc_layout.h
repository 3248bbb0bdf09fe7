// What a display mode change alters and a restore puts back: every lit CRTC, the
// primary output and the screen size. Plain data (X ids as numbers), so the guard
// can get it as text.
#pragma once

#include <string>
#include <vector>

struct CrtcSetting {
    unsigned long crtc = 0;
    unsigned long mode = 0;
    int x = 0;
    int y = 0;
    unsigned int rotation = 1; // RR_Rotate_0
    std::vector<unsigned long> outputs;
};

struct ScreenSize {
    int width = 0;
    int height = 0;
    int widthMm = 0;
    int heightMm = 0;
};

struct CrtcLayout {
    std::vector<CrtcSetting> crtcs; // those that drive an output
    unsigned long primary = 0;      // the primary output; 0 where none is marked
    ScreenSize screen;
};

bool operator==(const CrtcSetting& a, const CrtcSetting& b);
inline bool operator!=(const CrtcSetting& a, const CrtcSetting& b) {
    return !(a == b);
}
bool operator==(const ScreenSize& a, const ScreenSize& b);
inline bool operator!=(const ScreenSize& a, const ScreenSize& b) {
    return !(a == b);
}
bool operator==(const CrtcLayout& a, const CrtcLayout& b);

// One line of numbers: width height widthMm heightMm primary, then for each CRTC:
// crtc mode x y rotation outputCount output...
std::string encodeCrtcLayout(const CrtcLayout& layout);
// False for anything that is not exactly such a line, with at least one CRTC, each
// with at least one output, and a positive screen size; the guard must not act on
// a garbled layout.
bool decodeCrtcLayout(const std::string& text, CrtcLayout* layout);

// The physical size that keeps the density of `reference` at `width` x `height`
// pixels; at least 1 mm, which the server insists on, and at most INT_MAX.
ScreenSize scaledScreenSize(const ScreenSize& reference, int width, int height);
