// Windows of the layer made by a test, with procedures that answer the power
// questions as the test says.
#pragma once

#include <windows.h>

#include <X11/Xlib.h>

#include <vector>

namespace power_testing {

extern const char testWindowClass[];

struct Answers {
    // For each SC_SCREENSAVE in turn: true passes it to DefWindowProcA (lets the
    // saver start), false refuses; the last answer repeats.
    std::vector<bool> screenSave = {false};
    bool passMonitorPower = false;
    bool denySuspend = true;
    bool destroyWhenAskedToSave = false;
};

struct Heard {
    HWND window;
    UINT message;
    WPARAM command; // WM_SYSCOMMAND's command, WM_POWERBROADCAST's event
    LPARAM lParam;
    long idleMs; // the server's idle time as the procedure was asked
};

// The test's own connection, to read the idle time while a procedure answers.
void setIdleProbe(Display* probe);
// Created hidden, given its answers, then shown: showing is what asks.
HWND showTestWindow(const Answers& answers);
std::vector<Heard> heardScreenSave(HWND window);
std::vector<Heard> heardMonitorPower();
std::vector<Heard> heardPowerBroadcast(HWND window);
void forgetTestWindows(); // destroys those still there and clears what was heard

// The two ways a shown window goes away: destroyed, or hidden.
struct Leaving {
    const char* name;
    void (*leave)(HWND);
};
inline const Leaving leavings[] = {
    {"destroyed", [](HWND w) { DestroyWindow(w); }},
    {"hidden", [](HWND w) { ShowWindow(w, SW_HIDE); }},
};

} // namespace power_testing
