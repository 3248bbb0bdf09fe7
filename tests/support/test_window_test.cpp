// The test window keeps what its procedure heard, in order and from the
// first message on, answers what it is told to, shares one class per look
// and is destroyed once, by its owner or by whoever destroyed it first.
#include <gtest/gtest.h>

#include "layer_test_session.h"
#include "test_window.h"

#include <algorithm>
#include <string>
#include <vector>

namespace {

using testing_support::ReceivedMessage;
using testing_support::TestWindow;
using testing_support::TestWindowOptions;

class TestWindowTest : public ::testing::Test {
  protected:
    void SetUp() override { ASSERT_TRUE(layer_test::startSession()); }
};

size_t indexOf(const std::vector<ReceivedMessage>& messages, UINT message) {
    return static_cast<size_t>(
        std::find_if(messages.begin(), messages.end(),
                     [message](const ReceivedMessage& m) { return m.message == message; }) -
        messages.begin());
}

TEST_F(TestWindowTest, KeepsEveryMessageInOrderFromItsCreation) {
    TestWindow window(TestWindowOptions().withCaption("Heard"));
    ASSERT_NE(window.handle(), nullptr);
    const std::vector<ReceivedMessage> made = window.messages();
    EXPECT_LT(indexOf(made, WM_CREATE), made.size())
        << "WM_CREATE comes before CreateWindowExA returns";

    window.forgetMessages();
    SendMessageA(window.handle(), WM_USER + 1, 5, 6);
    SendMessageA(window.handle(), WM_USER + 2, 7, 8);
    SendMessageA(window.handle(), WM_USER + 1, 9, 10);
    const std::vector<ReceivedMessage>& heard = window.messages();
    ASSERT_EQ(heard.size(), 3u);
    const ReceivedMessage expected[] = {
        {WM_USER + 1, 5, 6}, {WM_USER + 2, 7, 8}, {WM_USER + 1, 9, 10}};
    for (size_t i = 0; i < heard.size(); ++i) {
        SCOPED_TRACE("message " + std::to_string(i));
        EXPECT_EQ(heard[i].message, expected[i].message);
        EXPECT_EQ(heard[i].wParam, expected[i].wParam);
        EXPECT_EQ(heard[i].lParam, expected[i].lParam);
    }
    EXPECT_EQ(window.count(WM_USER + 1), 2u);
    ASSERT_EQ(window.messages(WM_USER + 2).size(), 1u);
    EXPECT_EQ(window.messages(WM_USER + 2)[0].lParam, 8);
}

TEST_F(TestWindowTest, AnswersWhatItIsToldAndLeavesTheRestToTheDefault) {
    TestWindow keeping(TestWindowOptions().answering(testing_support::answerZeroTo(WM_CLOSE)));
    TestWindow closing;
    HWND closed = closing.handle();
    ASSERT_NE(keeping.handle(), nullptr);
    ASSERT_NE(closed, nullptr);
    SendMessageA(keeping.handle(), WM_CLOSE, 0, 0);
    SendMessageA(closed, WM_CLOSE, 0, 0);
    EXPECT_TRUE(IsWindow(keeping.handle()));
    // DefWindowProcA destroyed it: the owner knows, and what it heard stays.
    EXPECT_FALSE(IsWindow(closed));
    EXPECT_EQ(closing.handle(), nullptr);
    EXPECT_EQ(closing.count(WM_CLOSE), 1u);
    EXPECT_EQ(closing.count(WM_NCDESTROY), 1u);
}

TEST_F(TestWindowTest, IsDestroyedWithItsOwnerAndOnlyOnce) {
    HWND topLevel = nullptr, child = nullptr;
    {
        TestWindow parent(TestWindowOptions().withStyle(WS_POPUP | WS_VISIBLE));
        TestWindow inside(TestWindowOptions().withStyle(WS_CHILD).childOf(parent.handle(), 3));
        topLevel = parent.handle();
        child = inside.handle();
        ASSERT_NE(topLevel, nullptr);
        ASSERT_NE(child, nullptr);
        EXPECT_EQ(GetDlgItem(topLevel, 3), child);
        // The parent takes its child along; the child's owner then has nothing to do.
        EXPECT_TRUE(DestroyWindow(topLevel));
        EXPECT_EQ(inside.handle(), nullptr);
        EXPECT_EQ(inside.count(WM_NCDESTROY), 1u);
    }
    EXPECT_FALSE(IsWindow(child));
    {
        TestWindow owned;
        topLevel = owned.handle();
        ASSERT_TRUE(IsWindow(topLevel));
    }
    EXPECT_FALSE(IsWindow(topLevel));
}

TEST_F(TestWindowTest, SharesOneClassPerLook) {
    const HBRUSH black = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    TestWindow plain, alsoPlain;
    TestWindow dark(TestWindowOptions().withBackground(black));
    TestWindow alsoDark(TestWindowOptions().withBackground(black));
    EXPECT_NE(plain.windowClass(), 0);
    EXPECT_EQ(plain.windowClass(), alsoPlain.windowClass());
    EXPECT_EQ(dark.windowClass(), alsoDark.windowClass());
    EXPECT_NE(plain.windowClass(), dark.windowClass());
}

} // namespace
