// Shows the program's message box and exits with what MessageBoxA returned,
// for tests that answer it from outside. RUNNER_MODE:
//   "plain" (or unset)  the box alone, without owner
//   "over-topmost"      first a topmost black window over the whole screen
//   "owned"             the box owned by an ordinary window
#include <windows.h>

#include <cstdlib>
#include <cstring>

namespace {

HWND makeWindow(DWORD style, DWORD exStyle, int x, int y, int width, int height) {
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = DefWindowProcA;
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = "RunnerBackdrop";
    RegisterClassExA(&windowClass);
    HWND window = CreateWindowExA(exStyle, "RunnerBackdrop", "Backdrop", style | WS_VISIBLE, x, y,
                                  width, height, nullptr, nullptr, nullptr, nullptr);
    SetForegroundWindow(window);
    return window;
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    const char* mode = std::getenv("RUNNER_MODE");
    HWND owner = nullptr;
    if (mode && std::strcmp(mode, "over-topmost") == 0)
        makeWindow(WS_POPUP, WS_EX_TOPMOST, 0, 0, GetSystemMetrics(SM_CXSCREEN),
                   GetSystemMetrics(SM_CYSCREEN));
    else if (mode && std::strcmp(mode, "owned") == 0)
        owner = makeWindow(WS_POPUP | WS_CAPTION | WS_SYSMENU, 0, 10, 10, 300, 200);
    const int result =
        MessageBoxA(owner, "Can't load texture image", "OpenGL init. error !", MB_ICONEXCLAMATION);
    ExitProcess(static_cast<UINT>(result));
}
