// CreateDialogParamA with the program's own template (resource 1000) and
// with templates made here, under Xvfb with real input: when WM_INITDIALOG
// comes, the hidden start, sizes from dialog units, focus, the default
// processing of close and keys, EndDialog, and the dialog's look.
#include <gtest/gtest.h>

#include "layer_test_session.h"

#include "controls/classic_drawing.h"
#include "dialog/dialog.h"
#include "font/font_object.h"
#include "resources/resource_ids.h"
#include "resources/window_names.h"
#include "window/window_style.h"
#include "window/window_record.h"
#include "x11/x11_connection.h"

#include <algorithm>
#include <string>
#include <vector>

// The layer's internals under test.
using namespace layer;

namespace {

using layer_test::pumpUntil;

// Runs dialogs through the layer while recordingProc notes selected messages in the global list
// seen, which the tests then search for order and parameters. Two more globals, initAnswer and
// focusDialogOnInit, steer what the procedure does at WM_INITDIALOG, and the fixture resets all
// three before each test. Most tests call create(), which leaves the dialog hidden, then show(),
// then send input and pump messages until the effect arrives. The last ones build a template in
// memory with smallTemplate or ask for one that does not exist.
struct Seen {
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    bool controlsExisted; // all five controls, when the message came
};

// Global because the dialog procedure is a plain callback that cannot reach the fixture. It keeps
// arrival order, which the tests on message order rely on.
std::vector<Seen> seen;
// What recordingProc returns for WM_INITDIALOG. TRUE lets the dialog focus the control named in
// wParam, FALSE leaves the focus as the procedure left it.
INT_PTR initAnswer = FALSE;
bool focusDialogOnInit = true;

// Stops at the first id that has no window yet, so a dialog with only some of its controls counts
// as incomplete.
bool controlsExist(HWND dialog) {
    for (int id : {IDC_RUN, IDC_EXIT, IDC_VIDEO_MODE, IDC_MODE_FULLSCREEN, IDC_MODE_WINDOWED})
        if (!GetDlgItem(dialog, id))
            return false;
    return true;
}

// Returns FALSE for everything but WM_INITDIALOG, so the dialog's default processing runs for
// every other message. The tests on closing, keys and radio buttons depend on that.
INT_PTR CALLBACK recordingProc(HWND dialog, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_INITDIALOG:
    case WM_SETFONT:
    case WM_COMMAND:
    case WM_CLOSE:
    case WM_SYSCOMMAND:
        // The controls are looked up while the message is being handled. Asked after the create
        // call, the answer would be true for each entry and would tell nothing about order.
        seen.push_back({message, wParam, lParam, controlsExist(dialog)});
        break;
    default:
        break;
    }
    if (message == WM_INITDIALOG) {
        // The focus has to move before the procedure returns, because the returned answer decides
        // whether the dialog then sets the focus itself.
        if (focusDialogOnInit)
            SetFocus(dialog);
        return initAnswer;
    }
    return FALSE;
}

// Returns copies in arrival order, so a result stays valid while later messages make seen grow.
std::vector<Seen> seenOf(UINT message) {
    std::vector<Seen> found;
    for (const Seen& s : seen)
        if (s.message == message)
            found.push_back(s);
    return found;
}

class DialogTest : public ::testing::Test {
  protected:
    void SetUp() override {
        ASSERT_TRUE(layer_test::startSession());
        // The recorder's state outlives a test, so messages and settings from the previous one are
        // cleared before a dialog is made.
        seen.clear();
        initAnswer = FALSE;
        focusDialogOnInit = true;
    }
    void TearDown() override {
        // Some tests destroy the dialog themselves, and others never make one and leave the handle
        // null. Only a window that still exists is destroyed here.
        if (IsWindow(dialog))
            DestroyWindow(dialog);
    }

