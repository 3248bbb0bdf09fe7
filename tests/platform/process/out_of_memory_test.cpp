// The layer's entry points with memory running out from each of their
// allocations on in turn: each returns the failure Windows documents for it,
// says so on stderr, leaves no window behind, and succeeds once there is
// memory again. Taking things down and painting need no memory of their own.
#include <gtest/gtest.h>

#include "failing_allocation.h"
#include "layer_test_session.h"

#include "messages/message_queue.h"
#include "resources/resource_ids.h"
#include "window/window_record.h"
#include "x11/x11_connection.h"

#include <GL/glx.h>

#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdio>
#include <ostream>
#include <sstream>
#include <string>

// The layer's internals under test.
using namespace layer;

namespace {

using testing_support::allowAllocations;
using testing_support::failAllocationsFrom;

// What stderr gets while it lives, kept in a file of its own.
class StderrCapture {
  public:
    StderrCapture() {
        char path[] = "/tmp/out-of-memory-stderr-XXXXXX";
        file_ = mkstemp(path);
        unlink(path);
        fflush(stderr);
        saved_ = dup(STDERR_FILENO);
        dup2(file_, STDERR_FILENO);
    }
    ~StderrCapture() {
        restore();
        close(file_);
    }
    std::string text() {
        restore();
        std::string said;
        char buffer[512];
        lseek(file_, 0, SEEK_SET);
        for (ssize_t n; (n = read(file_, buffer, sizeof buffer)) > 0;)
            said.append(buffer, static_cast<size_t>(n));
        return said;
    }

  private:
    void restore() {
        if (saved_ < 0)
            return;
        dup2(saved_, STDERR_FILENO);
        close(saved_);
        saved_ = -1;
    }
    int file_ = -1;
    int saved_ = -1;
};

// Every line a report of the layer's: this entry point, or one it called, ran out.
bool onlyOutOfMemoryReports(const std::string& said) {
    std::istringstream lines(said);
    int count = 0;
    for (std::string line; std::getline(lines, line); ++count)
        if (line.rfind("intro: out of memory in ", 0) != 0)
            return false;
    return count > 0;
}

size_t windowsIn(HWND window) {
    size_t count = 1;
    for (HWND child : window->children)
        count += windowsIn(child);
    return count;
}

size_t allWindows() {
    size_t count = 0;
    for (HWND top : topLevelWindows())
        count += windowsIn(top);
    return count;
}

LRESULT CALLBACK plainProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return DefWindowProcA(window, message, wParam, lParam);
}

constexpr char testClass[] = "OutOfMemoryTest";

// What a case makes around its call, released by its finish.
struct Made {
    HWND window = nullptr;
    HDC dc = nullptr;
    HGDIOBJ object = nullptr;
    HGLRC context = nullptr;
    int classes = 0;         // RegisterClassExA's names, one new one per try
    char className[64] = {}; // the next one
};
Made made;

void nameNextClass() {
    std::snprintf(made.className, sizeof made.className, "OutOfMemoryClass%d", ++made.classes);
}

void makeWindow() {
    made.window = CreateWindowExA(0, testClass, "Owner", WS_OVERLAPPED | WS_CAPTION, 10, 10, 200,
                                  100, nullptr, nullptr, nullptr, nullptr);
}

// Mesa's driver, and the C++ libraries it loads, are loaded by the first
// question to GLX; their allocations are not the layer's to fail here.
void makeWindowWithGlLoaded() {
    makeWindow();
    int count = 0;
    XFree(glXGetFBConfigs(x11Display(), x11Screen(), &count));
}

void makeGlWindow() {
    makeWindow();
    made.dc = GetDC(made.window);
    PIXELFORMATDESCRIPTOR wanted = {};
    wanted.nSize = sizeof wanted;
    wanted.nVersion = 1;
    wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    wanted.iPixelType = PFD_TYPE_RGBA;
    wanted.cColorBits = 32;
    wanted.cDepthBits = 24;
    SetPixelFormat(made.dc, ChoosePixelFormat(made.dc, &wanted), &wanted);
}

void releaseMade() {
    if (made.context)
        wglDeleteContext(made.context);
    if (made.object)
        DeleteObject(made.object);
    if (made.window)
        DestroyWindow(made.window);
    const int classes = made.classes;
    made = Made();
    made.classes = classes;
}

