#include "display_mode/crtc_layout.h"

#include <gtest/gtest.h>

#include <climits>

namespace {

CrtcLayout sample() {
    CrtcLayout layout;
    layout.crtcs = {{0x3f, 0x5e, -1024, 16, 2, {0x4e, 0x51}}, {0x40, 0x5f, 0, 0, 1, {0x52}}};
    layout.primary = 0x52;
    layout.screen = {2048, 768, 541, 203};
    return layout;
}

TEST(CrtcLayoutText, RoundTrips) {
    CrtcLayout noPrimary = sample();
    noPrimary.primary = 0;
    for (const CrtcLayout& original : {sample(), noPrimary}) {
        CrtcLayout decoded;
        const bool read = decodeCrtcLayout(encodeCrtcLayout(original), &decoded);
        EXPECT_TRUE(read) << encodeCrtcLayout(original);
        if (!read)
            continue;
        EXPECT_TRUE(decoded == original) << encodeCrtcLayout(decoded);
    }
}

class GarbledCrtcLayout : public testing::TestWithParam<const char*> {};

TEST_P(GarbledCrtcLayout, IsRejectedAndLeavesTheOutputAlone) {
    CrtcLayout untouched = sample();
    EXPECT_FALSE(decodeCrtcLayout(GetParam(), &untouched));
    EXPECT_TRUE(untouched == sample());
}

// The well-formed line is "1024 768 270 203 0 63 94 0 0 1 1 78"; each case breaks it.
INSTANTIATE_TEST_SUITE_P(
    Texts, GarbledCrtcLayout,
    testing::Values("", "1024 768 270 203 0", "1024 768 270 203 0 ",
                    "1024 768 270 203 0 63 94 0 0 1 1", "1024 768 270 203 0 63 94 0 0 1 1 78 ",
                    "1024 768 270 203 0 63 94 0 0 1 2 78", "1024 768 270 203 0 63 94 0 0 1 0",
                    "1024 768 270 203 0 63 94 0 0 1 1 78 64",
                    "1024  768 270 203 0 63 94 0 0 1 1 78", " 1024 768 270 203 0 63 94 0 0 1 1 78",
                    "1024 768 270 203 0 63 94 0 0 1 1 78x", "1024 768 270 203 0 63 94 0 0 1 1 -78",
                    "1024 768 270 203 0 0 94 0 0 1 1 78", "1024 768 270 203 0 63 0 0 0 1 1 78",
                    "1024 768 270 203 0 63 94 0 0 0 1 78", "0 768 270 203 0 63 94 0 0 1 1 78",
                    "-1024 768 270 203 0 63 94 0 0 1 1 78", "1024 768 270 203 -5 63 94 0 0 1 1 78",
                    "1024 768 270 203 99999999999 63 94 0 0 1 1 78",
                    "1024 768 270 203 0 63 94 99999999999 0 1 1 78",
                    "1024 768 270 203 0 63 94 0 0 1 1 99999999999",
                    "1024 768 270 203 0 63 94 0 0 1 99999999999 78",
                    "sixty-four 768 270 203 0 63 94 0 0 1 1 78"));

struct ScaleCase {
    ScreenSize reference;
    int width, height;
    ScreenSize expected;
};

// From the reference size and millimetres to the new size, e.g. 1024x768_270x203mmTo800x600.
std::string scaleName(const ScaleCase& c) {
    const auto size = [](int a, int b) { return std::to_string(a) + "x" + std::to_string(b); };
    return size(c.reference.width, c.reference.height) + "_" +
           size(c.reference.widthMm, c.reference.heightMm) + "mmTo" + size(c.width, c.height);
}

void PrintTo(const ScaleCase& c, std::ostream* out) {
    *out << scaleName(c);
}

class ScaledScreenSize : public testing::TestWithParam<ScaleCase> {};

TEST_P(ScaledScreenSize, KeepsTheDensity) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(scaledScreenSize(c.reference, c.width, c.height), c.expected);
}

INSTANTIATE_TEST_SUITE_P(
    Sizes, ScaledScreenSize,
    testing::Values(ScaleCase{{1024, 768, 270, 203}, 800, 600, {800, 600, 211, 159}},
                    // Back to the reference size gives the reference back, with no drift.
                    ScaleCase{{1024, 768, 270, 203}, 1024, 768, {1024, 768, 270, 203}},
                    ScaleCase{{1024, 768, 270, 203}, 2048, 768, {2048, 768, 540, 203}},
                    // The server refuses 0 mm.
                    ScaleCase{{1024, 768, 0, 0}, 800, 600, {800, 600, 1, 1}},
                    ScaleCase{{4000, 3000, 1, 1}, 64, 64, {64, 64, 1, 1}},
                    // Millimetres beyond an int stay at the largest one, not wrapped below 1;
                    // from a guard argument of 88 x 6 pixels, 3 x 761830 mm.
                    ScaleCase{{88, 6, 3, 761830}, 65535, 65535, {65535, 65535, 2234, INT_MAX}},
                    ScaleCase{
                        {1, 1, INT_MAX, INT_MAX}, INT_MAX, 2, {INT_MAX, 2, INT_MAX, INT_MAX}}),
    [](const testing::TestParamInfo<ScaleCase>& testCase) { return scaleName(testCase.param); });

} // namespace
