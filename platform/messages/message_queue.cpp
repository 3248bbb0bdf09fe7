#include "messages/message_queue.h"

#include "window/window_lifecycle.h"
#include "window/window_record.h"
#include "window/x_event_drain.h"
#include "x11/x11_connection.h"

#include <poll.h>

#include <algorithm>
#include <deque>
#include <vector>

namespace layer {

namespace {

// One queue for the one thread. Posted messages come first and in order, then
// the quit request, then what came from the X server, then paint requests.
struct MessageQueue {
    std::deque<MSG> posted;
    std::deque<MSG> input;
    // A flag and not a queued message: repeated PostQuitMessage calls merge into one WM_QUIT
    // carrying the latest code.
    bool quitRequested = false;
    int quitCode = 0;
    std::vector<QueueTimer> timers;
    std::vector<QueueFileWatch> fileWatches;
};

MessageQueue queue;

DWORD messageTime() {
    return GetTickCount();
}

MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = messageTime();
    // The pointer position is not recorded here; mouse messages carry theirs in lParam.
    msg.pt = {0, 0};
    return msg;
}

// Clears both deques, so no handle to a destroyed window is handed out later. Messages posted to
// no window have a null hwnd and stay.
void purgeMessagesFor(HWND window) {
    auto forWindow = [window](const MSG& msg) { return msg.hwnd == window; };
    queue.posted.erase(std::remove_if(queue.posted.begin(), queue.posted.end(), forWindow),
                       queue.posted.end());
    queue.input.erase(std::remove_if(queue.input.begin(), queue.input.end(), forWindow),
                      queue.input.end());
}

void push(std::deque<MSG>& messages, const MSG& msg) {
    messages.push_back(msg);
}

// A message for no window is the thread's; one for a window that is gone is refused.
bool post(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !isLiveWindow(window))
        return false;
    push(queue.posted, makeMessage(window, message, wParam, lParam));
    return true;
}

// What came from the X server: input (keys, pointer, activation) in its own
// order, the rest (a close asked for) posted.
void takeXEvents() {
    for (const XEventMessage& m : drainXEvents()) {
        if (m.delivery == Delivery::Posted)
            post(m.window, m.message, m.wParam, m.lParam);
        else
            push(queue.input, makeMessage(m.window, m.message, m.wParam, m.lParam));
    }
}

// A window filter also accepts messages for that window's descendants. A range of 0 to 0 means no
// message filter; otherwise both ends are included.
bool matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    if (window && msg.hwnd != window && !isDescendant(window, msg.hwnd))
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

// Takes the oldest match and leaves the messages it skips in their order. Erasing invalidates the
// iterator, which is fine only because the function returns at once.
bool takeFrom(std::deque<MSG>& messages, MSG* out, HWND window, UINT filterMin, UINT filterMax,
              bool remove) {
    for (auto it = messages.begin(); it != messages.end(); ++it) {
        if (!matches(*it, window, filterMin, filterMax))
            continue;
        *out = *it;
        if (remove)
            messages.erase(it);
        return true;
    }
    return false;
}

// A run callback must not call addQueueTimer: growing the vector would invalidate this loop. The
// same holds for file watches below.
void runDueTimers() {
    for (const QueueTimer& timer : queue.timers)
        if (timer.millisecondsUntilDue() == 0)
            timer.run();
}

// The X connection first, then each watched descriptor in use.
std::vector<pollfd> descriptorsToWaitOn(Display* x) {
    std::vector<pollfd> descriptors = {{ConnectionNumber(x), POLLIN, 0}};
    for (const QueueFileWatch& watch : queue.fileWatches) {
        const int fd = watch.fileDescriptor();
        if (fd >= 0)
            descriptors.push_back({fd, POLLIN, 0});
    }
    return descriptors;
}

void runReadyFileWatches() {
    for (const QueueFileWatch& watch : queue.fileWatches) {
        struct pollfd descriptor = {watch.fileDescriptor(), POLLIN, 0};
        // The zero timeout makes this a check that does not wait. poll reports the descriptor for
        // as long as data is left, so run has to consume it or GetMessageA will keep waking.
        if (descriptor.fd >= 0 && poll(&descriptor, 1, 0) > 0)
            watch.run();
    }
}

