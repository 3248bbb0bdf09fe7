// What buttons look like on the screen: the classic bevel, its pressed
// state, the focus rectangle, the radio mark and text in the control's font.
#include <gtest/gtest.h>

#include "layer_test_session.h"
#include "test_window.h"

#include "controls/classic_drawing.h"
#include "window/window_record.h"

#include <optional>

// The layer's internals under test.
using namespace layer;

namespace {

using layer_test::near;
using layer_test::pumpUntil;
using testing_support::Image;
using testing_support::TestWindow;
using testing_support::TestWindowOptions;

// Used both to create the button and to place the pixel probes, so the right edge is column 99 and
// the bottom edge row 29.
constexpr int buttonWidth = 100, buttonHeight = 30;

class ButtonLookTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(layer_test::startSession());
        parentWindow.emplace(
            TestWindowOptions()
                .withStyle(WS_POPUP)
                .withCaption("Button look")
                .at(50, 50, 300, 200)
                .withBackground(static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH))));
        parent = parentWindow->handle();
        push = CreateWindowExA(0, "BUTTON", "Run", WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 10, 10,
                               buttonWidth, buttonHeight, parent, reinterpret_cast<HMENU>(1),
                               nullptr, nullptr);
        radio =
            CreateWindowExA(0, "BUTTON", "Windowed", WS_CHILD | WS_VISIBLE | BS_AUTORADIOBUTTON, 10,
                            60, 120, 30, parent, reinterpret_cast<HMENU>(2), nullptr, nullptr);
        group = CreateWindowExA(0, "BUTTON", "Video Mode", WS_CHILD | WS_VISIBLE | BS_GROUPBOX, 150,
                                10, 140, 100, parent, reinterpret_cast<HMENU>(3), nullptr, nullptr);
        ASSERT_TRUE(parent && push && radio && group);
        ShowWindow(parent, SW_SHOW);
        ASSERT_TRUE(pumpUntil(layer_test::allPainted));
    }

    // The window's pixels once it has repainted and they satisfy `ready`.
    Image settled(HWND window, const std::function<bool(const Image&)>& ready) {
        // The result of the wait is ignored on purpose of the probes: after five seconds the last
        // grabbed image is returned, and the caller's expectations then fail on its pixels. An
        // image that was never grabbed stays as constructed.
        Image image;
        pumpUntil(
            [&] {
                // A grab before painting has finished could still show the previous state, so
                // ready is asked only about painted windows.
                if (!layer_test::allPainted())
                    return false;
                image = layer_test::grabWindow(window);
                return ready(image);
            },
            std::chrono::seconds(5));
        return image;
    }

    // The columns of the button's face (inside bevel and focus rectangle) holding text.
    static int textSpan(const Image& image) {
        // Both stay at -1 when no column holds dark pixels, which gives a span of 0. With text
        // from column 30 to column 69 the span is 69 - 30 + 1 = 40.
        int first = -1, last = -1;
        for (int x = 5; x < image.width - 5; ++x)
            if (layer_test::darkPixels(image, x, 5, x + 1, image.height - 5) > 0) {
                if (first < 0)
                    first = x;
                // Moves on with each dark column, so the gaps between letters count as part of the
                // span.
                last = x;
            }
        return first < 0 ? 0 : last - first + 1;
    }

    std::optional<TestWindow> parentWindow;
    HWND parent = nullptr, push = nullptr, radio = nullptr, group = nullptr;
};

TEST_F(ButtonLookTest, PushButtonIsRaisedWithTextInTheMiddle) {
    const Image image = settled(push, [](const Image&) { return true; });
    ASSERT_EQ(image.width, buttonWidth);
    // Edges are probed at their middle, away from the corners where lit and shaded lines meet.
    const int midY = buttonHeight / 2, midX = buttonWidth / 2;
    EXPECT_TRUE(near(image.at(0, midY), classic::highlight));
    EXPECT_TRUE(near(image.at(midX, 0), classic::highlight));
    EXPECT_TRUE(near(image.at(1, midY), classic::light));
    EXPECT_TRUE(near(image.at(buttonWidth - 1, midY), classic::darkShadow));
    EXPECT_TRUE(near(image.at(midX, buttonHeight - 1), classic::darkShadow));
    EXPECT_TRUE(near(image.at(buttonWidth - 2, midY), classic::shadow));
    EXPECT_TRUE(near(image.at(5, 5), classic::face));
    EXPECT_GT(layer_test::darkPixels(image, 30, 8, 70, 22), 10) << "the caption";
    EXPECT_EQ(layer_test::darkPixels(image, 3, 3, 20, 27), 0) << "nothing left of the caption";
}

TEST_F(ButtonLookTest, HeldButtonLooksPressed) {
    layer_test::moveTo(push, buttonWidth / 2, buttonHeight / 2);
    layer_test::pressButton();
    // The image is taken while the pointer still holds the button, and the release follows only
    // afterwards, since it would raise the button again.
    const Image image = settled(
        push, [](const Image& i) { return near(i.at(0, buttonHeight / 2), classic::darkShadow); });
    layer_test::releaseButton();
    ASSERT_EQ(image.width, buttonWidth);
    EXPECT_TRUE(near(image.at(0, buttonHeight / 2), classic::darkShadow));
    EXPECT_TRUE(near(image.at(buttonWidth / 2, 0), classic::darkShadow));
    EXPECT_TRUE(near(image.at(1, buttonHeight / 2), classic::shadow));
}