    // Makes the dialog from the program's resource and leaves it hidden. param travels to the
    // procedure as the lParam of WM_INITDIALOG.
    void create(LPARAM param = 0) {
        dialog = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDD_SETUP),
                                    GetDesktopWindow(), recordingProc, param);
        ASSERT_NE(dialog, nullptr);
    }
    // Waits until everything is painted, so that a test can grab pixels or send input right
    // afterwards.
    void show() {
        ShowWindow(dialog, SW_SHOW);
        ASSERT_TRUE(pumpUntil(layer_test::allPainted));
    }
    HWND item(int id) const { return GetDlgItem(dialog, id); }
    static RECT rectOf(HWND window) {
        RECT r;
        GetWindowRect(window, &r);
        return r;
    }
    // Asks the X server through the probe's own connection instead of trusting the layer's visible
    // flag. IsViewable also demands that each ancestor is mapped, so a mapped window inside an
    // unmapped one does not count.
    bool viewableOnScreen() const {
        // Whatever the layer has sent reaches the server before the question.
        XSync(x11Display(), False);
        XSync(layer_test::probe(), False);
        XWindowAttributes attributes;
        return XGetWindowAttributes(layer_test::probe(), layer_test::xWindowOf(dialog),
                                    &attributes) &&
               attributes.map_state == IsViewable;
    }

    HWND dialog = nullptr;
};

TEST_F(DialogTest, InitDialogComesInsideTheCreateCallWithControlsAndParameter) {
    create(0x1234);
    const std::vector<Seen> init = seenOf(WM_INITDIALOG);
    // No message was pumped since create(), so the one entry must have arrived inside the call.
    ASSERT_EQ(init.size(), 1u);
    EXPECT_TRUE(init[0].controlsExisted);
    EXPECT_EQ(init[0].lParam, 0x1234);
    // wParam: the first control with WS_TABSTOP.
    EXPECT_EQ(init[0].wParam, reinterpret_cast<WPARAM>(item(IDC_RUN)));
    // The dialog font was announced first, without controls yet.
    ASSERT_FALSE(seen.empty());
    EXPECT_EQ(seen[0].message, static_cast<UINT>(WM_SETFONT));
    EXPECT_FALSE(seen[0].controlsExisted);
}

TEST_F(DialogTest, ControlsComeFromTheTemplate) {
    create();
    struct Expected {
        int id;
        const char* text;
        DWORD style;
    };
    // The rows stand in creation order, because the loop below compares them with dialog->children
    // index by index.
    const Expected expected[] = {
        {IDC_RUN, "Run", 0x50010000},
        {IDC_EXIT, "Exit", 0x50010000},
        {IDC_VIDEO_MODE, "Video Mode", 0x50000007},
        {IDC_MODE_FULLSCREEN, "800x600x32", 0x50010009},
        {IDC_MODE_WINDOWED, "Windowed", 0x50010009},
    };
    // Must stop the test on a wrong count, since the loop indexes children up to 4 without another
    // check.
    ASSERT_EQ(dialog->children.size(), 5u);
    for (size_t i = 0; i < 5; ++i) {
        HWND control = dialog->children[i];
        EXPECT_EQ(control, item(expected[i].id)) << "creation order";
        char text[64] = "";
        SendMessageA(control, WM_GETTEXT, sizeof text, reinterpret_cast<LPARAM>(text));
        EXPECT_STREQ(text, expected[i].text);
        EXPECT_EQ(control->style, expected[i].style);
        // The controls' own styles are not enough: IsWindowVisible also looks at the parents, and
        // the dialog is still hidden.
        EXPECT_FALSE(IsWindowVisible(control)) << "hidden with their dialog";
        // Equal handles mean that the controls share the dialog's one font instead of each getting
        // a copy.
        EXPECT_EQ(SendMessageA(control, WM_GETFONT, 0, 0), SendMessageA(dialog, WM_GETFONT, 0, 0));
    }
    char title[64] = "";
    SendMessageA(dialog, WM_GETTEXT, sizeof title, reinterpret_cast<LPARAM>(title));
    EXPECT_STREQ(title, SETUP_DIALOG_CAPTION);
    auto* font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    ASSERT_TRUE(isLiveFont(font));
    EXPECT_EQ(font->family, "Liberation Sans") << "8 pt Arial";
}

