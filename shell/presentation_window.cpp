/*
 * Opens the window, gives it a pixel format and a current OpenGL context, and answers its
 * messages. For full screen the display mode is changed and the cursor hidden before the window
 * exists, and closePresentation undoes both. The order of opening matters: a context can be
 * created only once the device context has a pixel format, and the extension query needs that
 * context to be current. Escape turns into a close message, which turns into the WM_QUIT that
 * stops the frame loop.
 */
#include "shell/presentation_window.h"

#include "resources/resource_ids.h"
#include "resources/window_names.h"
#include "shell/display_config.h"

#include <GL/gl.h>
#include <string.h>

namespace {

const char windowClassName[] = PRESENTATION_CLASS_NAME;
const char windowCaption[] = PRESENTATION_CAPTION;

typedef BOOL(WINAPI* SwapIntervalProc)(int interval);

struct WindowPlacement {
    int x, y, width, height;
    DWORD style, exStyle;
};

// On a 1280 x 1024 screen with 3-pixel frames and a 19-pixel caption, the windowed placement is
// 240, 212 with a size of 806 x 625.
WindowPlacement placementFor(LaunchMode launchMode) {
    if (launchMode == Fullscreen)
        return {
            0, 0, displayConfig.width, displayConfig.height, WS_POPUP | WS_VISIBLE, WS_EX_TOPMOST};
    // Centres the bare 800 x 600 rectangle; the frame enlarges it to the right and down.
    return {(GetSystemMetrics(SM_CXSCREEN) - displayConfig.width) / 2,
            (GetSystemMetrics(SM_CYSCREEN) - displayConfig.height) / 2,
            displayConfig.width + 2 * GetSystemMetrics(SM_CXDLGFRAME),
            displayConfig.height + 2 * GetSystemMetrics(SM_CYDLGFRAME) +
                GetSystemMetrics(SM_CYCAPTION),
            WS_POPUP | WS_VISIBLE | WS_BORDER | WS_DLGFRAME | WS_SYSMENU | WS_MINIMIZEBOX,
            WS_EX_APPWINDOW};
}

void registerWindowClass(HINSTANCE module) {
    WNDCLASSEXA windowClass;
    windowClass.cbSize = sizeof(WNDCLASSEXA);
    // CS_OWNDC gives the window a private device context, so the one handed to the caller keeps
    // its pixel format and GL context between frames.
    windowClass.style = CS_OWNDC | CS_HREDRAW | CS_VREDRAW;
    windowClass.lpfnWndProc = presentationWindowProc;
    windowClass.cbClsExtra = 0;
    windowClass.cbWndExtra = 0;
    windowClass.hInstance = module;
    windowClass.hIcon = LoadIconA(module, MAKEINTRESOURCE(IDI_APP));
    windowClass.hCursor = LoadCursorA(nullptr, IDC_ARROW);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszMenuName = nullptr;
    windowClass.lpszClassName = windowClassName;
    windowClass.hIconSm = nullptr;
    RegisterClassExA(&windowClass);
}

// Destination alpha is what the transition keeps its mask in.
void setPixelFormat(HDC deviceContext) {
    PIXELFORMATDESCRIPTOR request;
    memset(&request, 0, sizeof request);
    request.nSize = sizeof(PIXELFORMATDESCRIPTOR);
    request.nVersion = 1;
    request.dwFlags = PFD_DRAW_TO_WINDOW | PFD_SUPPORT_OPENGL | PFD_DOUBLEBUFFER;
    request.iPixelType = PFD_TYPE_RGBA;
    request.cColorBits = 32;
    request.cAlphaBits = 1;
    request.cDepthBits = 32;
    request.iLayerType = PFD_MAIN_PLANE;
    // ChoosePixelFormat returns the nearest format on offer, so the depth and alpha obtained can
    // differ from the request. A window's pixel format can be set only once.
    int chosen = ChoosePixelFormat(deviceContext, &request);
    SetPixelFormat(deviceContext, chosen, &request);
}

void enableSwapControl() {
    // glGetString gives null when no context is current; then, or without the extension, the
    // default swap interval stays.
    const char* extensions = reinterpret_cast<const char*>(glGetString(GL_EXTENSIONS));
    if (!extensions || !strstr(extensions, "WGL_EXT_swap_control"))
        return;
    // Through void (*)(void), the generic function pointer type.
    SwapIntervalProc swapInterval = reinterpret_cast<SwapIntervalProc>(
        reinterpret_cast<void (*)()>(wglGetProcAddress("wglSwapIntervalEXT")));
    // An interval of 1 makes each buffer swap wait for a vertical retrace.
    if (swapInterval)
        swapInterval(1);
}

} // namespace

int requestFullscreenMode(int width, int height) {
    DEVMODEA mode;
    memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof(DEVMODEA);
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode.dmBitsPerPel = 32;
    mode.dmPelsWidth = static_cast<DWORD>(width);
    mode.dmPelsHeight = static_cast<DWORD>(height);
    mode.dmDisplayFrequency = 60;
    // CDS_FULLSCREEN makes the change temporary and leaves the registry alone, so
    // closePresentation can return to the registered mode by passing a null mode.
    return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN) == DISP_CHANGE_SUCCESSFUL ? 1 : 0;
}

HDC openPresentationWindow(HINSTANCE module, LaunchMode launchMode) {
    const WindowPlacement placement = placementFor(launchMode);
    if (launchMode == Fullscreen) {
        // ShowCursor moves a counter up or down, so this call has to be paired with the one in
        // closePresentation.
        ShowCursor(FALSE);
        requestFullscreenMode(displayConfig.width, displayConfig.height);
    }
    registerWindowClass(module);
    HWND window = CreateWindowExA(placement.exStyle, windowClassName, windowCaption,
                                  placement.style, placement.x, placement.y, placement.width,
                                  placement.height, nullptr, nullptr, module, nullptr);
    HDC deviceContext = GetDC(window);
    SetForegroundWindow(window);
    setPixelFormat(deviceContext);
    HGLRC context = wglCreateContext(deviceContext);
    wglMakeCurrent(deviceContext, context);
    enableSwapControl();
    ShowWindow(window, SW_SHOWNORMAL);
    return deviceContext;
}

LRESULT CALLBACK presentationWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    switch (message) {
    case WM_CLOSE:
        // Ends the frame loop; the window itself is left to the end of the process.
        PostMessageA(window, WM_QUIT, 0, 0);
        return 0;
    case WM_KEYDOWN:
        // Posting WM_CLOSE sends Escape down the same path as the caption's close button.
        if (wParam == VK_ESCAPE)
            PostMessageA(window, WM_CLOSE, 0, 0);
        return 0;
    // The system uses the low four bits of wParam itself, so they are masked off first: 0xF142
    // still matches SC_SCREENSAVE, 0xF140.
    case WM_SYSCOMMAND:
        // Keeps the screen saver and monitor power-off from starting.
        if ((wParam & 0xFFF0) == SC_SCREENSAVE || (wParam & 0xFFF0) == SC_MONITORPOWER)
            return 0;
        return DefWindowProcA(window, WM_SYSCOMMAND, wParam, lParam);
    case WM_POWERBROADCAST:
        return BROADCAST_QUERY_DENY;
    default:
        return DefWindowProcA(window, message, wParam, lParam);
    }
}

// A windowed run changed neither the display mode nor the cursor, so it has nothing to restore.
void closePresentation(LaunchMode launchMode) {
    if (launchMode != Fullscreen)
        return;
    ChangeDisplaySettingsA(nullptr, 0);
    ShowCursor(TRUE);
}
