/*
 * Defines the Windows, WGL and GL entry points that the shell calls, and the two scene functions
 * its loop drives, over one shared State. Inputs such as the counter, the message queue and the
 * screen size are read from that State, and effects go back into it as log entries, last-seen
 * arguments and counts. Handles are made-up non-null constants that must not be dereferenced. A
 * test calls reset, sets the inputs, runs the shell code and then inspects the State.
 */
#include "fake_windows_api.h"

#include <GL/gl.h>

#include <cstring>

namespace fake {

// Built on first use and kept for the life of the process, so one test's state reaches the next
// unless reset runs in between.
State& state() {
    static State s;
    return s;
}

// Assigning a fresh State also drops the onCounterRead and onDraw callbacks, which may refer to
// locals of a test that has ended.
void reset() {
    state() = State();
}

bool called(const std::string& name) {
    return indexOf(name) >= 0;
}

// Gives the first match only, or -1, so comparing two indices orders the first occurrences and
// says nothing of later calls.
int indexOf(const std::string& name) {
    const auto& calls = state().calls;
    for (size_t i = 0; i < calls.size(); ++i)
        if (calls[i].name == name)
            return static_cast<int>(i);
    return -1;
}

MSG message(UINT id, WPARAM wParam, HWND window) {
    MSG msg = {};
    msg.hwnd = window;
    msg.message = id;
    msg.wParam = wParam;
    return msg;
}

void log(const char* name, std::vector<long long> args = {}) {
    state().calls.push_back({name, std::move(args)});
}

HWND fakeWindow() {
    return reinterpret_cast<HWND>(0x1000);
}
HDC fakeDeviceContext() {
    return reinterpret_cast<HDC>(0x2000);
}

BOOL WINAPI fakeSwapInterval(int interval) {
    state().swapIntervalSet = interval;
    return TRUE;
}

} // namespace fake

using fake::log;
using fake::state;

extern "C" {

BOOL WINAPI QueryPerformanceFrequency(LARGE_INTEGER* frequency) {
    frequency->QuadPart = state().frequency;
    return TRUE;
}

BOOL WINAPI QueryPerformanceCounter(LARGE_INTEGER* count) {
    // The value is stored before the callback runs, so a callback that adds 1000 to a counter of
    // 5000 leaves this reading at 5000 and makes the next one 6000.
    count->QuadPart = state().counter;
    ++state().counterReads;
    if (state().onCounterRead)
        state().onCounterRead();
    return TRUE;
}

BOOL WINAPI PeekMessageA(MSG* msg, HWND, UINT, UINT, UINT) {
    if (state().queue.empty())
        return FALSE;
    *msg = state().queue.front();
    // The message is removed whatever the filter and remove arguments say.
    state().queue.pop_front();
    return TRUE;
}

LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    state().dispatched.push_back(*msg);
    return 0;
}

BOOL WINAPI SwapBuffers(HDC) {
    log("SwapBuffers");
    return TRUE;
}

BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM) {
    // Kept apart from queue, so a posted message does not come back through PeekMessageA by
    // itself.
    state().posted.push_back(fake::message(message, wParam, window));
    return TRUE;
}

LRESULT WINAPI DefWindowProcA(HWND, UINT message, WPARAM wParam, LPARAM) {
    ++state().defWindowProcCalls;
    log("DefWindowProcA", {message, static_cast<long long>(wParam)});
    return 77;
}

int WINAPI GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
        return state().screenWidth;
    case SM_CYSCREEN:
        return state().screenHeight;
    case SM_CXDLGFRAME:
    case SM_CYDLGFRAME:
        return 3;
    case SM_CYCAPTION:
        return 19;
    default:
        return 0;
    }
}

int WINAPI ShowCursor(BOOL show) {
    log("ShowCursor", {show});
    return 0;
}

LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
    // Logs 1 or 0 for whether a mode was given. A null mode leaves lastMode as it was.
    log("ChangeDisplaySettingsA", {mode ? 1 : 0, flags});
    if (mode)
        state().lastMode = *mode;
    return state().displayChangeAnswer;
}

WORD WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass) {
    log("RegisterClassExA");
    state().lastClass = *windowClass;
    // Copies the text, since lastClass holds just the caller's pointer to it.
    state().lastClassName = windowClass->lpszClassName;
    return 1;
}

HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR caption, DWORD style, int x,
                            int y, int width, int height, HWND, HMENU, HINSTANCE, LPVOID) {
    log("CreateWindowExA");
    fake::State& s = state();
    s.lastExStyle = exStyle;
    s.lastStyle = style;
    s.lastX = x;
    s.lastY = y;
    s.lastWidth = width;
    s.lastHeight = height;
    s.lastCaption = caption;
    (void)className;
    return fake::fakeWindow();
}

HDC WINAPI GetDC(HWND) {
    log("GetDC");
    return fake::fakeDeviceContext();
}

BOOL WINAPI SetForegroundWindow(HWND) {
    log("SetForegroundWindow");
    return TRUE;
}

int WINAPI ChoosePixelFormat(HDC, const PIXELFORMATDESCRIPTOR* request) {
    log("ChoosePixelFormat");
    state().lastPixelFormat = *request;
    return 7;
}

BOOL WINAPI SetPixelFormat(HDC, int format, const PIXELFORMATDESCRIPTOR*) {
    log("SetPixelFormat", {format});
    return TRUE;
}

HGLRC WINAPI wglCreateContext(HDC) {
    log("wglCreateContext");
    return reinterpret_cast<HGLRC>(0x3000);
}

BOOL WINAPI wglMakeCurrent(HDC, HGLRC) {
    log("wglMakeCurrent");
    return TRUE;
}

PROC WINAPI wglGetProcAddress(LPCSTR name) {
    log("wglGetProcAddress");
    // Clearing swapProcAvailable makes even the swap-interval name come back null, as on a driver
    // without it.
    if (!state().swapProcAvailable || std::strcmp(name, "wglSwapIntervalEXT") != 0)
        return nullptr;
    return reinterpret_cast<PROC>(reinterpret_cast<void (*)()>(fake::fakeSwapInterval));
}

const GLubyte* APIENTRY glGetString(GLenum) {
    log("glGetString");
    return reinterpret_cast<const GLubyte*>(state().extensions);
}

BOOL WINAPI ShowWindow(HWND, int command) {
    log("ShowWindow", {command});
    return FALSE;
}

HICON WINAPI LoadIconA(HINSTANCE, LPCSTR name) {
    log("LoadIconA", {static_cast<long long>(reinterpret_cast<uintptr_t>(name))});
    return reinterpret_cast<HICON>(0x4000);
}

HCURSOR WINAPI LoadCursorA(HINSTANCE, LPCSTR) {
    return reinterpret_cast<HCURSOR>(0x5000);
}

HGDIOBJ WINAPI GetStockObject(int object) {
    return reinterpret_cast<HGDIOBJ>(static_cast<uintptr_t>(0x6000 + object));
}

} // extern "C"

// The scene, as the frame loop sees it.
void advanceScene(float dt) {
    state().dts.push_back(dt);
    log("advanceScene");
}

void drawSceneFrame() {
    ++state().framesDrawn;
    log("drawSceneFrame");
    // Runs after the count is raised, so on the first frame the callback already sees framesDrawn
    // at 1.
    if (state().onDraw)
        state().onDraw();
}
