// Shows the program's message box and exits with what MessageBoxA returned,
// for tests that answer it from outside. RUNNER_MODE:
//   "plain" (or unset)  the box alone, without owner
//   "over-topmost"      first a topmost black window over the whole screen
//   "owned"             the box owned by an ordinary window
#include "test_window.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>
#include <optional>

namespace {

using testing_support::TestWindow;
using testing_support::TestWindowOptions;

// A black window, shown and in front, for the box to go above or belong to.
HWND makeBackdrop(std::optional<TestWindow>& backdrop, DWORD style, DWORD exStyle, int x, int y,
                  int width, int height) {
    backdrop.emplace(TestWindowOptions()
                         .withStyle(style | WS_VISIBLE, exStyle)
                         .withCaption("Backdrop")
                         .at(x, y, width, height)
                         .withBackground(static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH))));
    HWND window = backdrop->handle();
    SetForegroundWindow(window);
    return window;
}

int showBox() {
    const char* mode = std::getenv("RUNNER_MODE");
    std::optional<TestWindow> backdrop;
    HWND owner = nullptr;
    if (mode && std::strcmp(mode, "over-topmost") == 0)
        makeBackdrop(backdrop, WS_POPUP, WS_EX_TOPMOST, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                     GetSystemMetrics(SM_CYSCREEN));
    else if (mode && std::strcmp(mode, "owned") == 0)
        owner = makeBackdrop(backdrop, WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 10, 10, 300, 200);
    return MessageBoxA(owner, "Can't load texture image", "OpenGL init. error !",
                       MB_ICONEXCLAMATION);
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    // The backdrop is gone before the process ends.
    ExitProcess(static_cast<UINT>(showBox()));
}
