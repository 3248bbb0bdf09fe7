// The web build's gluBuild2DMipmaps scales a picture to powers of two and
// halves it level by level with a box filter; every expected value here is
// worked out by hand from the weights each source pixel has.
#include "web/mipmap_scaling.h"

#include <gtest/gtest.h>

#include <vector>

namespace {

using Bytes = std::vector<uint8_t>;

struct PowerCase {
    int value;
    int nearest;
};

class NearestPower : public testing::TestWithParam<PowerCase> {};

TEST_P(NearestPower, IsTheClosestWithTiesGoingUp) {
    EXPECT_EQ(layer::nearestPowerOfTwo(GetParam().value), GetParam().nearest);
}

// 600 and 800, the presentation's own sides, go to 512 and 1024; 768 is
// halfway between 512 and 1024 and goes up, 767 does not.
INSTANTIATE_TEST_SUITE_P(Sides, NearestPower,
                         testing::Values(PowerCase{0, 1}, PowerCase{1, 1}, PowerCase{2, 2},
                                         PowerCase{3, 4}, PowerCase{5, 4}, PowerCase{6, 8},
                                         PowerCase{7, 8}, PowerCase{600, 512}, PowerCase{767, 512},
                                         PowerCase{768, 1024}, PowerCase{800, 1024},
                                         PowerCase{1024, 1024}));

TEST(HalveImage, TakesFourByFourToTwoByTwoToOne) {
    const Bytes level0 = {0, 10, 20, 30, 40, 50, 60, 70, 80, 90, 100, 110, 120, 130, 140, 150};
    const Bytes level1 = layer::halveImage(level0.data(), 4, 4, 1);
    EXPECT_EQ(level1, (Bytes{25, 45, 105, 125}));
    EXPECT_EQ(layer::halveImage(level1.data(), 2, 2, 1), (Bytes{75}));
}

TEST(HalveImage, RoundsTheMeanToNearestWithHalvesUp) {
    // Means 1.75, 1.25 and 1.5.
    EXPECT_EQ(layer::halveImage(Bytes{1, 2, 2, 2}.data(), 2, 2, 1), (Bytes{2}));
    EXPECT_EQ(layer::halveImage(Bytes{1, 1, 1, 2}.data(), 2, 2, 1), (Bytes{1}));
    EXPECT_EQ(layer::halveImage(Bytes{1, 1, 2, 2}.data(), 2, 2, 1), (Bytes{2}));
}

TEST(HalveImage, KeepsEachComponentApart) {
    // Two pixels a row, two components each: the first component of all four, then the second.
    const Bytes pixels = {0, 200, 4, 100, 8, 40, 12, 0};
    EXPECT_EQ(layer::halveImage(pixels.data(), 2, 2, 2), (Bytes{6, 85}));
}

TEST(HalveImage, AveragesPairsWhereOneSideIsAlreadyOne) {
    EXPECT_EQ(layer::halveImage(Bytes{10, 20, 30, 41}.data(), 4, 1, 1), (Bytes{15, 36}));
    EXPECT_EQ(layer::halveImage(Bytes{10, 20, 30, 41}.data(), 1, 4, 1), (Bytes{15, 36}));
}

TEST(ScaleImageBox, WeighsEachSourcePixelByTheShareItCovers) {
    // Three to two: each output covers one and a half pixels.
    EXPECT_EQ(layer::scaleImageBox(Bytes{0, 30, 60}.data(), 3, 1, 1, 2, 1), (Bytes{10, 50}));
    const Bytes square = {0, 30, 60, 90, 120, 150, 180, 210, 240};
    EXPECT_EQ(layer::scaleImageBox(square.data(), 3, 3, 1, 2, 2), (Bytes{40, 80, 160, 200}));
}

TEST(ScaleImageBox, RoundsToNearest) {
    // 0.33 and 0.33; 0.67 and 2.67.
    EXPECT_EQ(layer::scaleImageBox(Bytes{0, 1, 0}.data(), 3, 1, 1, 2, 1), (Bytes{0, 0}));
    EXPECT_EQ(layer::scaleImageBox(Bytes{0, 2, 3}.data(), 3, 1, 1, 2, 1), (Bytes{1, 3}));
}

TEST(ScaleImageBox, EnlargesByRepeatingWhatEachOutputPixelLiesIn) {
    EXPECT_EQ(layer::scaleImageBox(Bytes{0, 100}.data(), 2, 1, 1, 4, 1), (Bytes{0, 0, 100, 100}));
    EXPECT_EQ(layer::scaleImageBox(Bytes{77}.data(), 1, 1, 1, 2, 2), (Bytes{77, 77, 77, 77}));
}

TEST(ScaleImageBox, LeavesAPictureOfTheSameSizeAsItIs) {
    const Bytes pixels = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
    EXPECT_EQ(layer::scaleImageBox(pixels.data(), 2, 2, 3, 2, 2), pixels);
}

} // namespace
