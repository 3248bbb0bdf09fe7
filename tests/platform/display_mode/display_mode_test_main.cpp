// A test that changes the display mode makes the layer start /proc/self/exe as
// the display-mode guard; this main lets the test binary be that guard, as the
// layer's own main does for programs.
#include "display_mode/display_mode_guard.h"

#include <gtest/gtest.h>

int main(int argc, char** argv) {
    const int guardExit = runDisplayModeGuardIfAsked(argc, argv);
    if (guardExit >= 0)
        return guardExit;
    testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}
