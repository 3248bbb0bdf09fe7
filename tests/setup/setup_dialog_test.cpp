// The program from its first window: the setup dialog driven with real mouse
// and keyboard input under Xvfb (with openbox where a window manager's part
// is tested), and what follows each choice.
#include <gtest/gtest.h>

#include "intro_session.h"

#include <X11/Xatom.h>

namespace {

using namespace setup_test;
using testing_support::ScreenRect;

constexpr int screenWidth = 1024, screenHeight = 768;
// The program sizes the dialog 248 x 160 plus the frame and a normal caption:
// 254 x 185 outside. Being a tool window it has the shorter caption (16 rather
// than 19 pixels), so its client area comes out 3 pixels taller.
constexpr int outerWidth = 254, outerHeight = 185;
constexpr int clientWidth = 248, clientHeight = 163;

// _MOTIF_WM_HINTS: flags, functions, decorations. Bit 1 of the flags says the
// functions word holds; Motif's functions are resize 2, move 4, minimize 8,
// maximize 16 and close 32 (1 would offer them all).
void expectMotifFunctions(IntroSession& session, Window window, long functions) {
    const std::vector<long> motif = testing_support::cardinalListProperty(
        session.probe(), window, "_MOTIF_WM_HINTS", AnyPropertyType);
    ASSERT_GE(motif.size(), 3u);
    EXPECT_EQ(motif[0] & 1, 1) << "the functions word is set";
    EXPECT_EQ(motif[1], functions);
}

// The presentation as Fullscreen makes it when the display refuses 800 x 600:
// an undecorated 800 x 600 window at the origin.
void expectFullscreen(IntroSession& session, Window presentation) {
    const ScreenRect r = testing_support::windowRectOnScreen(session.probe(), presentation);
    EXPECT_EQ(r.x, 0);
    EXPECT_EQ(r.y, 0);
    EXPECT_EQ(r.width, 800);
    EXPECT_EQ(r.height, 600);
    const std::vector<long> motif = testing_support::cardinalListProperty(
        session.probe(), presentation, "_MOTIF_WM_HINTS", AnyPropertyType);
    ASSERT_GE(motif.size(), 3u);
    EXPECT_EQ(motif[2], 0) << "no decorations";
}

// Windowed: an 800 x 600 client, the outer window centred as the program asks.
void expectWindowed(IntroSession& session, Window presentation) {
    const ScreenRect r = testing_support::windowRectOnScreen(session.probe(), presentation);
    EXPECT_EQ(r.x, (screenWidth - 800) / 2);
    EXPECT_EQ(r.y, (screenHeight - 600) / 2);
    EXPECT_EQ(r.width, 800);
    EXPECT_EQ(r.height, 600);
    const std::vector<long> motif = testing_support::cardinalListProperty(
        session.probe(), presentation, "_MOTIF_WM_HINTS", AnyPropertyType);
    ASSERT_GE(motif.size(), 3u);
    EXPECT_NE(motif[2], 0) << "a caption and border";
    // Captioned, with a system menu and a minimize box, no thick frame or
    // maximize box: move, minimize and close.
    expectMotifFunctions(session, presentation, 4 | 8 | 32);
}

void quitPresentation(IntroSession& session, Window presentation) {
    testing_support::pressKey(session.display(), presentation, "Escape");
    bool seen = false;
    EXPECT_EQ(session.waitForExit(&seen), std::optional<int>(0));
}

enum class Mode { Fullscreen, Windowed };

struct ChoiceCase {
    const char* name;
    std::vector<const ControlRect*> radioClicks;
    Mode expected;
};

void PrintTo(const ChoiceCase& c, std::ostream* out) {
    *out << c.name;
}

class SetupChoiceTest : public ::testing::TestWithParam<ChoiceCase> {};

TEST_P(SetupChoiceTest, RunStartsTheChosenPresentation) {
    IntroSession session;
    ASSERT_TRUE(session.start(screenWidth, screenHeight, false));
    for (const ControlRect* radio : GetParam().radioClicks)
        session.clickRadio(*radio);
    session.click(runButton);
    auto presentation = session.waitForPresentation();
    ASSERT_TRUE(presentation);
    EXPECT_FALSE(session.dialogViewable());
    if (GetParam().expected == Mode::Fullscreen)
        expectFullscreen(session, *presentation);
    else
        expectWindowed(session, *presentation);
    quitPresentation(session, *presentation);
}

INSTANTIATE_TEST_SUITE_P(
    Choices, SetupChoiceTest,
    ::testing::Values(
        ChoiceCase{"Untouched", {}, Mode::Fullscreen},
        ChoiceCase{"Windowed", {&windowedRadio}, Mode::Windowed},
        ChoiceCase{"WindowedThenFullscreen", {&windowedRadio, &fullscreenRadio}, Mode::Fullscreen},
        ChoiceCase{"FullscreenClickedAgain", {&fullscreenRadio}, Mode::Fullscreen}),
    [](const ::testing::TestParamInfo<ChoiceCase>& param) { return param.param.name; });

// DestroyedByAnotherClient: xdotool windowclose, which is XDestroyWindow from
// another connection; the program ends as its Exit button has it.
enum class Leave { ExitButton, AltF4, CloseBox, DestroyedByAnotherClient };

struct LeaveCase {
    const char* name;
    Leave how;
    bool windowManager;
};

void PrintTo(const LeaveCase& c, std::ostream* out) {
    *out << c.name;
}

class SetupQuitTest : public ::testing::TestWithParam<LeaveCase> {};

// openbox's close button sits at the right end of the title bar.
void clickCloseBox(IntroSession& session) {
    const std::vector<long> extents = testing_support::cardinalListProperty(
        session.probe(), session.dialog(), "_NET_FRAME_EXTENTS", XA_CARDINAL);
    ASSERT_EQ(extents.size(), 4u);
    const ScreenRect frame = testing_support::frameRectOnScreen(session.probe(), session.dialog());
    const int title = static_cast<int>(extents[2]);
    session.moveTo(frame.x + frame.width - 1 - title / 2, frame.y + title / 2);
    session.xdotool({"click", "1"});
}

TEST_P(SetupQuitTest, EndsWithoutOpeningAnything) {
    IntroSession session;
    ASSERT_TRUE(session.start(screenWidth, screenHeight, GetParam().windowManager));
    switch (GetParam().how) {
    case Leave::ExitButton:
        session.click(exitButton);
        break;
    case Leave::AltF4:
        ASSERT_TRUE(session.dialogHasKeyboard());
        session.xdotool({"key", "alt+F4"});
        break;
    case Leave::CloseBox:
        clickCloseBox(session);
        break;
    case Leave::DestroyedByAnotherClient:
        XDestroyWindow(session.probe(), session.dialog());
        XFlush(session.probe());
        break;
    }
    bool presentationSeen = true;
    EXPECT_EQ(session.waitForExit(&presentationSeen), std::optional<int>(0));
    EXPECT_FALSE(presentationSeen);
    const ScreenRect screen = testing_support::screenSize(session.probe());
    EXPECT_EQ(screen.width, screenWidth) << "the display mode stayed";
    EXPECT_EQ(screen.height, screenHeight);
    // Nothing is asked of windows that are gone.
    EXPECT_EQ(session.standardError().find("X error"), std::string::npos)
        << session.standardError();
}

INSTANTIATE_TEST_SUITE_P(
    Leaving, SetupQuitTest,
    ::testing::Values(LeaveCase{"ExitButton", Leave::ExitButton, false},
                      LeaveCase{"AltF4", Leave::AltF4, false},
                      LeaveCase{"ExitButtonUnderOpenbox", Leave::ExitButton, true},
                      LeaveCase{"CloseBoxUnderOpenbox", Leave::CloseBox, true},
                      LeaveCase{"AltF4UnderOpenbox", Leave::AltF4, true},
                      LeaveCase{"DestroyedByAnotherClient", Leave::DestroyedByAnotherClient, false},
                      LeaveCase{"DestroyedByAnotherClientUnderOpenbox",
                                Leave::DestroyedByAnotherClient, true}),
    [](const ::testing::TestParamInfo<LeaveCase>& param) { return param.param.name; });

// Nothing happens for a while: the dialog stays, the program runs, nothing opens.
void expectDialogStays(IntroSession& session) {
    bool presentationSeen = false;
    testing_support::waitUntil(
        [&] {
            presentationSeen = presentationSeen ||
                               testing_support::windowExists(session.probe(), presentationTitle);
            return presentationSeen || !session.running();
        },
        std::chrono::milliseconds(800));
    EXPECT_FALSE(presentationSeen);
    EXPECT_TRUE(session.running());
    EXPECT_TRUE(session.dialogViewable());
}

TEST(SetupKeyboardTest, SpaceBarOnAFocusedRunRuns) {
    IntroSession session;
    ASSERT_TRUE(session.start(screenWidth, screenHeight, false));
    // Pressing on Run gives it the focus; releasing between the buttons clicks nothing.
    session.moveToControl(runButton);
    session.xdotool({"mousedown", "1"});
    const ScreenRect client = session.dialogClient();
    session.moveTo(client.x + (runButton.x + runButton.width + exitButton.x) / 2,
                   client.y + runButton.y + runButton.height / 2);
    session.xdotool({"mouseup", "1"});
    expectDialogStays(session);
    ASSERT_TRUE(session.dialogHasKeyboard());
    session.xdotool({"key", "space"});
    auto presentation = session.waitForPresentation();
    ASSERT_TRUE(presentation);
    expectFullscreen(session, *presentation);
    quitPresentation(session, *presentation);
}

TEST(SetupKeyboardTest, NavigationKeysDoNothing) {
    IntroSession session;
    ASSERT_TRUE(session.start(screenWidth, screenHeight, false));
    ASSERT_TRUE(session.dialogHasKeyboard());
    session.xdotool({"key", "--delay", "30", "Tab", "Down", "Right", "Up", "Left", "Tab", "Return",
                     "Escape", "KP_Enter"});
    expectDialogStays(session);
    // The arrows moved no choice either: Run still gives Fullscreen.
    session.click(runButton);
    auto presentation = session.waitForPresentation();
    ASSERT_TRUE(presentation);
    expectFullscreen(session, *presentation);
    quitPresentation(session, *presentation);
}

TEST(SetupPlacementTest, DialogIsCentredByItsOuterSize) {
    IntroSession session;
    ASSERT_TRUE(session.start(screenWidth, screenHeight, false));
    // Without a window manager the X window is where the outer frame would be.
    const ScreenRect client = session.dialogClient();
    EXPECT_EQ(client.x, (screenWidth - outerWidth) / 2);
    EXPECT_EQ(client.y, (screenHeight - outerHeight) / 2);
    EXPECT_EQ(client.width, clientWidth);
    EXPECT_EQ(client.height, clientHeight);
    // A captioned dialog frame with a system menu: move and close only.
    expectMotifFunctions(session, session.dialog(), 4 | 32);
    session.click(exitButton);
    bool seen = false;
    EXPECT_EQ(session.waitForExit(&seen), std::optional<int>(0));
}

// The frame metrics are the manager's own, so the outer size the dialog
// computes is the frame on screen, and that frame is what is centred.
TEST(SetupPlacementTest, FrameIsCentredUnderOpenbox) {
    IntroSession session;
    ASSERT_TRUE(session.start(screenWidth, screenHeight, true));
    const ScreenRect frame = testing_support::frameRectOnScreen(session.probe(), session.dialog());
    EXPECT_EQ(frame.x, (screenWidth - frame.width) / 2);
    EXPECT_EQ(frame.y, (screenHeight - frame.height) / 2);
    EXPECT_EQ(session.dialogClient().width, clientWidth);
    EXPECT_EQ(frame.width - session.dialogClient().width, 2)
        << "openbox's frame is one pixel on either side";
}

TEST(SetupPlacementTest, OnASmallScreenTheDialogStartsAboveAndLeftOfIt) {
    IntroSession session;
    ASSERT_TRUE(session.start(200, 150, false));
    const ScreenRect client = session.dialogClient();
    // Truncated toward zero: (200 - 254) / 2 and (150 - 185) / 2.
    EXPECT_EQ(client.x, -27);
    EXPECT_EQ(client.y, -17);
    // Exit shows in part, its middle on the screen; a click on it still ends the program.
    session.click(exitButton);
    bool seen = true;
    EXPECT_EQ(session.waitForExit(&seen), std::optional<int>(0));
    EXPECT_FALSE(seen);
}

} // namespace
