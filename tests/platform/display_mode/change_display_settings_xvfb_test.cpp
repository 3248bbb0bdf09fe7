// ChangeDisplaySettingsA on an Xvfb of 1024 x 768, which offers no other mode:
// every other request is refused without touching the screen, and no guard starts.
#include "display_probe.h"
#include "x_server.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

using display_probe::readDisplayState;
using display_probe::showsMode;

// One server for the process: the layer keeps its first X connection for good.
class XvfbEnvironment : public testing::Environment {
  public:
    // This call fixes the screen size and comes before any test. The later calls without a size
    // refer to the same server.
    void SetUp() override {
        ASSERT_FALSE(testing_support::processXServer(1024, 768).display.empty())
            << "Xvfb did not start";
    }
};

// The variable exists so that the registration runs during static initialisation, before the tests
// start. GoogleTest takes ownership of the object and deletes it.
const testing::Environment* const environment =
    testing::AddGlobalTestEnvironment(new XvfbEnvironment);

struct Request {
    const char* name;
    // The DM_ flags that say which of the values below the request really states.
    DWORD fields;
    DWORD width, height, bitsPerPixel, refresh;
    LONG expected;
};

// GoogleTest finds this overload by argument type and prints the case's name instead of raw bytes.
void PrintTo(const Request& r, std::ostream* out) {
    *out << r.name;
}

class XvfbModeRequest : public testing::TestWithParam<Request> {};

// The screen is read back from the server and not from the layer. A guard process would appear as
// a second child next to Xvfb, which is the only one expected.
TEST_P(XvfbModeRequest, AnswersWithoutChangingTheScreen) {
    const Request& r = GetParam();
    DEVMODEA mode;
    // Zeroed so that members the request does not name hold no stray values.
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    mode.dmFields = r.fields;
    mode.dmPelsWidth = r.width;
    mode.dmPelsHeight = r.height;
    mode.dmBitsPerPel = r.bitsPerPixel;
    mode.dmDisplayFrequency = r.refresh;

    EXPECT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), r.expected);
    EXPECT_TRUE(showsMode(readDisplayState(testing_support::processXServer().display), 1024, 768));
    // Nothing changed, so there is nothing for a guard to put back.
    EXPECT_EQ(display_probe::livingChildren(getpid()),
              std::vector<pid_t>{testing_support::processXServer().process.pid});
    // Restoring must succeed after a refused request as well as after an accepted one.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
}

// A value counts only when its flag is set: the case that passes zero for depth and refresh leaves
// both flags out and still succeeds.
const DWORD allFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;

INSTANTIATE_TEST_SUITE_P(
    Requests, XvfbModeRequest,
    testing::Values(
        Request{"fullscreenSizeIsNotOffered", allFields, 800, 600, 32, 60, DISP_CHANGE_BADMODE},
        Request{"largerSizeIsNotOffered", allFields, 1280, 1024, 32, 60, DISP_CHANGE_BADMODE},
        // Xvfb's mode has no timing, so any refresh answers it.
        Request{"currentModeSucceedsUnchanged", allFields, 1024, 768, 32, 60,
                DISP_CHANGE_SUCCESSFUL},
        Request{"currentSizeWithoutRefreshOrDepth", DM_PELSWIDTH | DM_PELSHEIGHT, 1024, 768, 0, 0,
                DISP_CHANGE_SUCCESSFUL},
        Request{"depthOf24BitsIsTheScreens", allFields, 1024, 768, 24, 60, DISP_CHANGE_SUCCESSFUL},
        Request{"otherDepthIsRefused", allFields, 1024, 768, 16, 60, DISP_CHANGE_BADMODE},
        Request{"otherDepthIsRefusedEvenForOtherSizes", allFields, 800, 600, 16, 60,
                DISP_CHANGE_BADMODE}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

TEST(XvfbRestore, WithoutAChangeIsHarmless) {
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    // The second restore shows that the first left nothing behind that a repeat could trip over.
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    const display_probe::DisplayState state =
        readDisplayState(testing_support::processXServer().display);
    EXPECT_TRUE(showsMode(state, 1024, 768));
}

TEST(XvfbRestore, AfterARefusedChangeIsHarmless) {
    // Taken before the request, because the physical size in millimetres is compared too. Changing
    // and restoring a mode could alter it even if the pixel size came back right.
    const display_probe::DisplayState before =
        readDisplayState(testing_support::processXServer().display);
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    mode.dmFields = allFields;
    mode.dmPelsWidth = 800;
    mode.dmPelsHeight = 600;
    mode.dmBitsPerPel = 32;
    mode.dmDisplayFrequency = 60;
    // Must hold before going on, since the rest is about a restore with no change before it.
    ASSERT_EQ(ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN), DISP_CHANGE_BADMODE);
    EXPECT_EQ(ChangeDisplaySettingsA(nullptr, 0), DISP_CHANGE_SUCCESSFUL);
    const display_probe::DisplayState after =
        readDisplayState(testing_support::processXServer().display);
    EXPECT_TRUE(showsMode(after, 1024, 768));
    EXPECT_EQ(after.screenWidthMm, before.screenWidthMm);
    EXPECT_EQ(after.screenHeightMm, before.screenHeightMm);
}

} // namespace