// Message boxes are answered once they are on screen and painted.
HWND shownBox() {
    for (HWND top : topLevelWindows())
        if (top->visible && top->windowClass && top->windowClass->name == "MessageBox")
            return top;
    return nullptr;
}
long untilBoxToAnswer() {
    return shownBox() ? 0 : -1;
}
void answerBox() {
    if (HWND box = shownBox(); box && layer_test::allPainted())
        PostMessageA(box, WM_CLOSE, 0, 0);
}

struct Case {
    const char* name;
    void (*prepare)(); // before the failures start; may be null
    bool (*call)();    // with allocations failing: true when it succeeded
    // Allocations of the layer's own that the call makes before it hands over
    // to a library that is not to fail here (Mesa); 0: all of them fail in turn.
    long layerAllocations = 0;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

const Case cases[] = {
    {"CreateFontA", nullptr,
     [] {
         made.object = CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET,
                                   OUT_DEFAULT_PRECIS, CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY,
                                   FF_SWISS, "Arial");
         return made.object != nullptr;
     }},
    {"CreateWindowExA", nullptr,
     [] {
         made.window =
             CreateWindowExA(WS_EX_TOPMOST, testClass, "A window with a long enough caption",
                             WS_OVERLAPPED | WS_CAPTION | WS_SYSMENU | WS_VISIBLE, 10, 10, 320, 240,
                             nullptr, nullptr, nullptr, nullptr);
         return made.window != nullptr;
     }},
    {"CreateWindowExAButton", makeWindow,
     [] {
         return CreateWindowExA(0, "BUTTON", "A button with a long enough text",
                                WS_CHILD | WS_VISIBLE | BS_PUSHBUTTON, 4, 4, 120, 30, made.window,
                                nullptr, nullptr, nullptr) != nullptr;
     }},
    {"RegisterClassExA", nameNextClass,
     [] {
         WNDCLASSEXA windowClass = {};
         windowClass.cbSize = sizeof windowClass;
         windowClass.lpfnWndProc = plainProc;
         windowClass.lpszClassName = made.className;
         return RegisterClassExA(&windowClass) != 0;
     }},
    {"GetDC", makeWindow, [] { return GetDC(made.window) != nullptr; }},
    // A window that moved counts as moved whatever the call said.
    {"MoveWindow", makeWindow,
     [] {
         RECT before = {}, after = {};
         GetWindowRect(made.window, &before);
         const bool said = MoveWindow(made.window, 40, 30, 300, 200, TRUE) != FALSE;
         GetWindowRect(made.window, &after);
         const bool moved = after.left != before.left || after.top != before.top ||
                            after.right != before.right || after.bottom != before.bottom;
         return said || moved;
     }},
    {"SetWindowText", makeWindow,
     [] {
         return SendMessageA(made.window, WM_SETTEXT, 0,
                             reinterpret_cast<LPARAM>("A caption too long to fit in place")) ==
                TRUE;
     }},
    {"CreateDialogParamA", nullptr,
     [] {
         made.window = CreateDialogParamA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDD_SETUP),
                                          nullptr, nullptr, 0);
         return made.window != nullptr;
     }},
    {"LoadIconA", nullptr,
     [] { return LoadIconA(GetModuleHandleA(nullptr), MAKEINTRESOURCE(IDI_APP)) != nullptr; }},
    {"MessageBoxA", nullptr,
     [] {
         return MessageBoxA(nullptr, "A picture is missing.", "Intro",
                            MB_OK | MB_ICONEXCLAMATION) == IDOK;
     }},
    {"ChoosePixelFormat", makeWindowWithGlLoaded,
     [] {
         made.dc = GetDC(made.window);
         PIXELFORMATDESCRIPTOR wanted = {};
         wanted.nSize = sizeof wanted;
         wanted.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
         wanted.iPixelType = PFD_TYPE_RGBA;
         wanted.cColorBits = 32;
         return made.dc && ChoosePixelFormat(made.dc, &wanted) > 0;
     }},
    {"wglCreateContext", makeGlWindow,
     [] {
         made.context = wglCreateContext(made.dc);
         return made.context != nullptr;
     },
     1},
};

