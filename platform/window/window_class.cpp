/*
 * Keeps the window classes in one list and finds them by name, ignoring case. Both ways of
 * registering search the list before adding, so a second registration of a name leaves the first
 * record as it was. Records are only appended, and a deque keeps its elements in place on
 * push_back, so a pointer from findWindowClass stays good while more classes arrive.
 */
#include "window/window_record.h"

#include <strings.h>

#include <deque>

// Class names compare without regard to case, as on Windows.
namespace {
std::deque<WindowClassRecord> classes;

WindowClassRecord* lookUp(const char* name) {
    for (auto& c : classes)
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
    classes.push_back(record);
}

extern "C" WORD WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (!windowClass || windowClass->cbSize != sizeof(WNDCLASSEXA) || !windowClass->lpszClassName ||
        !windowClass->lpfnWndProc || IS_INTRESOURCE(windowClass->lpszClassName) ||
        lookUp(windowClass->lpszClassName))
        return 0;
    WindowClassRecord record;
    record.name = windowClass->lpszClassName;
    record.style = windowClass->style;
    record.proc = windowClass->lpfnWndProc;
    record.icon = windowClass->hIcon;
    record.cursor = windowClass->hCursor;
    record.background = windowClass->hbrBackground;
    // The size is read after this push, so the very first record gives 0xC000 + 1 = 0xC001.
    classes.push_back(record);
    // An atom-like non-zero value; the program does not use it further.
    return static_cast<WORD>(0xC000 + classes.size());
}
