// MessageBoxA: answered from outside with real keys, clicks and closes in a
// process of its own (with and without a window manager), its look and
// place, and, in this process, its loop's handling of other windows'
// messages and of a quit request.
#include <gtest/gtest.h>

#include "layer_test_session.h"
#include "test_window.h"

#include "child_process.h"
#include "controls/classic_drawing.h"
#include "window/window_record.h"

#include <X11/Xatom.h>
#include <unistd.h>

#include <algorithm>
#include <optional>

// The layer's internals under test.
using namespace layer;

namespace {

using namespace testing_support;

// Also the title by which the box is found, both in the runner process and in this one, so it must
// equal the caption that the runner passes to MessageBoxA.
const char caption[] = "OpenGL init. error !";

enum class Answer { Return, Space, Escape, ClickOk, AltF4, DeleteWindowMessage, CloseBox };

struct AnswerCase {
    const char* name;
    Answer answer;
    bool windowManager;
};

std::string caseName(const ::testing::TestParamInfo<AnswerCase>& info) {
    return info.param.name;
}

void PrintTo(const AnswerCase& c, std::ostream* out) {
    *out << c.name;
}

// A box in a runner process on the session's display.
class BoxProcess {
  public:
    // Starts the runner and waits up to 20 seconds for a window with the caption. False means that
    // no box appeared; box is then still 0, but process is already set, so the destructor can stop
    // the runner.
    bool start(const std::string& mode = "plain") {
        SpawnOptions options;
        options.environment = {"DISPLAY=" + layer_test::display(), "RUNNER_MODE=" + mode};
        process = spawnProcess({MESSAGE_BOX_RUNNER}, options);
        auto found = findWindow(layer_test::probe(), caption, std::chrono::seconds(20));
        if (!found)
            return false;
        box = *found;
        return true;
    }
    // Runs also when a failed ASSERT leaves the test early, so a box nobody answered does not stay
    // on the display for the next test.
    ~BoxProcess() { stopProcess(process); }

    // The box asks for the keyboard itself once shown.
    bool hasKeyboardFocus() const {
        // Focus arrives some time after the window does, so this polls. Tests that send keys wait
        // for it first, because the keys go to whichever window has the focus.
        return waitUntil(
            [&] {
                Window focus = 0;
                int revert = 0;
                XGetInputFocus(layer_test::probe(), &focus, &revert);
                return focus == box;
            },
            std::chrono::seconds(5));
    }
    // Takes the box's single child window as the OK button. If the query fails or the number of
    // children is not one, the rectangle is returned as constructed, so a caller about to click
    // checks its width first.
    ScreenRect okButton() const {
        Window root = 0, parent = 0, *children = nullptr;
        unsigned int count = 0;
        ScreenRect rect;
        if (XQueryTree(layer_test::probe(), box, &root, &parent, &children, &count) && count == 1)
            rect = windowRectOnScreen(layer_test::probe(), children[0]);
        // Xlib allocates the child list and leaves freeing it to the caller, whatever the count
        // was.
        if (children)
            XFree(children);
        return rect;
    }
    std::optional<int> exitCode() { return waitForExit(process, std::chrono::seconds(10)); }

