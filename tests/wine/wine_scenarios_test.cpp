// The Windows build under Wine on a private Xvfb, driven with real input
// events (xdotool) and checked by reading the screen back.

// GoogleTest before Xlib, whose macros (None, Bool) collide with its names.
#include <gtest/gtest.h>

#include "intro_on_screen.h"
#include "resources/window_names.h"
#include "slide_files.h"
#include "wine_session.h"
#include "x11_probe.h"
#include "x_server.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <unistd.h>

namespace windows_testing {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// Larger than the 800 x 600 presentation in both directions, so the fullscreen test has screen
// left over to look at outside the slide.
constexpr int screenWidth = 1024;
constexpr int screenHeight = 768;
const char dialogTitle[] = SETUP_DIALOG_CAPTION;
const char presentationTitle[] = PRESENTATION_CAPTION;
const char errorTitle[] = "OpenGL init. error !";

const Rgb white = {255, 255, 255};
constexpr int tolerance = 16;

// One scenario per test: a private X server, a connection to it and a scratch directory of
// flat-coloured slides. SetUp does not start the program. Tests call launch() themselves, which
// leaves them room to alter the pictures first.
class WineIntro : public ::testing::Test {
  protected:
    void SetUp() override {
        std::string why;
        ASSERT_TRUE(prepareWinePrefix(&why)) << why;
        // Checked up front so that an unbuilt program is reported as such, not as a dialog that
        // never came.
        ASSERT_EQ(access(windowsExecutable().c_str(), R_OK), 0)
            << windowsExecutable() << " is missing: build the intro_windows target";
        server = startXvfb(screenWidth, screenHeight);
        ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        x = openDisplay(server.display);
        ASSERT_NE(x, nullptr);
        directory = makeTemporaryDirectory("wine");
        ASSERT_TRUE(writeFlatSlides(directory));
    }

    // Runs after a failed SetUp too, and gets Wine's output printed on a failure of either kind.
    void TearDown() override { endWineScenario(program, x, server, directory, HasFailure()); }

    // The log has to be `wine.log` in this directory, because endWineScenario reads it under that
    // name.
    void launch() {
        program = startIntroUnderWine(server.display, directory, directory + "/wine.log");
    }

    // Wine's first start in a prefix takes a few seconds; later ones well under one.
    std::optional<DialogOnScreen> waitForDialog() {
        std::string instead;
        std::optional<Window> found = waitForWindowOf(program, x, dialogTitle, 60s, &instead);
        if (!found) {
            // ASSERT macros need a function returning void, so the failure is recorded here and
            // the empty result tells the caller to stop.
            ADD_FAILURE() << instead;
            return std::nullopt;
        }
        const DialogOnScreen dialog = dialogOnScreen(x, *found);
        // An unpainted dialog marks the test as failed but is still returned, so the callers'
        // ASSERT passes and the test runs on.
        if (!waitUntil([&] { return dialogPainted(x, dialog); }, 20s))
            ADD_FAILURE() << "the dialog was not painted";
        return dialog;
    }

    void click(const DialogOnScreen& dialog, ScreenRect control) {
        clickControl(server.display, dialog, control);
    }

    // `control` is in the dialog's client coordinates, and onScreen shifts it to the root's before
    // the grab.
    Image grabClient(const DialogOnScreen& dialog, ScreenRect control) {
        return grabScreen(x, onScreen(dialog, control));
    }

    std::optional<int> waitForProgramExit(std::chrono::milliseconds bound = 60s) {
        return waitForExit(program, bound);
    }

    // Waits until the frame shows `corner` at the client's top-left and
    // `centre` at its middle.
    bool waitForSlides(ScreenRect client, Rgb corner, Rgb centre, std::chrono::milliseconds bound) {
        // The rose opens from the middle, so the corner still shows the current slide while the
        // centre already shows the next one. Both must match in the same poll. The offsets 400 and
        // 300 assume an 800 x 600 client.
        return waitUntil(
            [&] {
                return colourNear(pixelOnScreen(x, client.x + 6, client.y + 6), corner,
                                  tolerance) &&
                       colourNear(pixelOnScreen(x, client.x + 400, client.y + 300), centre,
                                  tolerance);
            },
            bound);
    }

