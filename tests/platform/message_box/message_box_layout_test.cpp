// Breaking a message box's text into lines and fitting the box around it.
#include <gtest/gtest.h>

#include "layer_test_session.h"

#include "controls/classic_drawing.h"
#include "font/font_object.h"
#include "message_box/message_box_layout.h"

// The layer's internals under test.
using namespace layer;

namespace {

class MessageBoxLayoutTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(layer_test::startSession());
        font = defaultGuiFont();
        ASSERT_NE(font, nullptr);
    }
    int width(const std::string& text) const { return measureTextLine(font, text, false).width; }
    HFONT font = nullptr;
};

TEST_F(MessageBoxLayoutTest, LinesBreakAtNewlinesAndToFit) {
    struct Case {
        std::string text;
        int maxWidthInCharsOf; // wrap width: the width of this many "x"
        std::vector<std::string> expected;
    };
    const std::vector<Case> cases = {
        {"one line", 100, {"one line"}},
        {"first\nsecond", 100, {"first", "second"}},
        {"windows\r\nnewline", 100, {"windows", "newline"}},
        {"ends with newline\n", 100, {"ends with newline", ""}},
        {"aaaa bbbb cccc dddd", 10, {"aaaa bbbb", "cccc dddd"}},
        {"averyveryverylongword short", 5, {"averyveryverylongword", "short"}},
        {"", 10, {""}},
    };
    for (const Case& c : cases) {
        const int maxWidth = width(std::string(static_cast<size_t>(c.maxWidthInCharsOf), 'x'));
        EXPECT_EQ(breakLines(font, c.text, maxWidth), c.expected) << c.text;
    }
}

TEST_F(MessageBoxLayoutTest, BoxFitsTextSignButtonAndCaption) {
    const std::string text = "Can't load texture image";
    const MessageBoxLayout withSign = layOutMessageBox(font, text, "Title", true, 600);
    const MessageBoxLayout without = layOutMessageBox(font, text, "Title", false, 600);
    EXPECT_GT(withSign.textX, withSign.signX + signSize);
    EXPECT_GE(withSign.clientWidth, withSign.textX + width(text));
    EXPECT_LT(without.textX, withSign.textX);
    EXPECT_LT(without.clientWidth, withSign.clientWidth);
    // The button below everything, in the middle.
    EXPECT_GE(withSign.button.top, withSign.signY + signSize);
    EXPECT_LE(withSign.button.bottom, withSign.clientHeight);
    EXPECT_NEAR(withSign.button.left + withSign.button.right, withSign.clientWidth, 1);
    // A long caption widens the box; the text keeps its place.
    const MessageBoxLayout longCaption =
        layOutMessageBox(font, "x", std::string(80, 'W'), true, 600);
    EXPECT_GT(longCaption.clientWidth, width(std::string(80, 'W')));
    // Text taller than the sign pushes the button down.
    const MessageBoxLayout tall = layOutMessageBox(font, "1\n2\n3\n4\n5\n6", "T", true, 600);
    EXPECT_EQ(tall.lines.size(), 6u);
    EXPECT_GE(tall.button.top, tall.textY + 6 * tall.lineHeight);
}

} // namespace
