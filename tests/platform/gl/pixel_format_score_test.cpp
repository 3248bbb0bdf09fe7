#include "gl/pixel_format_score.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

// Here depth is the depth of the X visual and zbits that of the depth buffer. Samples,
// accumulation bits and slowness are not set here; a case that needs one sets it on its own copy.
FramebufferConfigRecord config(unsigned long visual, int depth, int alpha, int zbits,
                               bool doubleBuffered = true) {
    FramebufferConfigRecord c;
    c.visualId = visual;
    c.visualDepth = depth;
    c.drawsToWindow = true;
    c.rgba = true;
    c.doubleBuffered = doubleBuffered;
    c.redBits = c.greenBits = c.blueBits = 8;
    c.alphaBits = alpha;
    c.depthBits = zbits;
    return c;
}

// The program's request: double-buffered RGBA, 32 colour bits, alpha, 32 depth bits.
PixelFormatRequest programRequest() {
    PixelFormatRequest r;
    r.colorBits = 32;
    r.alphaBits = 1;
    r.depthBits = 32;
    return r;
}

struct ChoiceCase {
    const char* name;
    std::vector<FramebufferConfigRecord> configs;
    int expected;
};

TEST(PixelFormatScore, ChoosesWhatTheRequestNeeds) {
    FramebufferConfigRecord noVisual = config(0, 24, 8, 24);
    FramebufferConfigRecord argbVisual = config(0x50, 32, 8, 24);
    FramebufferConfigRecord single = config(0x30, 24, 8, 24, false);
    FramebufferConfigRecord multisampled = config(0x31, 24, 8, 24);
    multisampled.samples = 4;
    FramebufferConfigRecord slow = config(0x32, 24, 8, 32);
    slow.slow = true;
    FramebufferConfigRecord pbufferOnly = config(0x33, 24, 8, 32);
    pbufferOnly.drawsToWindow = false;
    FramebufferConfigRecord withAccum = config(0x34, 24, 8, 24);
    withAccum.accumBits = 64;
    // Bit counts no buffer has, as a server may report them.
    const auto garbled = [](decltype(&FramebufferConfigRecord::depthBits) count, int bits) {
        FramebufferConfigRecord c = config(0x35, 24, 8, 32);
        c.*count = bits;
        return c;
    };

    const ChoiceCase cases[] = {
        {"alpha beats no alpha", {config(0x21, 24, 0, 24), config(0x22, 24, 8, 24)}, 1},
        {"deeper depth buffer when asked for 32",
         {config(0x21, 24, 8, 16), config(0x22, 24, 8, 32)},
         1},
        {"no X visual is skipped", {noVisual, config(0x22, 24, 8, 16)}, 1},
        {"a 32-bit ARGB visual would make the window see-through",
         {argbVisual, config(0x22, 24, 8, 16)},
         1},
        {"single-buffered cannot serve", {single}, -1},
        {"not drawable to windows cannot serve", {pbufferOnly}, -1},
        {"no multisampling when not asked", {multisampled, config(0x22, 24, 8, 24)}, 1},
        {"no accumulation buffer when not asked", {withAccum, config(0x22, 24, 8, 24)}, 1},
        {"a slow config loses to a fast one of less depth", {slow, config(0x22, 24, 8, 24)}, 1},
        {"missing alpha still serves when nothing else does", {config(0x21, 24, 0, 24)}, 0},
        {"nothing at all", {}, -1},
        {"a depth buffer of INT_MIN bits",
         {garbled(&FramebufferConfigRecord::depthBits, INT_MIN), config(0x22, 24, 8, 24)},
         1},
        {"a stencil buffer of INT_MIN bits",
         {garbled(&FramebufferConfigRecord::stencilBits, INT_MIN), config(0x22, 24, 8, 24)},
         1},
        {"INT_MIN red bits",
         {garbled(&FramebufferConfigRecord::redBits, INT_MIN), config(0x22, 24, 8, 24)},
         1},
        {"INT_MAX green bits", {garbled(&FramebufferConfigRecord::greenBits, INT_MAX)}, -1},
        {"a depth buffer of INT_MAX bits",
         {garbled(&FramebufferConfigRecord::depthBits, INT_MAX), config(0x22, 24, 8, 24)},
         1},
        {"256 alpha bits, more than a pixel format describes",
         {garbled(&FramebufferConfigRecord::alphaBits, 256)},
         -1},
    };
    for (const ChoiceCase& c : cases)
        EXPECT_EQ(choosePixelFormatIndex(programRequest(), c.configs, 24, 0x21), c.expected)
            << c.name;
}

// Both calls get the same list and differ only in the window's visual, so position in the list
// cannot explain both results.
TEST(PixelFormatScore, PrefersTheWindowsOwnVisualAmongEquals) {
    std::vector<FramebufferConfigRecord> configs = {config(0x40, 24, 8, 24),
                                                    config(0x21, 24, 8, 24)};
    EXPECT_EQ(choosePixelFormatIndex(programRequest(), configs, 24, 0x21), 1);
    EXPECT_EQ(choosePixelFormatIndex(programRequest(), configs, 24, 0x40), 0);
}

} // namespace