TEST_F(DialogTest, SizesComeFromDialogUnitsOfTheFont) {
    create();
    // Run sits at (4, 64) dialog units: 4 quarters of the average character
    // width across, 64 eighths of the character height down.
    const RECT run = rectOf(item(IDC_RUN));
    const int baseX = run.left, baseY = run.top / 8;
    ASSERT_EQ(run.top % 8, 0);
    EXPECT_GE(baseX, 4);
    EXPECT_GE(baseY, 10);
    EXPECT_EQ(run.right - run.left, (58 * baseX + 2) / 4);
    EXPECT_EQ(rectOf(item(IDC_EXIT)).left, 20 * baseX);
    RECT client;
    GetClientRect(dialog, &client);
    EXPECT_EQ(client.right, 53 * baseX);
    EXPECT_EQ(client.bottom, (150 * baseY + 4) / 8);
    const RECT outer = rectOf(dialog);
    EXPECT_EQ(outer.right - outer.left, client.right + 2 * GetSystemMetrics(SM_CXDLGFRAME));
    // A tool window: Windows' short caption of small windows, 16 pixels (no
    // window manager here to say otherwise).
    EXPECT_EQ(outer.bottom - outer.top, client.bottom + 2 * GetSystemMetrics(SM_CYDLGFRAME) + 16);
}

TEST_F(DialogTest, HiddenUntilShown) {
    create();
    EXPECT_FALSE(IsWindowVisible(dialog));
    // Gives a window that is mapped late, from the message loop, time to appear before the server
    // is asked.
    layer_test::pumpFor(std::chrono::milliseconds(200));
    EXPECT_FALSE(viewableOnScreen());
    EXPECT_FALSE(testing_support::windowExists(layer_test::probe(), SETUP_DIALOG_CAPTION));
    show();
    EXPECT_TRUE(IsWindowVisible(dialog));
    EXPECT_TRUE(viewableOnScreen());
    ASSERT_TRUE(testing_support::findWindow(layer_test::probe(), SETUP_DIALOG_CAPTION,
                                            std::chrono::seconds(5)));
    // A tool window: no taskbar entry.
    const auto states = testing_support::atomListProperty(
        layer_test::probe(), layer_test::xWindowOf(dialog), "_NET_WM_STATE");
    EXPECT_NE(std::find(states.begin(), states.end(), "_NET_WM_STATE_SKIP_TASKBAR"), states.end());
}

// Three outcomes: TRUE puts the focus on the first tab stop, FALSE keeps the focus the procedure
// set, and FALSE without SetFocus leaves nothing focused.
TEST_F(DialogTest, InitDialogAnswerDecidesTheFocus) {
    struct Case {
        INT_PTR answer;
        bool procFocusesDialog;
        int expectedFocusId; // 0: the dialog itself, -1: nothing
    };
    const Case cases[] = {{TRUE, false, IDC_RUN}, {FALSE, true, 0}, {FALSE, false, -1}};
    for (const Case& c : cases) {
        // Clears the focus of the previous round, which the last case, expecting none, could
        // otherwise not tell from a new one.
        SetFocus(nullptr);
        initAnswer = c.answer;
        focusDialogOnInit = c.procFocusesDialog;
        create();
        HWND expected = c.expectedFocusId > 0    ? item(c.expectedFocusId)
                        : c.expectedFocusId == 0 ? dialog
                                                 : nullptr;
        EXPECT_EQ(GetFocus(), expected) << "answer " << c.answer;
        // create() overwrites the handle in the next round, and TearDown destroys only the last
        // one.
        DestroyWindow(dialog);
    }
}

