#include "display_mode/primary_monitor.h"

#include <gtest/gtest.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

struct Layout {
    const char* name;
    std::vector<MonitorArea> monitors;
    int expected;
};

void PrintTo(const Layout& layout, std::ostream* out) {
    *out << layout.name;
}

class PrimaryChoice : public testing::TestWithParam<Layout> {};

TEST_P(PrimaryChoice, FollowsTheMarkThenTheOriginThenTheOrder) {
    EXPECT_EQ(choosePrimaryMonitor(GetParam().monitors), GetParam().expected);
}

INSTANTIATE_TEST_SUITE_P(
    Layouts, PrimaryChoice,
    testing::Values(
        Layout{"none", {}, -1},
        Layout{"markedOnTheRight", {{0, 0, 1024, 768, 1, false}, {1024, 0, 1024, 768, 2, true}}, 1},
        // The mark wins over the origin, wherever the marked one is.
        Layout{"markedInTheMiddle",
               {{0, 0, 1024, 768, 1, false},
                {1024, 0, 1024, 768, 2, true},
                {2048, 0, 1024, 768, 3, false}},
               1},
        Layout{"unmarkedAtTheOriginSecond",
               {{1024, 0, 1024, 768, 1, false}, {0, 0, 1024, 768, 2, false}},
               1},
        Layout{"unmarkedNoneAtTheOrigin",
               {{0, 768, 1024, 768, 1, false}, {1024, 0, 1024, 768, 2, false}},
               0},
        // Below the origin comes first: at x = 0 is not at the origin.
        Layout{"unmarkedBelowTheOriginFirst",
               {{0, 768, 1024, 768, 1, false}, {0, 0, 1024, 768, 2, false}},
               1},
        // One on the origin's row and one in its column come first; only the
        // third is at the origin.
        Layout{"unmarkedAtTheOriginThird",
               {{0, -768, 1024, 768, 1, false},
                {-1024, 0, 1024, 768, 2, false},
                {0, 0, 1024, 768, 3, false}},
               2},
        // None at the origin and the first not in its column: the first, not
        // the one at x = 0.
        Layout{"unmarkedNoneAtTheOriginTheFirstOffItsColumn",
               {{1024, 768, 1024, 768, 1, false}, {0, 768, 1024, 768, 2, false}},
               0}),
    [](const testing::TestParamInfo<Layout>& layout) { return std::string(layout.param.name); });

} // namespace