    ChildProcess process;
    Window box = 0;
};

void click(int x, int y) {
    // With --sync xdotool waits for the pointer to arrive, so that the click lands at the new
    // place.
    xdotool(layer_test::display(),
            {"mousemove", "--sync", std::to_string(x), std::to_string(y), "click", "1"});
}

// Sends the message by which a window manager asks a window to close, so that this path can be
// tested with no window manager running.
void sendDeleteWindow(Window w) {
    Display* x = layer_test::probe();
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = XInternAtom(x, "WM_PROTOCOLS", False);
    event.xclient.format = 32;
    event.xclient.data.l[0] = static_cast<long>(XInternAtom(x, "WM_DELETE_WINDOW", False));
    event.xclient.data.l[1] = CurrentTime;
    // With an empty event mask the server delivers the event to the client that created the
    // window, here the runner.
    XSendEvent(x, w, False, NoEventMask, &event);
    // Nothing here waits for a reply, so without the flush the event could stay in Xlib's buffer
    // while the test waits for the runner to exit.
    XFlush(x);
}

// openbox's close button: the right end of the title bar, inside the frame's
// border, as its default layout puts it.
void clickCloseBox(Window w) {
    const std::vector<long> extents =
        cardinalListProperty(layer_test::probe(), w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    // A failed ASSERT leaves only this function; the calling test goes on to its check of the exit
    // code.
    ASSERT_EQ(extents.size(), 4u);
    const ScreenRect frame = frameRectOnScreen(layer_test::probe(), w);
    // The extents come in the order left, right, top, bottom, so index 2 is the height of the
    // title bar.
    const int title = static_cast<int>(extents[2]);
    // Treats the button as a square as high as the title bar. With a frame at x = 100, 300 wide,
    // and a title of 20, the click goes to x = 100 + 300 - 1 - 10 = 389, 10 below the top.
    click(frame.x + frame.width - 1 - title / 2, frame.y + title / 2);
}

class MessageBoxAnswerTest : public ::testing::TestWithParam<AnswerCase> {};

// Each way of answering, closing included, has to give IDOK, as OK is the box's only button. The
// order counts: the window manager runs before the box appears, and the answer is sent only once
// the box has the keyboard.
TEST_P(MessageBoxAnswerTest, AnswersOk) {
    ASSERT_TRUE(layer_test::startSession());
    ChildProcess wm;
    if (GetParam().windowManager)
        wm = startOpenbox(layer_test::display());
    BoxProcess box;
    ASSERT_TRUE(box.start());
    ASSERT_TRUE(box.hasKeyboardFocus());
    const std::string& display = layer_test::display();
    switch (GetParam().answer) {
    case Answer::Return:
        xdotool(display, {"key", "Return"});
        break;
    case Answer::Space:
        xdotool(display, {"key", "space"});
        break;
    case Answer::Escape:
        xdotool(display, {"key", "Escape"});
        break;
    case Answer::AltF4:
        xdotool(display, {"key", "alt+F4"});
        break;
    case Answer::ClickOk: {
        const ScreenRect ok = box.okButton();
        ASSERT_GT(ok.width, 0);
        click(ok.x + ok.width / 2, ok.y + ok.height / 2);
        break;
    }
    case Answer::DeleteWindowMessage:
        sendDeleteWindow(box.box);
        break;
    case Answer::CloseBox:
        clickCloseBox(box.box);
        break;
    }
    // The runner exits with MessageBoxA's result, so this checks both that the box ended and what
    // it returned.
    EXPECT_EQ(box.exitCode(), std::optional<int>(IDOK));
    if (GetParam().windowManager)
        stopProcess(wm);
}

// Alt+F4 is tried both ways because without a window manager the box has to handle the key itself.
// The close box needs openbox, which draws the title bar.
INSTANTIATE_TEST_SUITE_P(
    Answers, MessageBoxAnswerTest,
    ::testing::Values(AnswerCase{"Return", Answer::Return, false},
                      AnswerCase{"Space", Answer::Space, false},
                      AnswerCase{"Escape", Answer::Escape, false},
                      AnswerCase{"ClickOnOk", Answer::ClickOk, false},
                      AnswerCase{"AltF4", Answer::AltF4, false},
                      AnswerCase{"WindowManagerClose", Answer::DeleteWindowMessage, false},
                      AnswerCase{"ReturnUnderOpenbox", Answer::Return, true},
                      AnswerCase{"CloseBoxUnderOpenbox", Answer::CloseBox, true},
                      AnswerCase{"AltF4UnderOpenbox", Answer::AltF4, true}),
    caseName);

TEST(MessageBoxLookTest, ShowsTheExclamationSignTextAndButtonCentred) {
    ASSERT_TRUE(layer_test::startSession());
    BoxProcess box;
    ASSERT_TRUE(box.start());
    Display* x = layer_test::probe();
    const ScreenRect area = windowRectOnScreen(x, box.box);
    // Without a window manager the X window sits where the outer frame would.
    const int outerWidth = area.width + 2 * GetSystemMetrics(SM_CXDLGFRAME);
    const int outerHeight =
        area.height + 2 * GetSystemMetrics(SM_CYDLGFRAME) + GetSystemMetrics(SM_CYCAPTION);
    // Assumes a test screen of 1024 by 768. A box 300 wide with a frame of 3 on each side is 306
    // outside and belongs at x = (1024 - 306) / 2 = 359.
    EXPECT_EQ(area.x, (1024 - outerWidth) / 2);
    EXPECT_EQ(area.y, (768 - outerHeight) / 2);
    Image image;
    // The window can be on the screen before it is painted, so it is grabbed again until more than
    // 100 pixels are close to the sign's yellow. The last grab stays in image for the checks that
    // follow.
    ASSERT_TRUE(waitUntil(
        [&] {
            image = grabScreen(x, area);
            return std::count_if(image.pixels.begin(), image.pixels.end(), [](Rgb p) {
                       return layer_test::near(p, classic::signYellow, 16);
                   }) > 100;
        },
        std::chrono::seconds(5)))
        << "the yellow of the sign";
    EXPECT_TRUE(layer_test::near(image.at(2, area.height - 2), classic::face));
    EXPECT_GT(layer_test::darkPixels(image, 50, 5, area.width - 5, 45), 30) << "the text";
    const ScreenRect ok = box.okButton();
    // Halving odd widths can shift either centre by a pixel, hence the tolerance of 1.
    EXPECT_NEAR(ok.x + ok.width / 2, area.x + area.width / 2, 1) << "OK in the middle";
    const Image button = grabScreen(x, ok);
    // A default button: dark outline, then the raised bevel.
    EXPECT_TRUE(layer_test::near(button.at(0, ok.height / 2), classic::darkShadow));
    EXPECT_TRUE(layer_test::near(button.at(1, ok.height / 2), classic::highlight));
    // The inset of 4 leaves out the outline and bevel, whose dark pixels would otherwise count as
    // the label.
    EXPECT_GT(layer_test::darkPixels(button, 4, 4, ok.width - 4, ok.height - 4), 10) << "OK";
}

TEST(MessageBoxLookTest, StaysAboveATopmostWindowAndTakesTheKeyboard) {
    ASSERT_TRUE(layer_test::startSession());
    ChildProcess wm = startOpenbox(layer_test::display());
    BoxProcess box;
    ASSERT_TRUE(box.start("over-topmost"));
    Display* x = layer_test::probe();
    // Makes sure that the black window exists; otherwise the colour check below could pass with
    // nothing there to cover the box.
    ASSERT_TRUE(findWindow(x, "Backdrop", std::chrono::seconds(5)));
    const std::vector<std::string> states = atomListProperty(x, box.box, "_NET_WM_STATE");
    EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_ABOVE"), states.end());
    EXPECT_TRUE(box.hasKeyboardFocus());
    const ScreenRect area = windowRectOnScreen(x, box.box);
    // The box's own grey shows, not the black window behind it.
    EXPECT_TRUE(waitUntil(
        [&] {
            return layer_test::near(pixelOnScreen(x, area.x + 2, area.y + area.height - 2),
                                    classic::face);
        },
        std::chrono::seconds(5)));
    xdotool(layer_test::display(), {"key", "Return"});
    EXPECT_EQ(box.exitCode(), std::optional<int>(IDOK));
    stopProcess(wm);
}

TEST(MessageBoxLookTest, OwnedBoxIsTransientForItsOwner) {
    ASSERT_TRUE(layer_test::startSession());
    BoxProcess box;
    ASSERT_TRUE(box.start("owned"));
    Display* x = layer_test::probe();
    auto owner = findWindow(x, "Backdrop", std::chrono::seconds(5));
    ASSERT_TRUE(owner);
    // Stays 0 if the hint is missing, so the comparison with the owner fails as well.
    Window transientFor = 0;
    EXPECT_TRUE(XGetTransientForHint(x, box.box, &transientFor));
    EXPECT_EQ(transientFor, *owner);
    // A dialog, modal for its owner.
    const std::vector<std::string> states = atomListProperty(x, box.box, "_NET_WM_STATE");
    EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_MODAL"), states.end());
    EXPECT_EQ(atomListProperty(x, box.box, "_NET_WM_WINDOW_TYPE"),
              std::vector<std::string>{"_NET_WM_WINDOW_TYPE_DIALOG"});
    xdotool(layer_test::display(), {"key", "Escape"});
    EXPECT_EQ(box.exitCode(), std::optional<int>(IDOK));
}

// In this process: the box's loop, seen from its caller.
class MessageBoxLoopTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(layer_test::startSession());
        alarm(60); // a box nobody answers must not hang the test run
    }
    // Cancels the alarm, which would otherwise end the whole test process during some later test.
    void TearDown() override { alarm(0); }
};