TEST_F(DialogTest, ShownDialogTakesTheKeyboardAndFocusesItsFirstControl) {
    create();
    // recordingProc put the focus on the dialog itself, so the move to Run below can only come
    // from showing it.
    EXPECT_EQ(GetFocus(), dialog);
    show();
    // Pumping is needed because the keyboard arrives as an X event after the window is mapped.
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == item(IDC_RUN); }));
    Window focus = 0;
    int revert = 0;
    XGetInputFocus(layer_test::probe(), &focus, &revert);
    // The server's focus rests on the dialog's top-level window, while which control has it is
    // known to the layer alone.
    EXPECT_EQ(focus, layer_test::xWindowOf(dialog));
}

TEST_F(DialogTest, UnderAWindowManagerTheShownDialogFocusesItsFirstControl) {
    // Started before the dialog exists, so that the window is under the manager's care from its
    // first mapping.
    testing_support::ChildProcess wm = testing_support::startOpenbox(layer_test::display());
    create();
    show();
    EXPECT_TRUE(pumpUntil([&] { return GetFocus() == item(IDC_RUN); }));
    testing_support::stopProcess(wm);
}

TEST_F(DialogTest, ComingBackRestoresTheLastFocusedControl) {
    create();
    show();
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == item(IDC_RUN); }));
    // Exit is chosen because it is not the first control. If the dialog simply applied its
    // first-show rule again, Run would get the focus and the last check would fail.
    SetFocus(item(IDC_EXIT));
    // Another top-level takes the keyboard, then the dialog gets it back.
    HWND other = CreateWindowExA(0, "BUTTON", "Elsewhere", WS_POPUP | WS_VISIBLE, 600, 10, 100, 30,
                                 nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(other, nullptr);
    ASSERT_TRUE(layer_test::focusTopLevel(other));
    // The focus must really have left the dialog before it is handed back, or the return would
    // prove nothing.
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == other; }));
    ASSERT_TRUE(layer_test::focusTopLevel(dialog));
    EXPECT_TRUE(pumpUntil([&] { return GetFocus() == item(IDC_EXIT); }));
    DestroyWindow(other);
}

TEST_F(DialogTest, CloseBecomesACancelCommandAfterTheProcedure) {
    create();
    // The procedure sees WM_CLOSE first and returns FALSE, and only then does the default
    // processing post the command. SendMessageA returns before that posted message is handled, so
    // seen holds no WM_COMMAND until the pump runs.
    SendMessageA(dialog, WM_CLOSE, 0, 0);
    ASSERT_EQ(seenOf(WM_CLOSE).size(), 1u);
    EXPECT_TRUE(seenOf(WM_COMMAND).empty()) << "posted, not sent";
    ASSERT_TRUE(pumpUntil([] { return !seenOf(WM_COMMAND).empty(); }));
    const std::vector<Seen> commands = seenOf(WM_COMMAND);
    ASSERT_EQ(commands.size(), 1u);
    // The low word is the control id and the high word the notification, as if a Cancel button had
    // been clicked.
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(IDCANCEL, BN_CLICKED));
    EXPECT_TRUE(IsWindow(dialog)) << "closing a dialog does not destroy it";
}

TEST_F(DialogTest, AltF4ClosesThroughTheSystemCommand) {
    create();
    show();
    ASSERT_TRUE(layer_test::focusTopLevel(dialog));
    // Typed as real input, so the whole chain is covered: key, system command, WM_CLOSE, then the
    // posted cancel command.
    layer_test::typeKeys({"alt+F4"});
    ASSERT_TRUE(pumpUntil([] { return !seenOf(WM_COMMAND).empty(); }));
    ASSERT_GE(seen.size(), 3u);
    // (Other system commands, such as the screen saver's question, may come too.)
    std::vector<UINT> order;
    // Keeps only the messages of the closing chain. The low four bits of a WM_SYSCOMMAND wParam
    // are used by the system, so they are masked off before the comparison with SC_CLOSE.
    for (const Seen& s : seen)
        if (s.message == WM_CLOSE || s.message == WM_COMMAND ||
            (s.message == WM_SYSCOMMAND && (s.wParam & 0xFFF0) == SC_CLOSE))
            order.push_back(s.message);
    EXPECT_EQ(order, (std::vector<UINT>{WM_SYSCOMMAND, WM_CLOSE, WM_COMMAND}));
    EXPECT_EQ(seenOf(WM_COMMAND)[0].wParam, MAKEWPARAM(IDCANCEL, BN_CLICKED));
}

