/*
 * Checks that a screen point is shifted by the primary monitor's origin on the way to X root
 * coordinates and shifted back on return.
 */
#include <gtest/gtest.h>

#include "window/screen_coordinates.h"

// The layer's internals under test.
using namespace layer;

TEST(ScreenCoordinates, CrossBetweenWindowsAndXRootBothWays) {
    const struct {
        const char* what;
        PrimaryScreen primary;
        POINT windows, root;
    } cases[] = {
        {"primary at the origin", {0, 0, 1024, 768, false}, {12, 34}, {12, 34}},
        {"primary right of another monitor", {1280, 0, 1024, 768, false}, {0, 0}, {1280, 0}},
        {"primary below and right", {640, 480, 800, 600, false}, {-10, 5}, {630, 485}},
        {"a point left of the primary", {1920, 200, 1024, 768, false}, {-1920, -200}, {0, 0}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const POINT root = toXRoot(c.primary, c.windows);
        EXPECT_EQ(root.x, c.root.x);
        EXPECT_EQ(root.y, c.root.y);
        // Starts from the expected root point, not the computed one, so opposite errors cannot
        // cancel out: (630, 485) less (640, 480) is (-10, 5).
        const POINT windows = fromXRoot(c.primary, c.root);
        EXPECT_EQ(windows.x, c.windows.x);
        EXPECT_EQ(windows.y, c.windows.y);
    }
}
