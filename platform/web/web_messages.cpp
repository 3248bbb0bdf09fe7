#include "web/web_messages.h"

#include "web/web_window.h"

#include <emscripten.h>

#include <algorithm>
#include <deque>

namespace layer {

namespace {

// One event the page queued: whether it is posted (a close asked for) or
// input, its window's id and the message. False when there is none.
EM_JS(int, webTakePageEvent, (int* out), {
    var events = Module.introLayer.events;
    if (!events.length)
        return 0;
    var event = events.shift();
    for (var i = 0; i < 5; ++i)
        HEAP32[(out >> 2) + i] = event[i];
    return 1;
});

// Until the page queues an event.
EM_ASYNC_JS(void, webAwaitPageEvent, (), {
    var layer = Module.introLayer;
    if (layer.events.length)
        return;
    await new Promise(function(resolve) { layer.wake = resolve; });
});

// One turn of the browser's event loop: a message-channel task, which unlike
// a timer is not held back to 4 ms when it repeats.
EM_ASYNC_JS(void, webYieldToBrowser, (), {
    var layer = Module.introLayer;
    if (!layer.channel) {
        layer.channel = new MessageChannel();
        layer.channelWaiters = [];
        layer.channel.port1.onmessage = function() {
            var waiters = layer.channelWaiters;
            layer.channelWaiters = [];
            waiters.forEach(function(resolve) { resolve(); });
        };
    }
    await new Promise(function(resolve) {
        layer.channelWaiters.push(resolve);
        layer.channel.port2.postMessage(0);
    });
});

struct MessageQueue {
    std::deque<MSG> posted;
    std::deque<MSG> input;
    bool quitRequested = false;
    int quitCode = 0;
};

MessageQueue queue;

MSG makeMessage(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    MSG msg;
    msg.hwnd = window;
    msg.message = message;
    msg.wParam = wParam;
    msg.lParam = lParam;
    msg.time = GetTickCount();
    msg.pt = {0, 0};
    return msg;
}

bool matches(const MSG& msg, HWND window, UINT filterMin, UINT filterMax) {
    if (window && msg.hwnd != window)
        return false;
    if (filterMin == 0 && filterMax == 0)
        return true;
    return msg.message >= filterMin && msg.message <= filterMax;
}

bool takeFrom(std::deque<MSG>& from, MSG* msg, HWND window, UINT filterMin, UINT filterMax,
              bool remove) {
    auto found = std::find_if(from.begin(), from.end(), [&](const MSG& m) {
        return matches(m, window, filterMin, filterMax);
    });
    if (found == from.end())
        return false;
    *msg = *found;
    if (remove)
        from.erase(found);
    return true;
}

void takePageEvents() {
    int event[5];
    while (webTakePageEvent(event)) {
        HWND window = windowFromId(event[1]);
        if (!window)
            continue; // gone before its event was taken
        const MSG msg = makeMessage(window, static_cast<UINT>(event[2]),
                                    static_cast<WPARAM>(event[3]), static_cast<LPARAM>(event[4]));
        (event[0] ? queue.posted : queue.input).push_back(msg);
    }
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
    takePageEvents();
    if (takeFrom(queue.posted, msg, window, filterMin, filterMax, remove))
        return true;
    return takeFrom(queue.input, msg, window, filterMin, filterMax, remove);
}

void dropMessagesFor(HWND window) {
    auto forWindow = [window](const MSG& m) { return m.hwnd == window; };
    queue.posted.erase(std::remove_if(queue.posted.begin(), queue.posted.end(), forWindow),
                       queue.posted.end());
    queue.input.erase(std::remove_if(queue.input.begin(), queue.input.end(), forWindow),
                      queue.input.end());
}

} // namespace

void startMessages() {
    watchWindowEnds(dropMessagesFor);
}

extern "C" BOOL WINAPI PeekMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax,
                                    UINT removeFlags) {
    if (!msg)
        return FALSE;
    const bool remove = (removeFlags & PM_REMOVE) != 0;
    if (peek(msg, window, filterMin, filterMax, remove))
        return TRUE;
    webYieldToBrowser();
    return peek(msg, window, filterMin, filterMax, remove) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI GetMessageA(MSG* msg, HWND window, UINT filterMin, UINT filterMax) {
    if (!msg)
        return -1;
    while (!peek(msg, window, filterMin, filterMax, true))
        webAwaitPageEvent();
    return msg->message == WM_QUIT ? FALSE : TRUE;
}

extern "C" BOOL WINAPI TranslateMessage(const MSG* msg) {
    return msg && msg->message == WM_KEYDOWN ? TRUE : FALSE;
}

extern "C" LRESULT WINAPI DispatchMessageA(const MSG* msg) {
    if (!msg || !isLivePageWindow(msg->hwnd))
        return 0;
    return msg->hwnd->proc(msg->hwnd, msg->message, msg->wParam, msg->lParam);
}

extern "C" BOOL WINAPI PostMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (window && !isLivePageWindow(window))
        return FALSE;
    queue.posted.push_back(makeMessage(window, message, wParam, lParam));
    return TRUE;
}

extern "C" void WINAPI PostQuitMessage(int exitCode) {
    queue.quitRequested = true;
    queue.quitCode = exitCode;
}

extern "C" LRESULT WINAPI SendMessageA(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
    if (!isLivePageWindow(window))
        return 0;
    return window->proc(window, message, wParam, lParam);
}

} // namespace layer