TEST_F(DialogTest, NavigationKeysDoNothing) {
    create();
    show();
    // One radio button is checked beforehand so that an arrow key that moved the choice would show
    // up in the checks at the end.
    CheckDlgButton(dialog, IDC_MODE_FULLSCREEN, BST_CHECKED);
    ASSERT_TRUE(layer_test::focusTopLevel(dialog));
    ASSERT_TRUE(pumpUntil([&] { return GetFocus() == item(IDC_RUN); }));
    // The order matters. Return or Escape would leave an earlier command than the space bar's, and
    // Tab or an arrow that moved the focus would make the space bar act on another control.
    layer_test::typeKeys({"Tab", "Down", "Right", "Up", "Left", "Return", "Escape", "space"});
    // The space bar, last, clicks Run: the keys before it did nothing at all.
    ASSERT_TRUE(pumpUntil([] { return !seenOf(WM_COMMAND).empty(); }));
    EXPECT_EQ(seenOf(WM_COMMAND)[0].wParam, MAKEWPARAM(IDC_RUN, BN_CLICKED));
    EXPECT_EQ(GetFocus(), item(IDC_RUN));
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_MODE_FULLSCREEN), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_MODE_WINDOWED), BST_UNCHECKED);
    EXPECT_TRUE(IsWindowVisible(dialog));
}

TEST_F(DialogTest, RadioClicksReachTheProcedureAndClearEachOther) {
    create();
    show();
    CheckDlgButton(dialog, IDC_MODE_FULLSCREEN, BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_MODE_FULLSCREEN), BST_CHECKED);
    const RECT windowed = rectOf(item(IDC_MODE_WINDOWED));
    // Four pixels in from the left edge and halfway down, which lies inside the control whatever
    // size the font gives it.
    layer_test::clickAt(dialog, windowed.left + 4, (windowed.top + windowed.bottom) / 2);
    ASSERT_TRUE(pumpUntil([] { return !seenOf(WM_COMMAND).empty(); }));
    EXPECT_EQ(seenOf(WM_COMMAND)[0].wParam, MAKEWPARAM(IDC_MODE_WINDOWED, BN_CLICKED));
    EXPECT_EQ(seenOf(WM_COMMAND)[0].lParam, reinterpret_cast<LPARAM>(item(IDC_MODE_WINDOWED)));
    // The procedure only records the click and returns FALSE, so both the check mark and the
    // clearing of the other button are the layer's own work.
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_MODE_WINDOWED), BST_CHECKED);
    EXPECT_EQ(IsDlgButtonChecked(dialog, IDC_MODE_FULLSCREEN), BST_UNCHECKED);
}

TEST_F(DialogTest, EndDialogHidesAtOnce) {
    create();
    show();
    ASSERT_TRUE(viewableOnScreen());
    // Hides the dialog but does not destroy it: the handle stays valid, and TearDown destroys the
    // window afterwards.
    EXPECT_TRUE(EndDialog(dialog, 5));
    EXPECT_FALSE(IsWindowVisible(dialog));
    EXPECT_FALSE(viewableOnScreen()) << "without any message being handled";
    EXPECT_TRUE(IsWindow(dialog));
    EXPECT_FALSE(EndDialog(GetDesktopWindow(), 0)) << "not a dialog";
}

