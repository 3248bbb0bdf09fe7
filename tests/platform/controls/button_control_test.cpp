// The button class through the real API, under Xvfb, with real pointer and
// keyboard input from xdotool: clicks, pressing and leaving, radio groups,
// the space bar, check state messages, and what the buttons look like.
#include <gtest/gtest.h>

#include "layer_test_session.h"
#include "test_window.h"

#include "window/window_record.h"

#include <optional>
#include <string>
#include <vector>

namespace {

using layer_test::pumpUntil;
using testing_support::TestWindow;
using testing_support::TestWindowOptions;

// These ids are given to the children at creation and come back in the low word of each command's
// wParam.
constexpr int Push = 10, RadioA = 21, RadioB = 22, RadioC = 23, RadioD = 24, Group = 30;

constexpr int pushX = 10, pushY = 10, pushWidth = 100, pushHeight = 30;

class ButtonTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(layer_test::startSession());
        parentWindow.emplace(TestWindowOptions()
                                 .withStyle(WS_POPUP)
                                 .withCaption("Button test")
                                 .at(100, 100, 400, 300)
                                 .withBackground(static_cast<HBRUSH>(GetStockObject(LTGRAY_BRUSH)))
                                 .answering(testing_support::answerZeroTo(WM_COMMAND)));
        parent = parentWindow->handle();
        ASSERT_NE(parent, nullptr);
        push =
            child("Press", BS_PUSHBUTTON | WS_TABSTOP, Push, pushX, pushY, pushWidth, pushHeight);
        // A and B form one group; C starts another that D belongs to.
        radioA = child("Alpha", BS_AUTORADIOBUTTON | WS_TABSTOP, RadioA, 10, 60, 120, 20);
        radioB = child("Beta", BS_AUTORADIOBUTTON | WS_TABSTOP, RadioB, 10, 90, 120, 20);
        radioC =
            child("Gamma", BS_AUTORADIOBUTTON | WS_TABSTOP | WS_GROUP, RadioC, 10, 120, 120, 20);
        radioD = child("Delta", BS_AUTORADIOBUTTON | WS_TABSTOP, RadioD, 10, 150, 120, 20);
        group = child("Frame", BS_GROUPBOX, Group, 200, 10, 180, 100);
        ShowWindow(parent, SW_SHOW);
        ASSERT_TRUE(pumpUntil(layer_test::allPainted));
    }

    // What the parent heard of its buttons, in order.
    std::vector<testing_support::ReceivedMessage> commands() const {
        return parentWindow->messages(WM_COMMAND);
    }

    HWND child(const char* text, DWORD style, int id, int x, int y, int w, int h) {
        // For a child window the menu parameter carries the control id, hence the cast from int by
        // way of intptr_t.
        HWND control =
            CreateWindowExA(0, "BUTTON", text, WS_CHILD | WS_VISIBLE | style, x, y, w, h, parent,
                            reinterpret_cast<HMENU>(static_cast<intptr_t>(id)), nullptr, nullptr);
        EXPECT_NE(control, nullptr) << text;
        return control;
    }

    static bool pushed(HWND button) {
        return (SendMessageA(button, BM_GETSTATE, 0, 0) & BST_PUSHED) != 0;
    }
    static UINT checked(HWND button) {
        return static_cast<UINT>(SendMessageA(button, BM_GETCHECK, 0, 0));
    }
    // Clicks the push button and waits for its command: everything input
    // before it has been handled by then.
    void clickPushAndWait() {
        const size_t before = commands().size();
        layer_test::clickAt(push, pushWidth / 2, pushHeight / 2);
        ASSERT_TRUE(pumpUntil([&] { return commands().size() > before; }));
    }

    std::optional<TestWindow> parentWindow;
    HWND parent = nullptr, push = nullptr, radioA = nullptr, radioB = nullptr, radioC = nullptr,
         radioD = nullptr, group = nullptr;
};

TEST_F(ButtonTest, ClickSendsCommandWithIdNotificationAndHandle) {
    layer_test::clickAt(push, pushWidth / 2, pushHeight / 2);
    ASSERT_TRUE(pumpUntil([this] { return !commands().empty(); }));
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0].wParam, MAKEWPARAM(Push, BN_CLICKED));
    EXPECT_EQ(commands()[0].lParam, reinterpret_cast<LPARAM>(push));
    EXPECT_EQ(GetFocus(), push);
    EXPECT_FALSE(pushed(push));
}

