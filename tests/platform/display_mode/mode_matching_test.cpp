/*
 * Checks, table by table, how a mode's refresh rate is computed, when a rate or a colour depth
 * satisfies a request, and which mode of a list answers a request. The timings defined first feed
 * both the rate table and the list searched by the FindMode tests, so changing one can shift
 * expected values in both. Rates build on each other: the search expects the one-hertz tolerance
 * that the rate comparison is tested for.
 */
#include "display_mode/mode_matching.h"

#include <gtest/gtest.h>

namespace {

// Timings as the dummy X server and common monitors offer them.
const ModeTiming vesa800x600at60 = {0x62, 800, 600, 40000000, 1056, 628, false, false};
const ModeTiming vga640x480at60 = {0x66, 640, 480, 25175000, 800, 525, false, false};
// 31500000 / (832 * 520) is 72.81 Hz, so this mode answers a request for 73 but not one for 74.
const ModeTiming vesa640x480at73 = {0x65, 640, 480, 31500000, 832, 520, false, false};
const ModeTiming vesa640x480at75 = {0x64, 640, 480, 31500000, 840, 500, false, false};
const ModeTiming xga1024x768at60 = {0x5e, 1024, 768, 65000000, 1344, 806, false, false};
// 74250000 / (2200 * 1125) gives 30 full frames a second; each is sent as two fields, hence the 60
// expected below.
const ModeTiming hd1080interlaced = {0x70, 1920, 1080, 74250000, 2200, 1125, false, true};
// 12587500 / (400 * 262) is 120.11, halved to 60.05 because every line is drawn twice.
const ModeTiming doubleScan320x240 = {0x71, 320, 240, 12587500, 400, 262, true, false};
// With clock and totals all zero there is nothing to divide; the rate has to come out as 0, which
// stands for unknown.
const ModeTiming unknownTiming = {0x3a, 1024, 768, 0, 0, 0, false, false};

struct RefreshCase {
    const char* name;
    ModeTiming mode;
    double hertz;
};

void PrintTo(const RefreshCase& c, std::ostream* out) {
    *out << c.name;
}

class RefreshRate : public testing::TestWithParam<RefreshCase> {};

// The tolerance of 0.01 covers the rounding in the table: 40000000 / (1056 * 628) is 60.317,
// listed as 60.32.
TEST_P(RefreshRate, ComesFromDotClockAndTotals) {
    EXPECT_NEAR(refreshRate(GetParam().mode), GetParam().hertz, 0.01);
}

INSTANTIATE_TEST_SUITE_P(Modes, RefreshRate,
                         testing::Values(RefreshCase{"vesa800x600", vesa800x600at60, 60.32},
                                         RefreshCase{"vga640x480", vga640x480at60, 59.94},
                                         RefreshCase{"vesa640x480at75", vesa640x480at75, 75.0},
                                         // Fields per second, as xrandr reports it.
                                         RefreshCase{"interlaced", hd1080interlaced, 60.0},
                                         RefreshCase{"doubleScan", doubleScan320x240, 60.05},
                                         RefreshCase{"unknown", unknownTiming, 0.0}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct MatchCase {
    const char* name;
    double actual;
    unsigned int requested;
    bool matches;
};

void PrintTo(const MatchCase& c, std::ostream* out) {
    *out << c.name;
}

class RefreshMatch : public testing::TestWithParam<MatchCase> {};

// The limit itself still matches: 61.0 answers 60, 61.01 does not. An actual rate of 0 matches the
// request for 60, and requests of 0 or 1 accept whatever rate the mode has.
TEST_P(RefreshMatch, AllowsOneHertz) {
    EXPECT_EQ(refreshMatches(GetParam().actual, GetParam().requested), GetParam().matches);
}

INSTANTIATE_TEST_SUITE_P(Rates, RefreshMatch,
                         testing::Values(MatchCase{"ntscRateCountsAs60", 59.94, 60, true},
                                         MatchCase{"slightlyFast", 60.32, 60, true},
                                         MatchCase{"oneAbove", 61.0, 60, true},
                                         MatchCase{"justOverOneAbove", 61.01, 60, false},
                                         MatchCase{"justOverOneBelow", 58.99, 60, false},
                                         MatchCase{"otherRate", 75.0, 60, false},
                                         MatchCase{"unknownRateAnswersAny", 0.0, 60, true},
                                         MatchCase{"zeroAsksForDefault", 72.81, 0, true},
                                         MatchCase{"oneAsksForDefault", 72.81, 1, true}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

struct DepthCase {
    unsigned int requested;
    int screenDepth;
    bool fits;
};

// Builds names such as "32BitsOnA24BitScreen". GoogleTest needs them unique and free of spaces and
// punctuation, so two equal rows in the table would clash.
std::string depthName(const DepthCase& c) {
    return std::to_string(c.requested) + "BitsOnA" + std::to_string(c.screenDepth) + "BitScreen";
}

void PrintTo(const DepthCase& c, std::ostream* out) {
    *out << depthName(c);
}

class BitsPerPixel : public testing::TestWithParam<DepthCase> {};

// A 24-bit screen accepts requests for 24 and for 32 bits, while a 16-bit screen accepts 16 but
// not 32. A request for 0 bits is no wildcard here, unlike a refresh rate of 0.
TEST_P(BitsPerPixel, OnlyTheScreensOwnDepth) {
    EXPECT_EQ(bitsPerPixelFits(GetParam().requested, GetParam().screenDepth), GetParam().fits);
}

INSTANTIATE_TEST_SUITE_P(Depths, BitsPerPixel,
                         testing::Values(DepthCase{32, 24, true}, DepthCase{24, 24, true},
                                         DepthCase{32, 32, true}, DepthCase{16, 24, false},
                                         DepthCase{8, 24, false}, DepthCase{0, 24, false},
                                         DepthCase{16, 16, true}, DepthCase{32, 16, false}),
                         [](const testing::TestParamInfo<DepthCase>& testCase) {
                             return depthName(testCase.param);
                         });

// The order matters, since the expected results are indexes into this list. The 640x480 modes
// stand at 1 (75 Hz), 2 (72.81 Hz) and 4 (59.94 Hz), with the fastest first.
const std::vector<ModeTiming> dummyModes = {xga1024x768at60, vesa640x480at75, vesa640x480at73,
                                            vesa800x600at60, vga640x480at60};

struct FindCase {
    const char* name;
    ModeRequest request;
    unsigned long currentModeId;
    int expected; // index into dummyModes, -1 for none
};

void PrintTo(const FindCase& c, std::ostream* out) {
    *out << c.name;
}

class FindMode : public testing::TestWithParam<FindCase> {};

// For 640x480 at 74 Hz, index 1 is exactly 1.0 away and fits, index 2 is 1.19 away and does not,
// so 1 is the answer. With no rate asked for, the first mode of that size wins, unless the current
// mode has that size: then 0x66 gives index 4.
TEST_P(FindMode, PicksSizeThenClosestRefresh) {
    EXPECT_EQ(findMatchingMode(dummyModes, GetParam().request, GetParam().currentModeId),
              GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Requests, FindMode,
    testing::Values(FindCase{"fullscreenRequest", {800, 600, 60}, 0x5e, 3},
                    FindCase{"ntscModeAnswers60", {640, 480, 60}, 0x5e, 4},
                    FindCase{"exactRefreshAmongSeveral", {640, 480, 75}, 0x5e, 1},
                    FindCase{"closestWithinOneHertz", {640, 480, 73}, 0x5e, 2},
                    FindCase{"onlyOneWithinOneHertz", {640, 480, 74}, 0x5e, 1},
                    FindCase{"defaultRefreshTakesFirst", {640, 480, 0}, 0x5e, 1},
                    FindCase{"currentModeWinsOverCloser", {640, 480, 0}, 0x66, 4},
                    FindCase{"currentModeAnswersItself", {1024, 768, 60}, 0x5e, 0},
                    FindCase{"noModeAtThatRefresh", {800, 600, 75}, 0x5e, -1},
                    FindCase{"noModeOfThatSize", {1280, 1024, 60}, 0x5e, -1},
                    FindCase{"widthAndHeightBothCount", {800, 480, 60}, 0x5e, -1}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

// These plain tests share the name with the fixture above without mixing with it, because the
// parameterised suite is registered as Requests/FindMode.
TEST(FindMode, NothingOfferedMatchesNothing) {
    EXPECT_EQ(findMatchingMode({}, {800, 600, 60}, 0), -1);
}

TEST(FindMode, UnknownTimingAnswersItsSize) {
    // Xvfb gives its one mode no timing; asking for that size must not fail on the rate.
    EXPECT_EQ(findMatchingMode({unknownTiming}, {1024, 768, 60}, 0x3a), 0);
    // An unknown rate waives only the comparison of rates; the size must still agree.
    EXPECT_EQ(findMatchingMode({unknownTiming}, {800, 600, 60}, 0x3a), -1);
}

} // namespace
