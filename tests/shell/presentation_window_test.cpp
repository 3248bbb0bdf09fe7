#include "fake_windows_api.h"
#include "shell/presentation_window.h"

#include <gtest/gtest.h>

namespace {

// Arbitrary non-null handles, only passed through and compared here, never dereferenced.
HINSTANCE module = reinterpret_cast<HINSTANCE>(0x7000);
HWND window = reinterpret_cast<HWND>(0x1000);

class PresentationWindow : public ::testing::Test {
  protected:
    void SetUp() override { fake::reset(); }
};

TEST_F(PresentationWindow, WindowedIsFramedAndCentredByItsClientSize) {
    openPresentationWindow(module, Windowed);
    const fake::State& s = fake::state();
    EXPECT_EQ(s.lastStyle, 0x90CA0000u);
    EXPECT_EQ(s.lastExStyle, 0x00040000u);
    // The origin comes from the client size, not the outer size: 112 and 84. The 806 by 625 frame
    // therefore sits slightly right of and below the true centre.
    EXPECT_EQ(s.lastX, (1024 - 800) / 2);
    EXPECT_EQ(s.lastY, (768 - 600) / 2);
    EXPECT_EQ(s.lastWidth, 800 + 2 * 3);
    EXPECT_EQ(s.lastHeight, 600 + 2 * 3 + 19);
    // Written out rather than taken from the program's header: here it is checked.
    EXPECT_EQ(s.lastCaption, "Velloria");
    EXPECT_FALSE(fake::called("ShowCursor"));
    EXPECT_FALSE(fake::called("ChangeDisplaySettingsA"));
}

TEST_F(PresentationWindow, WindowedCentringTruncatesAndIsNotClamped) {
    // Set after SetUp's reset and before opening. The width leaves an odd remainder of 1, and the
    // height is less than the client area's, so the window starts above the screen's top edge.
    fake::state().screenWidth = 801;
    fake::state().screenHeight = 480;
    openPresentationWindow(module, Windowed);
    EXPECT_EQ(fake::state().lastX, 0);   // (801 - 800) / 2
    EXPECT_EQ(fake::state().lastY, -60); // (480 - 600) / 2
}

TEST_F(PresentationWindow, FullscreenHidesTheCursorAndSwitchesTheDisplayFirst) {
    openPresentationWindow(module, Fullscreen);
    const fake::State& s = fake::state();
    EXPECT_EQ(s.lastStyle, 0x90000000u);
    EXPECT_EQ(s.lastExStyle, 0x00000008u);
    EXPECT_EQ(s.lastX, 0);
    EXPECT_EQ(s.lastY, 0);
    EXPECT_EQ(s.lastWidth, 800);
    EXPECT_EQ(s.lastHeight, 600);
    // Asserted, because the next line uses this call's position as an index into the record.
    ASSERT_TRUE(fake::called("ShowCursor"));
    EXPECT_EQ(s.calls[static_cast<size_t>(fake::indexOf("ShowCursor"))].args[0], FALSE);
    EXPECT_LT(fake::indexOf("ShowCursor"), fake::indexOf("ChangeDisplaySettingsA"));
    EXPECT_LT(fake::indexOf("ChangeDisplaySettingsA"), fake::indexOf("RegisterClassExA"));
    EXPECT_EQ(s.lastMode.dmSize, sizeof(DEVMODEA));
    // dmFields tells Windows which members of the mode to heed; a value whose bit is missing would
    // be ignored.
    EXPECT_EQ(s.lastMode.dmFields, 0x005C0000u);
    EXPECT_EQ(s.lastMode.dmBitsPerPel, 32u);
    EXPECT_EQ(s.lastMode.dmPelsWidth, 800u);
    EXPECT_EQ(s.lastMode.dmPelsHeight, 600u);
    EXPECT_EQ(s.lastMode.dmDisplayFrequency, 60u);
    // CDS_FULLSCREEN makes the mode a temporary one.
    EXPECT_EQ(s.calls[static_cast<size_t>(fake::indexOf("ChangeDisplaySettingsA"))].args[1],
              CDS_FULLSCREEN);
}

TEST_F(PresentationWindow, OpensInTheOrderTheContextNeeds) {
    openPresentationWindow(module, Windowed);
    // A context takes its pixel format from the device context, so the format is set first;
    // glGetString needs a current context.
    const char* order[] = {"RegisterClassExA",    "CreateWindowExA",   "GetDC",
                           "SetForegroundWindow", "ChoosePixelFormat", "SetPixelFormat",
                           "wglCreateContext",    "wglMakeCurrent",    "glGetString",
                           "ShowWindow"};
    // Comparing neighbours is enough: nine pairs put all ten calls in order.
    for (size_t i = 1; i < sizeof order / sizeof order[0]; ++i)
        EXPECT_LT(fake::indexOf(order[i - 1]), fake::indexOf(order[i])) << order[i];
    const fake::State& s = fake::state();
    EXPECT_EQ(s.calls[static_cast<size_t>(fake::indexOf("SetPixelFormat"))].args[0], 7);
    // The record leaves out the window handle: the show command is ShowWindow's second parameter
    // but args[0] here.
    EXPECT_EQ(s.calls[static_cast<size_t>(fake::indexOf("ShowWindow"))].args[0], SW_SHOWNORMAL);
}

TEST_F(PresentationWindow, ClassAndPixelFormatRequest) {
    openPresentationWindow(module, Windowed);
    const fake::State& s = fake::state();
    EXPECT_EQ(s.lastClassName, "OGL");
    EXPECT_EQ(s.lastClass.cbSize, sizeof(WNDCLASSEXA));
    EXPECT_EQ(s.lastClass.style, 0x23u);
    EXPECT_EQ(s.lastClass.lpfnWndProc, presentationWindowProc);
    EXPECT_EQ(s.lastClass.hInstance, module);
    EXPECT_EQ(s.lastClass.hbrBackground, reinterpret_cast<HBRUSH>(0x6000 + BLACK_BRUSH));
    EXPECT_EQ(s.calls[static_cast<size_t>(fake::indexOf("LoadIconA"))].args[0], 1);
    const PIXELFORMATDESCRIPTOR& p = s.lastPixelFormat;
    EXPECT_EQ(p.nSize, sizeof(PIXELFORMATDESCRIPTOR));
    EXPECT_EQ(p.nVersion, 1);
    EXPECT_EQ(p.dwFlags, 0x25u);
    EXPECT_EQ(p.iPixelType, PFD_TYPE_RGBA);
    EXPECT_EQ(p.cColorBits, 32);
    EXPECT_EQ(p.cAlphaBits, 1);
    EXPECT_EQ(p.cDepthBits, 32);
    EXPECT_EQ(p.cStencilBits, 0);
}

TEST_F(PresentationWindow, SwapControlOnlyWhereTheExtensionIsNamedAndFound) {
    // An interval of -1 means none was set. In the last row the extension is named, so the lookup
    // happens, but it finds no function to call.
    const struct {
        const char* extensions;
        bool procAvailable;
        bool looksUp;
        int interval;
    } cases[] = {
        {"GL_A WGL_EXT_swap_control GL_B", true, true, 1},
        {"GL_A GL_B", true, false, -1},
        {nullptr, true, false, -1}, // no string counts as no extension
        {"WGL_EXT_swap_control", false, true, -1},
    };
    for (const auto& c : cases) {
        // SetUp runs once per test, not per row; without this, the first row's lookup would still
        // count in the second.
        fake::reset();
        fake::state().extensions = c.extensions;
        fake::state().swapProcAvailable = c.procAvailable;
        openPresentationWindow(module, Windowed);
        EXPECT_EQ(fake::called("wglGetProcAddress"), c.looksUp)
            << (c.extensions ? c.extensions : "null");
        EXPECT_EQ(fake::state().swapIntervalSet, c.interval);
    }
}

TEST_F(PresentationWindow, FullscreenRequestReportsTheAnswer) {
    // DISP_CHANGE_SUCCESSFUL is 0, so the raw answer passed on would read as failure; the function
    // turns it into 1.
    fake::state().displayChangeAnswer = DISP_CHANGE_SUCCESSFUL;
    EXPECT_EQ(requestFullscreenMode(800, 600), 1);
    fake::state().displayChangeAnswer = DISP_CHANGE_BADMODE;
    EXPECT_EQ(requestFullscreenMode(800, 600), 0);
}

TEST_F(PresentationWindow, CloseRestoresOnlyAfterFullscreen) {
    closePresentation(Windowed);
    EXPECT_TRUE(fake::state().calls.empty());
    closePresentation(Fullscreen);
    // Nothing was reset in between, so both calls belong to the fullscreen close.
    ASSERT_EQ(fake::state().calls.size(), 2u);
    EXPECT_EQ(fake::state().calls[0].name, "ChangeDisplaySettingsA");
    // A null mode with no flags brings back the display mode stored in the registry.
    EXPECT_EQ(fake::state().calls[0].args, (std::vector<long long>{0, 0}));
    EXPECT_EQ(fake::state().calls[1].name, "ShowCursor");
    // ShowCursor keeps a counter, so this TRUE balances the FALSE given on opening.
    EXPECT_EQ(fake::state().calls[1].args[0], TRUE);
}

TEST_F(PresentationWindow, WindowProcedureAnswers) {
    const struct {
        const char* name;
        UINT message;
        WPARAM wParam;
        LRESULT result;
        bool defaultHandling;
        UINT posted; // WM_NULL: nothing posted
    } cases[] = {
        {"close ends the loop", WM_CLOSE, 0, 0, false, WM_QUIT},
        {"escape closes", WM_KEYDOWN, VK_ESCAPE, 0, false, WM_CLOSE},
        {"other keys are ignored", WM_KEYDOWN, 'A', 0, false, WM_NULL},
        {"return is ignored", WM_KEYDOWN, VK_RETURN, 0, false, WM_NULL},
        {"screen saver swallowed", WM_SYSCOMMAND, SC_SCREENSAVE, 0, false, WM_NULL},
        {"screen saver low bits", WM_SYSCOMMAND, SC_SCREENSAVE | 0x2, 0, false, WM_NULL},
        {"monitor power swallowed", WM_SYSCOMMAND, SC_MONITORPOWER, 0, false, WM_NULL},
        {"other commands default", WM_SYSCOMMAND, SC_CLOSE, 77, true, WM_NULL},
        {"power query refused", WM_POWERBROADCAST, PBT_APMQUERYSUSPEND, BROADCAST_QUERY_DENY, false,
         WM_NULL},
        {"any power event refused", WM_POWERBROADCAST, PBT_APMRESUMESUSPEND, BROADCAST_QUERY_DENY,
         false, WM_NULL},
        {"alt keys default", WM_SYSKEYDOWN, VK_F4, 77, true, WM_NULL},
        {"paint defaults", WM_PAINT, 0, 77, true, WM_NULL},
        {"destroy defaults", WM_DESTROY, 0, 77, true, WM_NULL},
    };
    for (const auto& c : cases) {
        fake::reset();
        EXPECT_EQ(presentationWindowProc(window, c.message, c.wParam, 0), c.result) << c.name;
        EXPECT_EQ(fake::state().defWindowProcCalls > 0, c.defaultHandling) << c.name;
        if (c.posted == WM_NULL) {
            EXPECT_TRUE(fake::state().posted.empty()) << c.name;
        } else {
            EXPECT_EQ(fake::state().posted.size(), 1u) << c.name;
            if (fake::state().posted.size() != 1u)
                continue;
            EXPECT_EQ(fake::state().posted[0].message, c.posted) << c.name;
            EXPECT_EQ(fake::state().posted[0].hwnd, window) << c.name;
        }
    }
}

} // namespace