// The session, the test's window class and the timer that answers message
// boxes, once per process.
bool startSession() {
    static bool started = false;
    if (started)
        return true;
    if (!layer_test::startSession())
        return false;
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = plainProc;
    windowClass.lpszClassName = testClass;
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    if (!RegisterClassExA(&windowClass))
        return false;
    addQueueTimer({untilBoxToAnswer, answerBox});
    started = true;
    return true;
}

class OutOfMemory : public ::testing::TestWithParam<Case> {
  protected:
    void SetUp() override { ASSERT_TRUE(startSession()); }
    void TearDown() override { releaseMade(); }
};

TEST_P(OutOfMemory, EachAllocationFailingGivesTheDocumentedFailure) {
    const Case& c = GetParam();
    for (long first = 0;; ++first) {
        ASSERT_LT(first, 20000) << c.name << " never got through";
        if (c.prepare)
            c.prepare();
        const size_t windowsBefore = allWindows();
        bool succeeded = false, threw = false, failed = false;
        std::string said;
        {
            StderrCapture capture;
            // Past the layer's own allocations the call runs with memory enough.
            const bool failing = !c.layerAllocations || first < c.layerAllocations;
            if (failing)
                failAllocationsFrom(first);
            try {
                succeeded = c.call();
            } catch (...) {
                threw = true;
            }
            failed = allowAllocations();
            said = capture.text();
        }
        ASSERT_FALSE(threw) << c.name << " let an exception out, allocations failing from "
                            << first;
        if (!failed) {
            EXPECT_TRUE(succeeded) << c.name << " with memory enough";
            releaseMade();
            return;
        }
        EXPECT_FALSE(succeeded) << c.name << " succeeded, allocations failing from " << first;
        EXPECT_TRUE(onlyOutOfMemoryReports(said))
            << c.name << ", allocations failing from " << first << ", said: " << said;
        EXPECT_EQ(allWindows(), windowsBefore)
            << c.name << " left a window, allocations failing from " << first;
        releaseMade();
        if (HasFailure())
            return;
    }
}

INSTANTIATE_TEST_SUITE_P(EntryPoints, OutOfMemory, ::testing::ValuesIn(cases),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

// Windows, fonts and their painting go with no memory at all: the text is
// left out, nothing else.
TEST(OutOfMemoryTeardown, PaintingAndDestroyingNeedNoMemory) {
    ASSERT_TRUE(startSession());
    HWND owner = CreateWindowExA(0, testClass, "Owner", WS_OVERLAPPED | WS_CAPTION | WS_VISIBLE, 10,
                                 10, 320, 200, nullptr, nullptr, nullptr, nullptr);
    ASSERT_NE(owner, nullptr);
    HFONT font =
        CreateFontA(-13, 0, 0, 0, FW_NORMAL, FALSE, FALSE, FALSE, ANSI_CHARSET, OUT_DEFAULT_PRECIS,
                    CLIP_DEFAULT_PRECIS, DEFAULT_QUALITY, FF_SWISS, "Arial");
    ASSERT_NE(font, nullptr);
    HWND buttons[3] = {};
    const DWORD styles[3] = {BS_PUSHBUTTON, BS_AUTORADIOBUTTON, BS_GROUPBOX};
    for (int i = 0; i < 3; ++i) {
        buttons[i] = CreateWindowExA(0, "BUTTON", "A label longer than a short string",
                                     WS_CHILD | WS_VISIBLE | styles[i], 4, 4 + 40 * i, 200, 30,
                                     owner, nullptr, nullptr, nullptr);
        ASSERT_NE(buttons[i], nullptr);
        SendMessageA(buttons[i], WM_SETFONT, reinterpret_cast<WPARAM>(font), FALSE);
    }
    layer_test::pumpUntil(layer_test::allPainted);

    bool threw = false;
    BOOL destroyed = FALSE, deleted = FALSE;
    failAllocationsFrom(0);
    try {
        for (HWND button : buttons)
            SendMessageA(button, WM_PAINT, 0, 0);
        SendMessageA(buttons[1], BM_CLICK, 0, 0);
        destroyed = DestroyWindow(owner);
        deleted = DeleteObject(font);
    } catch (...) {
        threw = true;
    }
    allowAllocations();
    EXPECT_FALSE(threw);
    EXPECT_TRUE(destroyed);
    EXPECT_TRUE(deleted);
    EXPECT_FALSE(IsWindow(owner));
}

} // namespace