TEST_F(ButtonTest, PressThenReleaseOutsideOnlyTakesTheFocus) {
    layer_test::moveTo(push, pushWidth / 2, pushHeight / 2);
    layer_test::pressButton();
    ASSERT_TRUE(pumpUntil([&] { return pushed(push); }));
    EXPECT_EQ(GetFocus(), push);
    // Leaving the button while held shows it raised again.
    layer_test::moveTo(parent, 300, 250);
    ASSERT_TRUE(pumpUntil([&] { return !pushed(push); }));
    layer_test::releaseButton();
    // The next command comes from a click on a radio button: nothing came before it.
    layer_test::clickAt(radioA, 5, 10);
    ASSERT_TRUE(pumpUntil([this] { return !commands().empty(); }));
    EXPECT_EQ(commands()[0].wParam, MAKEWPARAM(RadioA, BN_CLICKED));
}

TEST_F(ButtonTest, ComingBackOverTheButtonBeforeReleasingClicks) {
    layer_test::moveTo(push, 5, 5);
    layer_test::pressButton();
    layer_test::moveTo(parent, 300, 250);
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == push && !pushed(push); }));
    layer_test::moveTo(push, pushWidth - 5, pushHeight - 5);
    ASSERT_TRUE(pumpUntil([&] { return pushed(push); }));
    layer_test::releaseButton();
    ASSERT_TRUE(pumpUntil([this] { return !commands().empty(); }));
    EXPECT_EQ(commands()[0].wParam, MAKEWPARAM(Push, BN_CLICKED));
}

TEST_F(ButtonTest, AutoRadioButtonsClearTheOthersOfTheirGroupOnly) {
    struct Step {
        int clicked;
        UINT a, b, c, d; // check states after the click
    };
    const Step steps[] = {
        {RadioA, 1, 0, 0, 0}, {RadioB, 0, 1, 0, 0}, {RadioC, 0, 1, 1, 0},
        {RadioD, 0, 1, 0, 1}, {RadioA, 1, 0, 0, 1}, {RadioA, 1, 0, 0, 1},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE("click on " + std::to_string(step.clicked));
        const size_t before = commands().size();
        layer_test::clickAt(GetDlgItem(parent, step.clicked), 5, 10);
        // A click that brought no command leaves its step; the next step is clicked all the same.
        const bool commanded = pumpUntil([&] { return commands().size() > before; });
        EXPECT_TRUE(commanded) << step.clicked;
        if (!commanded)
            continue;
        EXPECT_EQ(commands().back().wParam, MAKEWPARAM(step.clicked, BN_CLICKED));
        EXPECT_EQ(checked(radioA), step.a) << "after " << step.clicked;
        EXPECT_EQ(checked(radioB), step.b) << "after " << step.clicked;
        EXPECT_EQ(checked(radioC), step.c) << "after " << step.clicked;
        EXPECT_EQ(checked(radioD), step.d) << "after " << step.clicked;
    }
}

TEST_F(ButtonTest, CheckStateSetByMessageLeavesTheGroupAlone) {
    EXPECT_TRUE(CheckDlgButton(parent, RadioA, BST_CHECKED));
    EXPECT_TRUE(CheckDlgButton(parent, RadioB, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(parent, RadioA), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent, RadioB), BST_CHECKED);
    EXPECT_TRUE(CheckDlgButton(parent, RadioA, BST_UNCHECKED));
    EXPECT_EQ(IsDlgButtonChecked(parent, RadioA), BST_UNCHECKED);
    // Push buttons and group boxes have no check state; missing ids have nothing.
    CheckDlgButton(parent, Push, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(parent, Push), BST_UNCHECKED);
    EXPECT_FALSE(CheckDlgButton(parent, 999, BST_CHECKED));
    EXPECT_EQ(IsDlgButtonChecked(parent, 999), 0u);
    EXPECT_TRUE(commands().empty()) << "setting a check state is no click";
}