    XServer server;
    Display* x = nullptr;
    std::string directory;
    ChildProcess program;
};

TEST_F(WineIntro, SetupDialogAppearsCentredWithFullscreenPreselected) {
    launch();
    std::optional<DialogOnScreen> dialog = waitForDialog();
    ASSERT_TRUE(dialog) << "no window \"" << dialogTitle << "\"";

    // Outer size: the nominal client enlarged by two dialog frames and a caption.
    EXPECT_GT(dialog->frame, 0);
    // The frame counts on both the left and the right side, while the caption adds only to the
    // height.
    EXPECT_EQ(dialog->rect.width, dialogClientWidth + 2 * dialog->frame);
    EXPECT_GT(dialog->caption, 0);
    EXPECT_EQ(dialog->rect.x, (screenWidth - dialog->rect.width) / 2);
    EXPECT_EQ(dialog->rect.y, (screenHeight - dialog->rect.height) / 2);

    // The checked radio button has a dot in its circle (left end of the control).
    const ScreenRect circle = {0, 8, 16, 14};
    // `circle` is relative to a radio button's own corner: for a control at 10,20 the grab covers
    // 16 x 14 pixels from 10,28. Each call grabs the screen anew, so the wait below sees changes.
    auto circleOf = [&](ScreenRect radio) {
        return grabClient(*dialog,
                          {radio.x + circle.x, radio.y + circle.y, circle.width, circle.height});
    };
    // Both buttons draw the same outline, so comparing their dark pixels isolates the dot without
    // needing a fixed count.
    EXPECT_GT(darkPixels(circleOf(fullscreenRadio)), darkPixels(circleOf(windowedRadio)))
        << "\"800x600x32\" is not the checked one";

    // Auto radio buttons of one group: checking one clears the other.
    click(*dialog, windowedRadio);
    // The click is handled asynchronously by the program, hence the polling.
    EXPECT_TRUE(waitUntil(
        [&] { return darkPixels(circleOf(windowedRadio)) > darkPixels(circleOf(fullscreenRadio)); },
        5s))
        << "\"Windowed\" did not take the check";

    click(*dialog, exitButton);
    EXPECT_EQ(waitForProgramExit(), std::optional<int>(0));
}

enum class QuitBy { ExitButton, AltF4, CloseBox };

// Serves both the printed parameter and the test's name. The default branch stands for CloseBox
// and gives every value a return.
const char* quitByName(QuitBy way) {
    switch (way) {
    case QuitBy::ExitButton:
        return "ExitButton";
    case QuitBy::AltF4:
        return "AltF4";
    default:
        return "CloseBox";
    }
}

void PrintTo(QuitBy way, std::ostream* out) {
    *out << quitByName(way);
}

// WineIntro already derives from Test, so the parameter comes in through WithParamInterface;
// TestWithParam would bring in a second Test base.
class WineIntroQuit : public WineIntro, public ::testing::WithParamInterface<QuitBy> {};

TEST_P(WineIntroQuit, EndsWithZeroAndNoPresentationWindowEverAppears) {
    launch();
    std::optional<DialogOnScreen> dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    switch (GetParam()) {
    case QuitBy::ExitButton:
        click(*dialog, exitButton);
        break;
    case QuitBy::AltF4:
        pressKey(server.display, dialog->window, "alt+F4");
        break;
    // Aims at the middle of a square as wide as the caption is high, just inside the frame. With x
    // 300, width 400, frame 3 and caption 20 the click lands at 300 + 400 - 3 - 10 = 687.
    case QuitBy::CloseBox:
        // The caption's rightmost button.
        clickAt(server.display,
                dialog->rect.x + dialog->rect.width - dialog->frame - dialog->caption / 2,
                dialog->rect.y + dialog->frame + dialog->caption / 2);
        break;
    }
    // Latched: once a poll has seen the window it stays true, even if the window is gone by the
    // next poll.
    bool presentationSeen = false;
    std::optional<int> code;
    waitUntil(
        [&] {
            // Looks for the window before asking for the exit code, so the poll that ends the wait
            // has looked too. The 0ms bound keeps the exit check from blocking between looks.
            presentationSeen = presentationSeen || windowExists(x, presentationTitle);
            code = waitForExit(program, 0ms);
            return code.has_value();
        },
        60s);
    // `code` is still empty if the program outlived the 60 seconds, and that fails here.
    EXPECT_EQ(code, std::optional<int>(0));
    EXPECT_FALSE(presentationSeen);
}

INSTANTIATE_TEST_SUITE_P(Ways, WineIntroQuit,
                         ::testing::Values(QuitBy::ExitButton, QuitBy::AltF4, QuitBy::CloseBox),
                         [](const ::testing::TestParamInfo<QuitBy>& way) {
                             return std::string(quitByName(way.param));
                         });

// Share of the middle row showing `colour`: how far the rose has opened.
int pixelsOfColourOnMiddleRow(Display* x, ScreenRect client, Rgb colour) {
    // A strip one pixel high at half the client's 600 rows, so the count runs from 0 to 800.
    Image row = grabScreen(x, {client.x, client.y + 300, 800, 1});
    int count = 0;
    for (const Rgb& p : row.pixels)
        count += colourNear(p, colour, tolerance) ? 1 : 0;
    return count;
}

// The windowed path from dialog to exit: window geometry first, then the colours of the first two
// slides, then the growth of the rose between two samples, and last Escape.
TEST_F(WineIntro, WindowedRunShowsTheSlidesThroughAGrowingRoseUntilEscape) {
    launch();
    std::optional<DialogOnScreen> dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    click(*dialog, windowedRadio);
    click(*dialog, runButton);

    std::string instead;
    std::optional<Window> presentation =
        waitForWindowOf(program, x, presentationTitle, 60s, &instead);
    ASSERT_TRUE(presentation) << instead;
    // The setup dialog must be gone by the time the presentation window exists.
    EXPECT_FALSE(windowExists(x, dialogTitle));
    std::optional<ScreenRect> client = presentationClient(x, *presentation, 20s);
    ASSERT_TRUE(client) << "no 800 x 600 client area";
    // Centred by the bare 800 x 600 rectangle; the frame enlarges it right and down.
    const ScreenRect outer = windowRectOnScreen(x, *presentation);
    // On this screen that is x = (1024 - 800) / 2 = 112 and y = (768 - 600) / 2 = 84.
    EXPECT_EQ(outer.x, (screenWidth - 800) / 2);
    EXPECT_EQ(outer.y, (screenHeight - 600) / 2);
    // The frame and caption measured on the dialog are taken to hold for this window as well.
    EXPECT_EQ(outer.width, 800 + 2 * dialog->frame);
    EXPECT_EQ(outer.height, 600 + 2 * dialog->frame + dialog->caption);

    const Rgb first = rgbOf(distinctSlideColours[0]);
    const Rgb second = rgbOf(distinctSlideColours[1]);
    // Waiting for this state first matters: the two samples below only mean something once the
    // rose is open with the second slide inside it.
    ASSERT_TRUE(waitForSlides(*client, first, second, 30s))
        << "the first slide with the second inside the rose did not show";
    const int openedBefore = pixelsOfColourOnMiddleRow(x, *client, second);
    usleep(1500 * 1000);
    const int openedAfter = pixelsOfColourOnMiddleRow(x, *client, second);
    // Unless the slide changed meanwhile (ten seconds in), the rose grew.
    if (colourNear(pixelOnScreen(x, client->x + 6, client->y + 6), first, tolerance)) {
        EXPECT_GT(openedAfter, openedBefore) << "the rose did not grow";
    }

    pressKey(server.display, *presentation, "Escape");
    EXPECT_EQ(waitForProgramExit(), std::optional<int>(0));
    EXPECT_FALSE(windowExists(x, presentationTitle));
}

TEST_F(WineIntro, MissingThirdPictureIsReportedAndThePresentationGoesOn) {
    // Done before launch(), so the program meets the gap from the start. std::remove gives 0 only
    // if it deleted the file, which also proves that the file was there.
    ASSERT_EQ(std::remove((directory + "/" + slideImageFiles[2]).c_str()), 0);
    launch();
    std::optional<DialogOnScreen> dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    click(*dialog, windowedRadio);
    click(*dialog, runButton);

    std::string instead;
    std::optional<Window> box = waitForWindowOf(program, x, errorTitle, 60s, &instead);
    ASSERT_TRUE(box) << instead;
    // The error box is dismissed before the presentation is looked for, since the program goes on
    // only after that.
    pressKey(server.display, *box, "Return");
    EXPECT_TRUE(waitUntil([&] { return !windowExists(x, errorTitle); }, 20s));

    std::optional<Window> presentation =
        waitForWindowOf(program, x, presentationTitle, 30s, &instead);
    ASSERT_TRUE(presentation) << instead;
    std::optional<ScreenRect> client = presentationClient(x, *presentation, 20s);
    ASSERT_TRUE(client);
    // Slides 0 and 1 loaded; from slide 2 on there are no textures: white.
    EXPECT_TRUE(waitForSlides(*client, rgbOf(distinctSlideColours[0]),
                              rgbOf(distinctSlideColours[1]), 30s));
    // The corner now has to show the second slide, which tells this state from the one just
    // checked. The longer bound leaves room for the first slide's ten seconds.
    EXPECT_TRUE(waitForSlides(*client, rgbOf(distinctSlideColours[1]), white, 40s))
        << "after ten seconds the unloaded third slide should show white through the rose";

    pressKey(server.display, *presentation, "Escape");
    EXPECT_EQ(waitForProgramExit(), std::optional<int>(0));
}

// The topmost of the root's viewable children, in stacking order.
Window topmostViewable(Display* x) {
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    Window top = 0;
    if (XQueryTree(x, DefaultRootWindow(x), &root, &parent, &children, &count)) {
        // XQueryTree lists children from bottom to top, so the last one that qualifies wins.
        // Windows a single pixel wide are passed over.
        for (unsigned int i = 0; i < count; ++i) {
            XWindowAttributes attributes;
            if (XGetWindowAttributes(x, children[i], &attributes) &&
                attributes.map_state == IsViewable && attributes.width > 1)
                top = children[i];
        }
        // The list belongs to Xlib and is null when the root has no children.
        if (children)
            XFree(children);
    }
    // Still 0, which is no window, if nothing qualified or the query failed.
    return top;
}

TEST_F(WineIntro, FullscreenOnALargerDisplayKeepsItsModeAndCoversTheTopLeft) {
    launch();
    std::optional<DialogOnScreen> dialog = waitForDialog();
    ASSERT_TRUE(dialog);
    click(*dialog, runButton); // "800x600x32" as preselected

    std::string instead;
    std::optional<Window> presentation =
        waitForWindowOf(program, x, presentationTitle, 60s, &instead);
    ASSERT_TRUE(presentation) << instead;
    // The whole window measures exactly 800 x 600, so it has no frame, and the same rectangle can
    // serve as the client area for waitForSlides below.
    const ScreenRect rect = windowRectOnScreen(x, *presentation);
    EXPECT_EQ(rect.x, 0);
    EXPECT_EQ(rect.y, 0);
    EXPECT_EQ(rect.width, 800);
    EXPECT_EQ(rect.height, 600);
    // Xvfb offers no 800 x 600 mode: the display stays as it was.
    const ScreenRect during = screenSize(x);
    EXPECT_EQ(during.width, screenWidth);
    EXPECT_EQ(during.height, screenHeight);
    // Covering the top left is not enough: no other viewable window may lie above it.
    EXPECT_EQ(topmostViewable(x), *presentation);

    ASSERT_TRUE(
        waitForSlides(rect, rgbOf(distinctSlideColours[0]), rgbOf(distinctSlideColours[1]), 30s));
    // The point 900,700 is right of column 800 and below row 600 but still on the 1024 x 768
    // screen. It is compared with each slide colour, so the test need not know what the desktop
    // looks like.
    const Rgb outside = pixelOnScreen(x, 900, 700);
    for (const Colour24& c : distinctSlideColours)
        EXPECT_FALSE(colourNear(outside, rgbOf(c), tolerance))
            << "the slide reaches past 800 x 600";

    pressKey(server.display, *presentation, "Escape");
    EXPECT_EQ(waitForProgramExit(), std::optional<int>(0));
    // Read again after the exit, because a mode change could also happen on the way out.
    const ScreenRect after = screenSize(x);
    EXPECT_EQ(after.width, screenWidth);
    EXPECT_EQ(after.height, screenHeight);
}

} // namespace
} // namespace windows_testing