TEST_F(ButtonLookTest, FocusedButtonShowsADottedRectangle) {
    // Row 3 alone is counted, from column 4 up to but not including 96. That is 92 columns, so a
    // line with every other pixel set has about 46 dark ones.
    auto dotsOnRow3 = [](const Image& image) {
        return layer_test::darkPixels(image, 4, 3, buttonWidth - 4, 4);
    };
    const Image before = settled(push, [](const Image&) { return true; });
    EXPECT_EQ(dotsOnRow3(before), 0);
    SetFocus(push);
    const Image focused = settled(push, [&](const Image& i) { return dotsOnRow3(i) > 0; });
    // Every other pixel along the line.
    EXPECT_NEAR(dotsOnRow3(focused), (buttonWidth - 8) / 2, 2);
    // With alternating dots, one of two neighbouring pixels must show the face. Either may be it,
    // so the test does not depend on where the pattern starts.
    EXPECT_TRUE(near(focused.at(buttonWidth / 2, 3), classic::face) ||
                near(focused.at(buttonWidth / 2 + 1, 3), classic::face));
}

TEST_F(ButtonLookTest, RadioMarkShowsItsDotWhenChecked) {
    // The mark is 12 pixels high and centred in the 30-pixel control: its top is row 9, and the
    // probes at markTop + 6 read row 15.
    const int markTop = (30 - 12) / 2;
    const Image unchecked = settled(radio, [](const Image&) { return true; });
    EXPECT_TRUE(near(unchecked.at(6, markTop + 6), classic::window));
    EXPECT_TRUE(near(unchecked.at(0, markTop + 6), classic::shadow)) << "the shaded left rim";
    EXPECT_TRUE(near(unchecked.at(11, markTop + 6), classic::highlight)) << "the lit right rim";
    CheckDlgButton(parent, 2, BST_CHECKED);
    // Waits for the dark centre, because the image grabbed first could predate the repaint.
    const Image checked =
        settled(radio, [&](const Image& i) { return near(i.at(6, markTop + 6), classic::text); });
    EXPECT_TRUE(near(checked.at(5, markTop + 5), classic::text));
    EXPECT_TRUE(near(checked.at(6, markTop + 6), classic::text));
    EXPECT_GT(layer_test::darkPixels(checked, 16, 0, 120, 30), 10) << "the text right of the mark";
}

TEST_F(ButtonLookTest, GroupBoxFrameIsEtchedAndBrokenByItsText) {
    const Image image = settled(group, [](const Image&) { return true; });
    // The frame's left edge: a shaded line with a lit one right of it.
    EXPECT_TRUE(near(image.at(0, 50), classic::shadow));
    EXPECT_TRUE(near(image.at(1, 50), classic::highlight));
    // The bottom edge is etched the same way, shaded line first: in a box 100 pixels high these
    // are rows 98 and 99.
    EXPECT_TRUE(near(image.at(70, image.height - 2), classic::shadow));
    EXPECT_TRUE(near(image.at(70, image.height - 1), classic::highlight));
    EXPECT_GT(layer_test::darkPixels(image, 6, 0, 80, 16), 10) << "the caption at the top left";
}

TEST_F(ButtonLookTest, TextFollowsTheFontItIsGiven) {
    auto font = [](int height) {
        return CreateFontA(height, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                           OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS,
                           "Arial");
    };
    // A negative height asks for the character height instead of the cell height, so the second
    // font is twice the size of the first.
    HFONT small = font(-10), large = font(-20);
    SendMessageA(push, WM_SETFONT, reinterpret_cast<WPARAM>(small), TRUE);
    // Grabbed before the larger font is set, as its span is the yardstick for the wait below.
    const Image narrow = settled(push, [](const Image&) { return true; });
    // Redraw TRUE repaints without any other prompt.
    SendMessageA(push, WM_SETFONT, reinterpret_cast<WPARAM>(large), TRUE);
    const int narrowSpan = textSpan(narrow);
    const Image wide = settled(push, [&](const Image& i) { return textSpan(i) > narrowSpan; });
    EXPECT_GT(narrowSpan, 8);
    // Twice the font size should give roughly twice the span. Asking for half as much again leaves
    // room for rounding: a span of 20 must grow beyond 30.
    EXPECT_GT(textSpan(wide), narrowSpan * 3 / 2);
    // Antialiased: edges of the letters in between text and face colour.
    int between = 0;
    // Counts red values from 0x21 to 0x9F, which leaves out nearly black text pixels and the
    // lighter ones.
    for (const auto& p : wide.pixels)
        if (p.r > 0x20 && p.r < 0xA0)
            ++between;
    EXPECT_GT(between, 5);
    // Resets the button to the default font before the handles are deleted, so it does not keep
    // one that is gone.
    SendMessageA(push, WM_SETFONT, 0, FALSE);
    DeleteObject(small);
    DeleteObject(large);
}

TEST_F(ButtonLookTest, DeletedFontFallsBackToTheDefault) {
    HFONT font =
        CreateFontA(-16, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "Arial");
    SendMessageA(push, WM_SETFONT, reinterpret_cast<WPARAM>(font), TRUE);
    // Lets the button draw with the font once, so the deletion hits a font that has already been
    // in use.
    settled(push, [](const Image&) { return true; });
    DeleteObject(font);
    // Deleting a font repaints nothing by itself, so the button is invalidated to make it draw
    // without the font.
    InvalidateRect(push, nullptr, TRUE);
    const Image image = settled(push, [](const Image& i) {
        return layer_test::darkPixels(i, 5, 5, buttonWidth - 5, buttonHeight - 5) > 10;
    });
    EXPECT_GT(layer_test::darkPixels(image, 5, 5, buttonWidth - 5, buttonHeight - 5), 10);
}

} // namespace
