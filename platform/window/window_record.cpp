#include "window/window_record.h"

#include "process/out_of_memory.h"

#include <strings.h>

#include <algorithm>
#include <deque>
#include <new>
#include <unordered_map>
#include <unordered_set>

namespace layer {

namespace {

// Every window and class the layer knows; handles of destroyed windows are
// never dereferenced, only looked up here.
struct WindowRegistry {
    std::unordered_set<HWND> live;
    std::unordered_map<Window, HWND> byXWindow; // client areas and GL children
    std::vector<HWND> topLevels;                // in creation order
    std::deque<WindowClassRecord> classes;      // a deque keeps their addresses
};

WindowRegistry registry;

} // namespace

bool isLiveWindow(HWND window) {
    return window && registry.live.count(window) != 0;
}

// The class procedure serves as the type tag for classData. The test reads the class's procedure,
// not the window's own `proc`, so replacing the latter on one window does not hide its data.
void* classDataOf(HWND window, WNDPROC classProc) {
    if (!isLiveWindow(window) || !window->windowClass || window->windowClass->proc != classProc)
        return nullptr;
    return window->classData;
}

HWND windowFromXWindow(Window xwindow) {
    auto found = registry.byXWindow.find(xwindow);
    return found == registry.byXWindow.end() ? nullptr : found->second;
}

// A window with a GL child comes here twice with one handle. Both ids go into the map, but insert
// reports a new element only the first time, so the handle enters topLevels once. Its parent must
// be set before that first call.
void registerXWindow(Window xwindow, HWND window) {
    registry.byXWindow[xwindow] = window;
    if (registry.live.insert(window).second && !window->parent)
        registry.topLevels.push_back(window);
}

void forgetXWindow(Window xwindow) {
    registry.byXWindow.erase(xwindow);
}

void forgetWindow(HWND window) {
    for (Window xwindow : {window->xwindow, window->glWindow})
        if (xwindow)
            forgetXWindow(xwindow);
    registry.live.erase(window);
    registry.topLevels.erase(
        std::remove(registry.topLevels.begin(), registry.topLevels.end(), window),
        registry.topLevels.end());
}

// This is the registry's own vector, not a copy: registering or forgetting a top-level invalidates
// iterators into it.
const std::vector<HWND>& topLevelWindows() {
    return registry.topLevels;
}

HWND topLevelOf(HWND window) {
    while (window && window->parent)
        window = window->parent;
    return window;
}

// A window counts as its own descendant; a null window gives false for every ancestor.
bool isDescendant(HWND ancestor, HWND window) {
    for (; window; window = window->parent)
        if (window == ancestor)
            return true;
    return false;
}

namespace {

// Class names compare without regard to case, as on Windows.
WindowClassRecord* lookUp(const char* name) {
    for (auto& c : registry.classes)
        if (strcasecmp(c.name.c_str(), name) == 0)
            return &c;
    return nullptr;
}
} // namespace

const WindowClassRecord* findWindowClass(const char* name) {
    return name ? lookUp(name) : nullptr;
}

void registerInternalClass(const char* name, WNDPROC proc, HBRUSH background) {
    if (lookUp(name))
        return;
    WindowClassRecord record;
    record.name = name;
    record.proc = proc;
    record.background = background;
    registry.classes.push_back(record);
}

extern "C" WORD WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass) {
    // The order matters: lookUp reads the name as a string, so null and integer names must be
    // turned away first. A name differing only in case from a registered one also gives 0.
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpszClassName ||
        !windowClass->lpfnWndProc || IS_INTRESOURCE(windowClass->lpszClassName) ||
        lookUp(windowClass->lpszClassName))
        return 0;
    try {
        WindowClassRecord record;
        record.name = windowClass->lpszClassName;
        record.style = windowClass->style;
        record.proc = windowClass->lpfnWndProc;
        record.icon = windowClass->hIcon;
        record.cursor = windowClass->hCursor;
        record.background = windowClass->hbrBackground;
        registry.classes.push_back(record);
    } catch (const std::bad_alloc&) {
        reportOutOfMemory("RegisterClassExA");
        return 0;
    }
    // An atom-like non-zero value; the program does not use it further.
    return static_cast<WORD>(0xC000 + registry.classes.size());
}

} // namespace layer
