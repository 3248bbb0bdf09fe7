// A scripted stand-in for the Windows functions the shell calls, so its
// sequencing can be checked without a window system: a counter the test sets,
// a message queue the test fills, and a log of the calls made.
#pragma once

#include <windows.h>

#include <deque>
#include <functional>
#include <string>
#include <vector>

namespace fake {

struct Call {
    std::string name;
    std::vector<long long> args;
};

struct State {
    long long frequency = 10000000;
    long long counter = 0;
    // Runs at each counter reading, after it is taken (to let time pass).
    std::function<void()> onCounterRead;
    int counterReads = 0;
    std::deque<MSG> queue;
    std::vector<Call> calls;
    std::vector<MSG> dispatched;
    std::vector<MSG> posted;
    const char* extensions = "GL_ARB_multitexture WGL_EXT_swap_control";
    bool swapProcAvailable = true;
    int swapIntervalSet = -1;
    int screenWidth = 1024, screenHeight = 768;
    LONG displayChangeAnswer = DISP_CHANGE_SUCCESSFUL;
    DEVMODEA lastMode = {};
    DWORD lastStyle = 0, lastExStyle = 0;
    int lastX = 0, lastY = 0, lastWidth = 0, lastHeight = 0;
    WNDCLASSEXA lastClass = {};
    std::string lastClassName, lastCaption;
    PIXELFORMATDESCRIPTOR lastPixelFormat = {};
    int defWindowProcCalls = 0;
    int framesDrawn = 0;
    std::function<void()> onDraw; // runs inside each drawSceneFrame
    std::vector<float> dts;
};

State& state();
void reset();
bool called(const std::string& name);
int indexOf(const std::string& name);
MSG message(UINT id, WPARAM wParam = 0, HWND window = nullptr);

} // namespace fake
