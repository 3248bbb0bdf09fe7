// The Windows build under Wine with several monitors, on an Xorg server with
// the dummy driver: the reference for how the Linux build places and switches.

// GoogleTest before Xlib, whose macros (None, Bool) collide with its names.
#include <gtest/gtest.h>

#include "display_probe.h"
#include "intro_on_screen.h"
#include "resources/window_names.h"
#include "slide_files.h"
#include "wine_session.h"
#include "x11_probe.h"
#include "x_server.h"

#include <X11/Xlib.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>

namespace windows_testing {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// One parameter of the suite. `monitors` is arranged before the program starts, and `primary` must
// repeat the rectangle of the monitor flagged true there, because the test takes its expected
// positions from it.
struct WineLayout {
    const char* name;
    std::vector<DummyMonitor> monitors;
    // Compared with layoutNow() as one whole string, so the order, the spacing and the star on the
    // primary all count.
    const char* during;
    ScreenRect primary; // before the change
};

// GoogleTest finds this overload by argument-dependent lookup and prints the name instead of the
// struct's raw bytes.
void PrintTo(const WineLayout& layout, std::ostream* out) {
    *out << layout.name;
}

class WineIntroMonitors : public ::testing::TestWithParam<WineLayout> {
  protected:
    // A failed ASSERT or the skip leaves SetUp at once and the test body does not run, but
    // TearDown still does. It may then meet a null `x`, which endWineScenario checks for.
    void SetUp() override {
        if (geteuid() != 0)
            GTEST_SKIP() << "needs root: an Xorg server with the dummy driver runs only as root";
        std::string why;
        ASSERT_TRUE(prepareWinePrefix(&why)) << why;
        server = startDummyXorg(&why);
        ASSERT_FALSE(server.display.empty()) << why;
        ASSERT_TRUE(arrangeDummyMonitors(server.display, GetParam().monitors, &why)) << why;
        x = openDisplay(server.display);
        ASSERT_NE(x, nullptr);
        directory = makeTemporaryDirectory("wine-monitors");
        ASSERT_TRUE(writeFlatSlides(directory));
    }

    // HasFailure() counts failed EXPECTs as well as ASSERTs, so either kind gets Wine's log
    // printed.
    void TearDown() override { endWineScenario(program, x, server, directory, HasFailure()); }

    // Reads the display anew on each call, which lets waitUntil poll it.
    std::string layoutNow() const { return display_probe::readDisplayState(server.display).layout; }

    XServer server;
    Display* x = nullptr;
    std::string directory;
    ChildProcess program;
};

TEST_P(WineIntroMonitors, DialogOnThePrimaryFullscreenSwitchesOnlyItsModeAndAllComesBack) {
    const WineLayout& layout = GetParam();
    // Taken before the program starts: this is the arrangement that must be back after it exits.
    const std::string arranged = layoutNow();
    program = startIntroUnderWine(server.display, directory, directory + "/wine.log");
    std::string instead;
    std::optional<Window> found = waitForWindowOf(program, x, SETUP_DIALOG_CAPTION, 60s, &instead);
    ASSERT_TRUE(found) << instead;
    const DialogOnScreen dialog = dialogOnScreen(x, *found);
    ASSERT_TRUE(waitUntil([&] { return dialogPainted(x, dialog); }, 20s))
        << "dialog at " << dialog.rect.x << "," << dialog.rect.y << " " << dialog.rect.width << "x"
        << dialog.rect.height;
    // Centred on the primary, to the pixel of the integer halving.
    const ScreenRect& primary = layout.primary;
    // The tolerance of 1 absorbs two halvings. A dialog 301 wide on a primary at 1024 would sit at
    // 1024 + 361 = 1385, with its middle at 1535 against the primary's 1536.
    EXPECT_NEAR(dialog.rect.x + dialog.rect.width / 2, primary.x + primary.width / 2, 1);
    EXPECT_NEAR(dialog.rect.y + dialog.rect.height / 2, primary.y + primary.height / 2, 1);

    clickControl(server.display, dialog, runButton); // "800x600x32" as preselected
    std::optional<Window> presentation =
        waitForWindowOf(program, x, PRESENTATION_CAPTION, 60s, &instead);
    ASSERT_TRUE(presentation) << instead;
    // The window can be found before the mode switch has settled, so the layout is polled rather
    // than read once.
    EXPECT_TRUE(waitUntil([&] { return layoutNow() == layout.during; }, 20s)) << layoutNow();
    const ScreenRect rect = windowRectOnScreen(x, *presentation);
    // The primary's corner from before the change still applies: in each of the layouts below it
    // shrinks to 800x600 without moving.
    EXPECT_EQ(rect.x, primary.x);
    EXPECT_EQ(rect.y, primary.y);
    EXPECT_EQ(rect.width, 800);
    EXPECT_EQ(rect.height, 600);

    pressKey(server.display, *presentation, "Escape");
    // An empty optional, from a program still running at the bound, fails this comparison just as
    // a nonzero code does.
    EXPECT_EQ(waitForExit(program, 60s), std::optional<int>(0));
    EXPECT_TRUE(waitUntil([&] { return layoutNow() == arranged; }, 20s))
        << layoutNow() << " instead of " << arranged;
}

// The expected texts follow from the primary losing 224 columns and 168 rows. In
// threePrimaryMiddle the right monitor moves from 2048 to 1024 + 800 = 1824, and the screen ends
// at 1824 + 1024 = 2848. In monitorAboveThePrimary the height becomes 768 + 600 = 1368. The names
// become part of the test names, so they must be unique and alphanumeric.
INSTANTIATE_TEST_SUITE_P(
    Layouts, WineIntroMonitors,
    ::testing::Values(WineLayout{"twoPrimaryRight",
                                 {{0, 0, 0, false}, {1, 1024, 0, true}},
                                 "DUMMY0 1024x768+0+0, DUMMY1* 800x600+1024+0, screen 1824x768",
                                 {1024, 0, 1024, 768}},
                      // Wine keeps the monitors edge to edge: one right of the
                      // primary moves with its right edge. The Linux build leaves
                      // it in place.
                      WineLayout{"twoPrimaryLeft",
                                 {{0, 0, 0, true}, {1, 1024, 0, false}},
                                 "DUMMY0* 800x600+0+0, DUMMY1 1024x768+800+0, screen 1824x768",
                                 {0, 0, 1024, 768}},
                      WineLayout{
                          "threePrimaryMiddle",
                          {{0, 0, 0, false}, {1, 1024, 0, true}, {2, 2048, 0, false}},
                          "DUMMY0 1024x768+0+0, DUMMY1* 800x600+1024+0, DUMMY2 1024x768+1824+0, "
                          "screen 2848x768",
                          {1024, 0, 1024, 768}},
                      WineLayout{"monitorAboveThePrimary",
                                 {{0, 0, 768, true}, {1, 0, 0, false}},
                                 "DUMMY0* 800x600+0+768, DUMMY1 1024x768+0+0, screen 1024x1368",
                                 {0, 768, 1024, 768}}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
} // namespace windows_testing
