#include "display_mode/crtc_layout.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cmath>
#include <cstdlib>

bool operator==(const CrtcSetting& a, const CrtcSetting& b) {
    return a.crtc == b.crtc && a.mode == b.mode && a.x == b.x && a.y == b.y &&
           a.rotation == b.rotation && a.outputs == b.outputs;
}

bool operator==(const ScreenSize& a, const ScreenSize& b) {
    return a.width == b.width && a.height == b.height && a.widthMm == b.widthMm &&
           a.heightMm == b.heightMm;
}

bool operator==(const CrtcLayout& a, const CrtcLayout& b) {
    return a.crtcs == b.crtcs && a.primary == b.primary && a.screen == b.screen;
}

std::string encodeCrtcLayout(const CrtcLayout& layout) {
    const ScreenSize& screen = layout.screen;
    std::string text = std::to_string(screen.width) + ' ' + std::to_string(screen.height) + ' ' +
                       std::to_string(screen.widthMm) + ' ' + std::to_string(screen.heightMm) +
                       ' ' + std::to_string(layout.primary);
    for (const CrtcSetting& crtc : layout.crtcs) {
        text += ' ' + std::to_string(crtc.crtc) + ' ' + std::to_string(crtc.mode) + ' ' +
                std::to_string(crtc.x) + ' ' + std::to_string(crtc.y) + ' ' +
                std::to_string(crtc.rotation) + ' ' + std::to_string(crtc.outputs.size());
        for (unsigned long output : crtc.outputs)
            text += ' ' + std::to_string(output);
    }
    return text;
}

namespace {

// X ids have 29 bits.
constexpr long long maxId = 0x1fffffff;

// Reads one decimal number followed by a space or the end; no sign unless `signedValue`.
bool readNumber(const char*& cursor, bool signedValue, long long* value) {
    if (!(*cursor >= '0' && *cursor <= '9') && !(signedValue && *cursor == '-'))
        return false;
    errno = 0;
    char* end = nullptr;
    *value = std::strtoll(cursor, &end, 10);
    if (errno != 0 || end == cursor || (*end != ' ' && *end != '\0'))
        return false;
    cursor = *end == ' ' ? end + 1 : end;
    return *end == '\0' || *cursor != '\0';
}

bool readInt(const char*& cursor, bool signedValue, int* value) {
    long long number = 0;
    if (!readNumber(cursor, signedValue, &number) || number < INT_MIN || number > INT_MAX)
        return false;
    *value = static_cast<int>(number);
    return true;
}

bool readId(const char*& cursor, unsigned long* value) {
    long long number = 0;
    if (!readNumber(cursor, false, &number) || number <= 0 || number > maxId)
        return false;
    *value = static_cast<unsigned long>(number);
    return true;
}

} // namespace

bool decodeCrtcLayout(const std::string& text, CrtcLayout* layout) {
    CrtcLayout decoded;
    ScreenSize& screen = decoded.screen;
    const char* cursor = text.c_str();
    long long primary = 0;
    if (!readInt(cursor, false, &screen.width) || !readInt(cursor, false, &screen.height) ||
        !readInt(cursor, false, &screen.widthMm) || !readInt(cursor, false, &screen.heightMm) ||
        !readNumber(cursor, false, &primary) || primary < 0 || primary > maxId)
        return false;
    if (screen.width <= 0 || screen.height <= 0)
        return false;
    decoded.primary = static_cast<unsigned long>(primary);
    while (*cursor != '\0') {
        CrtcSetting crtc;
        int rotation = 0, outputs = 0;
        if (!readId(cursor, &crtc.crtc) || !readId(cursor, &crtc.mode) ||
            !readInt(cursor, true, &crtc.x) || !readInt(cursor, true, &crtc.y) ||
            !readInt(cursor, false, &rotation) || !readInt(cursor, false, &outputs))
            return false;
        // A CRTC drives a handful of outputs at most; the bound keeps a garbled
        // count from running on.
        if (rotation <= 0 || rotation > 0xffff || outputs <= 0 || outputs > 64)
            return false;
        crtc.rotation = static_cast<unsigned int>(rotation);
        for (int i = 0; i < outputs; ++i) {
            unsigned long output = 0;
            if (!readId(cursor, &output))
                return false;
            crtc.outputs.push_back(output);
        }
        decoded.crtcs.push_back(crtc);
    }
    if (decoded.crtcs.empty())
        return false;
    *layout = decoded;
    return true;
}

ScreenSize scaledScreenSize(const ScreenSize& reference, int width, int height) {
    auto scale = [](int millimetres, int pixels, int newPixels) {
        if (pixels <= 0 || millimetres <= 0)
            return 1;
        // A small reference scaled to a large size passes INT_MAX millimetres:
        // rounded in long (at most INT_MAX squared), then held to an int's range.
        const long rounded = std::lround(static_cast<double>(millimetres) * newPixels / pixels);
        return static_cast<int>(std::clamp<long>(rounded, 1, INT_MAX));
    };
    return {width, height, scale(reference.widthMm, reference.width, width),
            scale(reference.heightMm, reference.height, height)};
}
