/*
 * Creates windows whose shared procedure logs each power question with the idle time at that
 * moment, then answers from the window's own script. Scripts and ask counts are keyed by window
 * handle, while one log serves all windows and is filtered on reading. That state lasts until
 * forgetTestWindows, so each test has to end with it.
 */
#include "test_windows.h"

#include "saver_probe.h"

#include <ctime>
#include <map>

namespace power_testing {

const char testWindowClass[] = "PowerTestWindow";

namespace {

Display* idleProbe = nullptr;
std::map<HWND, Answers> answersFor;
std::map<HWND, size_t> screenSavesAsked;
std::vector<Heard> heard;

long idleNow() {
    // -1 marks an entry logged with no probe set, as a real idle time is never negative.
    return idleProbe ? idleMilliseconds(idleProbe) : -1;
}

bool passScreenSave(HWND window) {
    const std::vector<bool>& answers = answersFor[window].screenSave;
    const size_t asked = screenSavesAsked[window]++;
    // The count is clamped to the last answer: with {false, true}, asks 0, 1 and 2 give false,
    // true, true. An empty list always passes.
    return answers.empty() ? true : answers[std::min(asked, answers.size() - 1)];
}

LRESULT CALLBACK testWindowProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (message == WM_SYSCOMMAND) {
        // Windows uses the low four bits of a WM_SYSCOMMAND wParam itself, so they are masked off
        // before comparing.
        const WPARAM command = wParam & 0xFFF0;
        if (command == SC_SCREENSAVE || command == SC_MONITORPOWER)
            heard.push_back({window, message, command, lParam, idleNow()});
        if (command == SC_SCREENSAVE) {
            // Checked after logging, so the question is still heard, and before passScreenSave, so
            // it is not counted. Returning at once keeps the destroyed handle from DefWindowProcA.
            if (answersFor[window].destroyWhenAskedToSave) {
                DestroyWindow(window);
                return 0;
            }
            if (!passScreenSave(window))
                return 0;
        }
        if (command == SC_MONITORPOWER && !answersFor[window].passMonitorPower)
            return 0;
    }
    if (message == WM_POWERBROADCAST) {
        heard.push_back({window, message, wParam, lParam, idleNow()});
        if (answersFor[window].denySuspend)
            return BROADCAST_QUERY_DENY;
    }
    return DefWindowProcA(window, message, wParam, lParam);
}

void registerOnce() {
    static bool registered = false;
    if (registered)
        return;
    WNDCLASSEXA windowClass = {};
    windowClass.cbSize = sizeof windowClass;
    windowClass.lpfnWndProc = testWindowProc;
    windowClass.hInstance = GetModuleHandleA(nullptr);
    windowClass.hbrBackground = static_cast<HBRUSH>(GetStockObject(BLACK_BRUSH));
    windowClass.lpszClassName = testWindowClass;
    RegisterClassExA(&windowClass);
    registered = true;
}

// A null window matches every window. The command counts only for WM_SYSCOMMAND, so the 0
// heardPowerBroadcast passes is ignored.
std::vector<Heard> heardOf(HWND window, UINT message, WPARAM command) {
    std::vector<Heard> matching;
    for (const Heard& h : heard)
        if ((!window || h.window == window) && h.message == message &&
            (message != WM_SYSCOMMAND || h.command == command))
            matching.push_back(h);
    return matching;
}

} // namespace

void setIdleProbe(Display* probe) {
    idleProbe = probe;
}

HWND showTestWindow(const Answers& answers) {
    registerOnce();
    HWND window = CreateWindowExA(0, testWindowClass, "power test", WS_POPUP, 10, 10, 200, 150,
                                  nullptr, nullptr, GetModuleHandleA(nullptr), nullptr);
    answersFor[window] = answers;
    screenSavesAsked[window] = 0;
    ShowWindow(window, SW_SHOWNORMAL);
    return window;
}

std::vector<Heard> heardScreenSave(HWND window) {
    return heardOf(window, WM_SYSCOMMAND, SC_SCREENSAVE);
}

std::vector<Heard> heardMonitorPower() {
    return heardOf(nullptr, WM_SYSCOMMAND, SC_MONITORPOWER);
}

std::vector<Heard> heardPowerBroadcast(HWND window) {
    return heardOf(window, WM_POWERBROADCAST, 0);
}

void forgetTestWindows() {
    // A test may have destroyed some windows already. The maps are cleared only afterwards, since
    // the procedure can still run during DestroyWindow.
    for (auto& entry : answersFor)
        if (IsWindow(entry.first))
            DestroyWindow(entry.first);
    answersFor.clear();
    screenSavesAsked.clear();
    heard.clear();
}

} // namespace power_testing