TEST_F(DialogTest, BackgroundIsTheButtonFaceGrey) {
    create();
    show();
    const testing_support::Image image = layer_test::grabWindow(dialog);
    // An empty grab would make the pixel reads below pointless, so the test ends here.
    ASSERT_GT(image.width, 0);
    // Below the group box, between the buttons' columns: only background.
    const RECT exit = rectOf(item(IDC_EXIT));
    EXPECT_TRUE(layer_test::near(image.at(exit.right + 2, 2), classic::face));
    EXPECT_TRUE(layer_test::near(image.at(1, image.height - 1), classic::face));
}

TEST_F(DialogTest, DialogFontIsDeletedWithTheDialog) {
    create();
    // The handle has to be fetched while the dialog lives, since a destroyed window can no longer
    // be asked for it.
    auto* font = reinterpret_cast<HFONT>(SendMessageA(dialog, WM_GETFONT, 0, 0));
    ASSERT_TRUE(isLiveFont(font));
    DestroyWindow(dialog);
    EXPECT_FALSE(isLiveFont(font));
}

// A complete extended template with one OK button, which callers vary through style or by changing
// the item. Both callers pass DS_SETFONT, matching the font fields filled in here.
DialogTemplate smallTemplate(DWORD style) {
    DialogTemplate t;
    t.extended = true;
    t.style = style;
    t.cx = 100;
    t.cy = 50;
    t.title = "Made here";
    t.hasFont = true;
    t.pointsize = 8;
    t.weight = FW_NORMAL;
    t.typeface = "Arial";
    DialogItemTemplate button;
    button.style = WS_CHILD | WS_VISIBLE | WS_TABSTOP | BS_PUSHBUTTON;
    button.x = 10;
    button.y = 10;
    button.cx = 50;
    button.cy = 14;
    button.id = IDOK;
    button.windowClass.isOrdinal = true;
    button.windowClass.ordinal = 0x0080;
    button.windowClass.name = "BUTTON";
    button.title.name = "OK";
    t.items.push_back(button);
    // Has to agree with the number of entries in items.
    t.cDlgItems = 1;
    return t;
}

TEST_F(DialogTest, TemplateWithVisibleStyleIsShownAtOnce) {
    dialog = createDialogFromTemplate(nullptr, smallTemplate(WS_CAPTION | WS_VISIBLE | DS_SETFONT),
                                      nullptr, recordingProc, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_TRUE(IsWindowVisible(dialog));
    // Checked with neither ShowWindow nor a message pump, so the create call itself must have
    // mapped the window.
    EXPECT_TRUE(viewableOnScreen());
}

TEST_F(DialogTest, ControlOfAnUnknownClassFailsTheDialog) {
    DialogTemplate t = smallTemplate(WS_CAPTION | DS_SETFONT);
    // A fresh value drops the ordinal as well, so that the class is looked up by the name set
    // next.
    t.items[0].windowClass = SzOrOrd();
    t.items[0].windowClass.name = "NoSuchClass";
    // Counted before the call because other top-level windows may exist. An equal count afterwards
    // shows that the half-built dialog was taken down again.
    const size_t before = topLevelWindows().size();
    EXPECT_EQ(createDialogFromTemplate(nullptr, t, nullptr, recordingProc, 0), nullptr);
    EXPECT_EQ(topLevelWindows().size(), before) << "nothing left behind";
    // The controls are made before WM_INITDIALOG is sent, so a control that fails keeps the
    // procedure from ever seeing it.
    EXPECT_TRUE(seenOf(WM_INITDIALOG).empty());
}

TEST_F(DialogTest, MissingTemplateGivesNoDialog) {
    EXPECT_EQ(CreateDialogParamA(nullptr, MAKEINTRESOURCE(4242), nullptr, recordingProc, 0),
              nullptr);
    // Not even WM_SETFONT came, so the lookup fails before the procedure hears of a dialog.
    EXPECT_TRUE(seen.empty());
}

} // namespace