// The shortest wait among the timers, in the form poll expects: dues of -1, 250 and 40 give 40,
// and no pending timer gives -1, which waits without limit.
int waitTimeout() {
    long timeout = -1;
    for (const QueueTimer& timer : queue.timers) {
        long due = timer.millisecondsUntilDue();
        if (due >= 0 && (timeout < 0 || due < timeout))
            timeout = due;
    }
    return static_cast<int>(timeout);
}

HWND windowNeedingPaint(HWND filter) {
    std::vector<HWND> pending = topLevelWindows();
    while (!pending.empty()) {
        HWND w = pending.back();
        pending.pop_back();
        // What another client destroyed has nothing left to paint on.
        if (!isLiveWindow(w) || !w->visible || !w->xwindow)
            continue;
        if (w->needsPaint && (!filter || isDescendant(filter, w)))
            return w;
        for (HWND child : w->children)
            pending.push_back(child);
    }
    return nullptr;
}

bool peek(MSG* msg, HWND window, UINT filterMin, UINT filterMax, bool remove) {
    if (takeFrom(queue.posted, msg, window, filterMin, filterMax, remove))
        return true;
    if (queue.quitRequested &&
        matches(makeMessage(nullptr, WM_QUIT, 0, 0), nullptr, filterMin, filterMax)) {
        *msg = makeMessage(nullptr, WM_QUIT, static_cast<WPARAM>(queue.quitCode), 0);
        if (remove)
            queue.quitRequested = false;
        return true;
    }
    runDueTimers();
    runReadyFileWatches();
    takeXEvents();
    if (takeFrom(queue.posted, msg, window, filterMin, filterMax, remove))
        return true;
    if (takeFrom(queue.input, msg, window, filterMin, filterMax, remove))
        return true;
    // WM_PAINT stays due until the window is validated.
    if (matches(makeMessage(nullptr, WM_PAINT, 0, 0), nullptr, filterMin, filterMax)) {
        if (HWND dirty = windowNeedingPaint(window)) {
            *msg = makeMessage(dirty, WM_PAINT, 0, 0);
            return true;
        }
    }
    return false;
}

} // namespace

WindowListener messageQueueListener() {
    WindowListener listener;
    listener.destroyed = purgeMessagesFor;
    return listener;
}

void addQueueTimer(QueueTimer timer) {
    queue.timers.push_back(timer);
}

void addQueueFileWatch(QueueFileWatch watch) {
    queue.fileWatches.push_back(watch);
}

extern "C" BOOL WINAPI PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax,
                                    UINT removeFlags) {
    if (!msg)
        return FALSE;
    return peek(msg, window, filterMin, filterMax, (removeFlags & PM_REMOVE) != 0) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
    if (!msg)
        return -1;
    Display* x = x11Display();
    while (!peek(msg, window, filterMin, filterMax, true)) {
        // Nothing queued: sleep on the X connection and the watched descriptors
        // (or until a timer is due).
        XFlush(x);
        // Xlib may already have read events into its own memory. The socket would then not be
        // readable, and poll would sleep with input waiting.
        if (XPending(x))
            continue;
        std::vector<pollfd> descriptors = descriptorsToWaitOn(x);
        // The result is not needed: whatever ended the wait, the next peek finds out what is
        // ready.
        poll(descriptors.data(), descriptors.size(), waitTimeout());
    }
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

extern "C" BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    return post(window, message, wParam, lParam) ? TRUE : FALSE;
}

extern "C" void WINAPI PostQuitMessage(int exitCode) {
    queue.quitRequested = true;
    queue.quitCode = exitCode;
}

extern "C" LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!isLiveWindow(window))
        return 0;
    return window->proc(window, message, wParam, lParam);
}

extern "C" LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    // A message for no window (WM_QUIT, a thread message) goes nowhere.
    if (!msg || !isLiveWindow(msg->hwnd))
        return 0;
    return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

} // namespace layer