// Set by otherWindowProc while MessageBoxA is still running, and read by the test after it has
// returned.
bool boxWasUp = false;

// Searches the layer's own window list, so it finds boxes of this process only, not those of a
// runner. The visible check passes over a box that exists but is not shown.
HWND findBox() {
    for (HWND top : topLevelWindows())
        if (top->text == caption && top->visible)
            return top;
    return nullptr;
}

std::optional<LRESULT> closeTheBoxWhenAsked(HWND, UINT message, WPARAM, LPARAM) {
    if (message == WM_USER + 1) {
        HWND box = findBox();
        boxWasUp = box != nullptr;
        if (box)
            PostMessageA(box, WM_CLOSE, 0, 0);
        return 0;
    }
    return std::nullopt;
}

TEST_F(MessageBoxLoopTest, OtherWindowsGetTheirMessagesMeanwhile) {
    TestWindow otherWindow(
        TestWindowOptions().withCaption("Other").at(0, 0, 50, 50).answering(closeTheBoxWhenAsked));
    HWND other = otherWindow.handle();
    ASSERT_NE(other, nullptr);
    PostMessageA(other, WM_USER + 1, 0, 0);
    EXPECT_EQ(MessageBoxA(nullptr, "Text", caption, MB_ICONEXCLAMATION), IDOK);
    EXPECT_TRUE(boxWasUp);
    EXPECT_EQ(findBox(), nullptr) << "gone once answered";
    DestroyWindow(other);
}