TEST_F(ButtonTest, ButtonClickMessageActsLikeAClick) {
    CheckDlgButton(parent, RadioA, BST_CHECKED);
    SendMessageA(radioB, BM_CLICK, 0, 0);
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0].wParam, MAKEWPARAM(RadioB, BN_CLICKED));
    EXPECT_EQ(commands()[0].lParam, reinterpret_cast<LPARAM>(radioB));
    EXPECT_EQ(checked(radioA), 0u);
    EXPECT_EQ(checked(radioB), 1u);
    EXPECT_FALSE(pushed(radioB));
}

TEST_F(ButtonTest, StateMessagesReportPushedFocusAndCheck) {
    SendMessageA(push, BM_SETSTATE, TRUE, 0);
    EXPECT_EQ(SendMessageA(push, BM_GETSTATE, 0, 0) & BST_PUSHED, BST_PUSHED);
    SendMessageA(push, BM_SETSTATE, FALSE, 0);
    EXPECT_EQ(SendMessageA(push, BM_GETSTATE, 0, 0) & BST_PUSHED, 0);
    SetFocus(radioC);
    CheckDlgButton(parent, RadioC, BST_CHECKED);
    EXPECT_EQ(SendMessageA(radioC, BM_GETSTATE, 0, 0), BST_FOCUS | BST_CHECKED);
    SetFocus(push);
    EXPECT_EQ(SendMessageA(radioC, BM_GETSTATE, 0, 0), BST_CHECKED);
    EXPECT_TRUE(commands().empty());
}

TEST_F(ButtonTest, SpaceBarPressesOnKeyDownAndClicksOnKeyUp) {
    ASSERT_TRUE(layer_test::focusTopLevel(parent));
    SetFocus(push);
    layer_test::keyDown("space");
    ASSERT_TRUE(pumpUntil([&] { return pushed(push); }));
    EXPECT_TRUE(commands().empty());
    layer_test::keyUp("space");
    ASSERT_TRUE(pumpUntil([this] { return !commands().empty(); }));
    EXPECT_EQ(commands()[0].wParam, MAKEWPARAM(Push, BN_CLICKED));
    EXPECT_FALSE(pushed(push));
}

TEST_F(ButtonTest, SpaceBarOnARadioButtonChecksIt) {
    ASSERT_TRUE(layer_test::focusTopLevel(parent));
    CheckDlgButton(parent, RadioA, BST_CHECKED);
    SetFocus(radioB);
    layer_test::typeKeys({"space"});
    ASSERT_TRUE(pumpUntil([this] { return !commands().empty(); }));
    EXPECT_EQ(commands()[0].wParam, MAKEWPARAM(RadioB, BN_CLICKED));
    EXPECT_EQ(checked(radioA), 0u);
    EXPECT_EQ(checked(radioB), 1u);
}

TEST_F(ButtonTest, OtherKeysDoNothing) {
    ASSERT_TRUE(layer_test::focusTopLevel(parent));
    SetFocus(push);
    layer_test::typeKeys({"Return", "Tab", "Escape", "Down", "a"});
    clickPushAndWait();
    EXPECT_EQ(commands().size(), 1u) << "only the click";
}

TEST_F(ButtonTest, GroupBoxTakesNoInput) {
    SetFocus(radioD);
    layer_test::clickAt(group, 90, 60);
    clickPushAndWait();
    ASSERT_EQ(commands().size(), 1u);
    EXPECT_EQ(commands()[0].wParam, MAKEWPARAM(Push, BN_CLICKED));
    layer_test::moveTo(group, 90, 60);
    layer_test::pressButton();
    layer_test::releaseButton();
    SetFocus(radioD);
    layer_test::pumpFor(std::chrono::milliseconds(300));
    EXPECT_EQ(GetFocus(), radioD);
}

TEST_F(ButtonTest, FontIsKeptAndNullMeansTheDefault) {
    EXPECT_EQ(SendMessageA(push, WM_GETFONT, 0, 0), 0);
    HFONT font =
        CreateFontA(-20, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "Arial");
    ASSERT_NE(font, nullptr);
    SendMessageA(push, WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    EXPECT_EQ(SendMessageA(push, WM_GETFONT, 0, 0), reinterpret_cast<LRESULT>(font));
    // The button goes before its font, so no control is left holding a deleted handle.
    DestroyWindow(parent);
    DeleteObject(font);
}

} // namespace
