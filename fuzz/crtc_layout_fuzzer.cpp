// libFuzzer target: any text as the display-mode guard's layout
// argument, and any sizes through the screen size a mode change keeps. What
// decodes must be what the header describes and must encode to a line that
// decodes to the same; a scaled size must have at least 1 mm, keep the
// reference's millimetres at the reference's pixels, and grow with the pixels.
#include "display_mode/crtc_layout.h"
#include "fuzz_check.h"

#include <fuzzer/FuzzedDataProvider.h>

#include <stdint.h>
#include <string.h>

#include <climits>
#include <string>
#include <vector>

namespace {

constexpr unsigned long maxId = 0x1fffffff;

CrtcLayout sentinel() {
    CrtcLayout layout;
    layout.crtcs = {{7, 8, -3, 4, 2, {9}}};
    layout.primary = 9;
    layout.screen = {640, 480, 169, 127};
    return layout;
}

bool isId(unsigned long value) {
    return value >= 1 && value <= maxId;
}

// A number as the encoder writes it: no leading zeros, no minus before 0.
std::string canonicalNumber(std::string token) {
    const bool negative = !token.empty() && token[0] == '-';
    const size_t digits = token.find_first_not_of('0', negative ? 1 : 0);
    if (digits == std::string::npos)
        return "0";
    return (negative ? "-" : "") + token.substr(digits);
}

std::vector<std::string> numbersOf(const std::string& text) {
    std::vector<std::string> tokens(1);
    for (char c : text) {
        if (c == ' ')
            tokens.emplace_back();
        else
            tokens.back() += c;
    }
    for (std::string& token : tokens)
        token = canonicalNumber(token);
    return tokens;
}

void checkDecoded(const std::string& text, const CrtcLayout& decoded) {
    fuzzCheck(decoded.screen.width > 0 && decoded.screen.height > 0, "a positive screen size");
    fuzzCheck(decoded.primary <= maxId, "the primary output is 0 or an X id");
    fuzzCheck(!decoded.crtcs.empty(), "at least one CRTC");
    for (const CrtcSetting& crtc : decoded.crtcs) {
        fuzzCheck(isId(crtc.crtc) && isId(crtc.mode), "CRTC and mode are X ids");
        fuzzCheck(!crtc.outputs.empty() && crtc.outputs.size() <= 64,
                  "each CRTC drives 1 to 64 outputs");
        for (unsigned long output : crtc.outputs)
            fuzzCheck(isId(output), "outputs are X ids");
        fuzzCheck(crtc.rotation >= 1 && crtc.rotation <= 0xffff, "a rotation of 16 bits");
    }
    const std::string line = encodeCrtcLayout(decoded);
    CrtcLayout again;
    fuzzCheck(decodeCrtcLayout(line, &again), "an encoded layout decodes");
    fuzzCheck(again == decoded, "an encoded layout decodes to the same");
    fuzzCheck(encodeCrtcLayout(again) == line, "encoding is canonical");
    // Exactly such a line: its numbers are those encoded, leading zeros aside.
    fuzzCheck(numbersOf(text) == numbersOf(line), "nothing but the line's numbers decodes");
}

// The millimetres one side gets at `newPixels`, through scaledScreenSize.
int scaledWidthMm(const ScreenSize& reference, int newPixels) {
    const ScreenSize scaled = scaledScreenSize(reference, newPixels, reference.height);
    fuzzCheck(scaled.width == newPixels && scaled.height == reference.height,
              "the scaled size has the pixels asked for");
    fuzzCheck(scaled.heightMm >= 1 && scaled.widthMm >= 1, "at least 1 mm");
    return scaled.widthMm;
}

void checkScaling(const ScreenSize& reference, int width, int height) {
    const ScreenSize scaled = scaledScreenSize(reference, width, height);
    fuzzCheck(scaled.width == width && scaled.height == height,
              "the scaled size has the pixels asked for");
    fuzzCheck(scaled.widthMm >= 1 && scaled.heightMm >= 1, "at least 1 mm");
    if (reference.width > 0 && reference.widthMm > 0 && width == reference.width)
        fuzzCheck(scaled.widthMm == reference.widthMm, "no drift at the reference's width");
    if (reference.height > 0 && reference.heightMm > 0 && height == reference.height)
        fuzzCheck(scaled.heightMm == reference.heightMm, "no drift at the reference's height");
    // More pixels at the same density never take fewer millimetres.
    const int wider = width < INT_MAX - 1000 ? width + 1000 : INT_MAX;
    fuzzCheck(scaledWidthMm(reference, wider) >= scaledWidthMm(reference, width),
              "millimetres grow with the pixels");
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    // The text up to a NUL, so that a seed is the argument as the guard gets it;
    // the sizes and a free reference size behind it.
    const uint8_t* end = static_cast<const uint8_t*>(memchr(data, 0, size));
    const size_t textSize = end ? static_cast<size_t>(end - data) : size;
    const std::string text(reinterpret_cast<const char*>(data), textSize);
    FuzzedDataProvider input(data + textSize, size - textSize);
    const int width = input.ConsumeIntegral<int>();
    const int height = input.ConsumeIntegral<int>();
    ScreenSize reference;
    reference.width = input.ConsumeIntegral<int>();
    reference.height = input.ConsumeIntegral<int>();
    reference.widthMm = input.ConsumeIntegral<int>();
    reference.heightMm = input.ConsumeIntegral<int>();
    checkScaling(reference, width, height);

    CrtcLayout decoded = sentinel();
    if (!decodeCrtcLayout(text, &decoded)) {
        fuzzCheck(decoded == sentinel(), "a garbled text leaves the layout alone");
        return 0;
    }
    checkDecoded(text, decoded);
    // The guard scales the saved size to a screen of up to 65535 pixels a side;
    // the header allows any int.
    checkScaling(decoded.screen, width, height);
    checkScaling(decoded.screen, 65535, 65535);
    checkScaling(decoded.screen, INT_MAX, INT_MAX);
    checkScaling(decoded.screen, decoded.screen.width, decoded.screen.height);
    return 0;
}