std::optional<LRESULT> destroyTheBoxWhenAsked(HWND, UINT message, WPARAM, LPARAM) {
    if (message == WM_USER + 2) {
        if (HWND box = findBox())
            DestroyWindow(box);
        return 0;
    }
    return std::nullopt;
}

TEST_F(MessageBoxLoopTest, BoxDestroyedFromElsewhereEndsWithoutAnswer) {
    TestWindow otherWindow(TestWindowOptions()
                               .withCaption("Other")
                               .at(0, 0, 50, 50)
                               .answering(destroyTheBoxWhenAsked));
    HWND other = otherWindow.handle();
    ASSERT_NE(other, nullptr);
    PostMessageA(other, WM_USER + 2, 0, 0);
    EXPECT_EQ(MessageBoxA(nullptr, "Text", caption, MB_ICONEXCLAMATION), 0);
    EXPECT_EQ(findBox(), nullptr);
    DestroyWindow(other);
}

TEST_F(MessageBoxLoopTest, QuitRequestEndsTheBoxAndIsLeftForTheCaller) {
    // The quit request is already pending when the box opens, so the box has to give up without
    // anyone answering it.
    PostQuitMessage(7);
    EXPECT_EQ(MessageBoxA(nullptr, "Text", caption, MB_ICONEXCLAMATION), 0) << "no answer";
    EXPECT_EQ(findBox(), nullptr);
    MSG msg;
    // The box must hand WM_QUIT on with its exit code, 7, or the caller's own message loop would
    // never learn that it should end. PeekMessageA returns at once, so a lost request fails the
    // test here, where GetMessageA would block.
    ASSERT_TRUE(PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE));
    EXPECT_EQ(msg.message, static_cast<UINT>(WM_QUIT));
    EXPECT_EQ(msg.wParam, 7u);
}

} // namespace
