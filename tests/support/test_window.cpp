#include "test_window.h"

#include <algorithm>
#include <cstdio>
#include <deque>
#include <map>
#include <string>

namespace testing_support {

namespace {

struct RegisteredClass {
    HBRUSH background;
    HICON icon;
    HCURSOR cursor;
    std::string name;
    WORD atom;
};

// Windows made so far that are still there, for the one procedure to find its
// own; the one being made hears its first messages before CreateWindowExA returns.
std::map<HWND, TestWindow*>& liveWindows() {
    static std::map<HWND, TestWindow*> windows;
    return windows;
}
TestWindow* beingMade = nullptr;

} // namespace

MessageAnswer answerZeroTo(UINT message) {
    return [message](HWND, UINT heard, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (heard == message)
            return 0;
        return std::nullopt;
    };
}

TestWindow::TestWindow(const TestWindowOptions& options) : answer(options.answer) {
    // The names stay where the layer was given them.
    static std::deque<RegisteredClass> classes;
    auto known = std::find_if(classes.begin(), classes.end(), [&](const RegisteredClass& c) {
        return c.background == options.background && c.icon == options.icon &&
               c.cursor == options.cursor;
    });
    if (known == classes.end()) {
        RegisteredClass made{options.background, options.icon, options.cursor,
                             "TestWindow" + std::to_string(classes.size() + 1), 0};
        WNDCLASSEXA windowClass = {};
        windowClass.cbSize = sizeof windowClass;
        windowClass.lpfnWndProc = procedure;
        windowClass.hInstance = GetModuleHandleA(nullptr);
        windowClass.hbrBackground = options.background;
        windowClass.hIcon = options.icon;
        windowClass.hCursor = options.cursor;
        windowClass.lpszClassName = made.name.c_str();
        made.atom = RegisterClassExA(&windowClass);
        if (!made.atom) {
            std::fprintf(stderr, "test window: class %s could not be registered\n",
                         made.name.c_str());
            return;
        }
        classes.push_back(made);
        known = classes.end() - 1;
    }
    atom = known->atom;
    beingMade = this;
    const HWND made =
        CreateWindowExA(options.exStyle, known->name.c_str(), options.caption, options.style,
                        options.x, options.y, options.width, options.height, options.parent,
                        reinterpret_cast<HMENU>(static_cast<INT_PTR>(options.id)),
                        GetModuleHandleA(nullptr), nullptr);
    beingMade = nullptr;
    // A window whose WM_CREATE refused it heard WM_NCDESTROY already.
    if (made && liveWindows().count(made))
        window = made;
}

TestWindow::~TestWindow() {
    if (window)
        DestroyWindow(window);
}

std::vector<ReceivedMessage> TestWindow::messages(UINT message) const {
    std::vector<ReceivedMessage> ofKind;
    for (const ReceivedMessage& m : received)
        if (m.message == message)
            ofKind.push_back(m);
    return ofKind;
}

size_t TestWindow::count(UINT message) const {
    return static_cast<size_t>(
        std::count_if(received.begin(), received.end(),
                      [message](const ReceivedMessage& m) { return m.message == message; }));
}

LRESULT CALLBACK TestWindow::procedure(HWND handle, UINT message, WPARAM wParam, LPARAM lParam) {
    auto& windows = liveWindows();
    auto found = windows.find(handle);
    if (found == windows.end() && beingMade) {
        found = windows.emplace(handle, beingMade).first;
        beingMade = nullptr;
    }
    if (found == windows.end())
        return DefWindowProcA(handle, message, wParam, lParam);
    TestWindow* self = found->second;
    self->received.push_back({message, wParam, lParam});
    std::optional<LRESULT> answered;
    if (self->answer)
        answered = self->answer(handle, message, wParam, lParam);
    const LRESULT result = answered ? *answered : DefWindowProcA(handle, message, wParam, lParam);
    // Its last message: the handle may name another window from now on.
    if (message == WM_NCDESTROY) {
        self->window = nullptr;
        windows.erase(handle);
    }
    return result;
}

} // namespace testing_support
