#include "web/web_window.h"

#include <emscripten.h>

#include <algorithm>
#include <cstdio>
#include <map>
#include <memory>

namespace layer {

namespace {

// The page's side of windows: one record of elements per window id. The
// layer's root element is the "screen" (the page hands it over as
// Module.introRoot); events are queued in Module.introLayer.events for the
// message queue (web_messages.cpp) to take.
EM_JS(void, webStartWindowElements, (), {
    var root = Module.introRoot || document.body;
    var layer = {root : root, windows : {}, events : [], wake : null, foreground : 0};
    // A waiting GetMessageA resumes as a microtask, once the event's handler
    // has returned: the program answers the event within the event's own task
    // (a radio button's group is put right before the click is over), as an
    // input is answered on Windows before the next one is read.
    layer.post = function(posted, id, message, wParam, lParam) {
        layer.events.push([ posted, id, message, wParam | 0, lParam | 0 ]);
        if (layer.wake) {
            var wake = layer.wake;
            layer.wake = null;
            wake();
        }
    };
    Module.introLayer = layer;
});

// kind: WindowElementKind. Top-level windows get a frame, a title bar when
// captioned (with a close control when closable) and a client area; controls
// are the HTML elements that behave as theirs do.
EM_JS(void, webCreateWindowElement,
      (int id, int parentId, int kind, const char* textPointer, int captioned, int closable), {
          var layer = Module.introLayer;
          var text = UTF8ToString(textPointer);
          var parent = parentId ? layer.windows[parentId] : null;
          var container = parent ? parent.client : layer.root;
          var record = {kind : kind};
          var outer;
          if (kind == 0 || kind == 1) {
              outer = document.createElement("div");
              outer.className = kind == 1 ? "intro-window intro-dialog" : "intro-window";
              outer.tabIndex = -1;
              if (kind == 1) {
                  outer.setAttribute("role", "dialog");
                  outer.setAttribute("aria-label", text);
              }
              if (captioned) {
                  var title = document.createElement("div");
                  title.className = "intro-title";
                  var caption = document.createElement("span");
                  caption.className = "intro-caption";
                  caption.textContent = text;
                  title.appendChild(caption);
                  if (closable) {
                      var close = document.createElement("button");
                      close.type = "button";
                      close.className = "intro-close";
                      close.setAttribute("aria-label", "Close");
                      close.textContent = "\u00d7";
                      close.addEventListener(
                          "click", function() { layer.post(1, id, 0x0010 /* WM_CLOSE */, 0, 0); });
                      title.appendChild(close);
                  }
                  outer.appendChild(title);
                  record.caption = caption;
              }
              var client = document.createElement("div");
              client.className = "intro-client";
              outer.appendChild(client);
              record.client = client;
              if (kind == 0) {
                  // Keys go to the focused presentation, as input in the window's
                  // queue: the browser's key codes are Windows' virtual keys; lParam
                  // has a repeat count of 1, bit 30 for a key already down and bit 31
                  // for a release.
                  outer.addEventListener(
                      "keydown", function(event) {
                          layer.post(0, id, 0x0100 /* WM_KEYDOWN */, event.keyCode,
                                     event.repeat ? 0x40000001 : 1);
                      });
                  outer.addEventListener(
                      "keyup", function(event) {
                          layer.post(0, id, 0x0101 /* WM_KEYUP */, event.keyCode, 0xC0000001);
                      });
              }
          } else if (kind == 2) {
              outer = document.createElement("button");
              outer.type = "button";
              outer.textContent = text;
              outer.addEventListener(
                  "click", function() { layer.post(0, id, 0x00F5 /* BM_CLICK */, 0, 0); });
              record.client = outer;
              record.label = outer;
          } else if (kind == 3 || kind == 5) {
              // No name: the layer unchecks the group's other buttons, as Windows
              // does, and arrow keys do not move the choice (no dialog navigation).
              outer = document.createElement("label");
              var input = document.createElement("input");
              input.type = kind == 3 ? "radio" : "checkbox";
              input.addEventListener(
                  "click", function() { layer.post(0, id, 0x00F5 /* BM_CLICK */, 0, 0); });
              var label = document.createElement("span");
              label.textContent = text;
              outer.appendChild(input);
              outer.appendChild(label);
              record.input = input;
              record.label = label;
              record.client = outer;
          } else if (kind == 4) {
              outer = document.createElement("fieldset");
              var legend = document.createElement("legend");
              legend.textContent = text;
              outer.appendChild(legend);
              record.label = legend;
              record.client = outer;
          } else {
              outer = document.createElement("div");
              record.client = outer;
          }
          outer.classList.add("intro-element");
          outer.style.position = "absolute";
          outer.style.display = "none";
          record.outer = outer;
          layer.windows[id] = record;
          container.appendChild(outer);
      });

EM_JS(void, webPlaceElement, (int id, int x, int y, int width, int height), {
    var record = Module.introLayer.windows[id];
    if (!record)
        return;
    var style = record.outer.style;
    style.left = x + "px";
    style.top = y + "px";
    style.width = width + "px";
    style.height = height + "px";
});

EM_JS(void, webShowElement, (int id, int shown), {
    var record = Module.introLayer.windows[id];
    if (record)
        record.outer.style.display = shown ? "" : "none";
});

EM_JS(void, webSetElementText, (int id, const char* textPointer), {
    var record = Module.introLayer.windows[id];
    if (!record)
        return;
    var text = UTF8ToString(textPointer);
    if (record.caption)
        record.caption.textContent = text;
    if (record.kind == 1)
        record.outer.setAttribute("aria-label", text);
    if (record.label)
        record.label.textContent = text;
});

EM_JS(void, webRemoveElement, (int id), {
    var layer = Module.introLayer;
    var record = layer.windows[id];
    if (!record)
        return;
    record.outer.remove();
    delete layer.windows[id];
    if (layer.foreground == id)
        layer.foreground = 0;
});

// The element that takes the keyboard: the window's canvas once it has one.
EM_JS(void, webFocusElement, (int id), {
    var layer = Module.introLayer;
    var record = layer.windows[id];
    if (!record)
        return;
    layer.foreground = id;
    var target = record.canvas || record.input || record.outer;
    target.focus({preventScroll : true});
});

EM_JS(int, webFocusedElementId, (), {
    var layer = Module.introLayer;
    var active = document.activeElement;
    for (var id in layer.windows) {
        var record = layer.windows[id];
        if (active == record.outer || active == record.input || active == record.canvas)
            return id | 0;
    }
    return 0;
});

struct WindowClassRecord {
    std::string name;
    WNDPROC proc;
};

std::vector<WindowClassRecord> windowClasses;
std::map<int, std::unique_ptr<HWND__>> windows;

struct WindowWatchers {
    WindowWatcher windowGone = nullptr;
    WindowWatcher topLevelShown = nullptr;
    WindowWatcher topLevelGone = nullptr;
    void (*screenSaverLetStart)() = nullptr;
};
WindowWatchers watchers;
int lastWindowId = 0;

bool sameClassName(const std::string& a, const std::string& b) {
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
               return lower(x) == lower(y);
           });
}

int frameSize(HWND window) {
    if (window->parent)
        return 0;
    return (window->style & (WS_BORDER | WS_DLGFRAME | WS_THICKFRAME)) ? dialogFrameSize : 0;
}

int titleHeight(HWND window) {
    if (window->parent)
        return 0;
    return (window->style & WS_CAPTION) == WS_CAPTION ? captionHeight : 0;
}

void destroyTree(HWND window) {
    SendMessageA(window, WM_DESTROY, 0, 0);
    std::vector<HWND> children = window->children;
    for (HWND child : children)
        if (isLivePageWindow(child))
            destroyTree(child);
    SendMessageA(window, WM_NCDESTROY, 0, 0);
    if (window->parent && isLivePageWindow(window->parent)) {
        auto& siblings = window->parent->children;
        siblings.erase(std::remove(siblings.begin(), siblings.end(), window), siblings.end());
    }
    if (!window->parent && watchers.topLevelGone)
        watchers.topLevelGone(window);
    if (watchers.windowGone)
        watchers.windowGone(window);
    webRemoveElement(window->id);
    windows.erase(window->id);
}

} // namespace

void startWindows() {
    webStartWindowElements();
}

bool isLivePageWindow(HWND window) {
    if (!window)
        return false;
    auto found = windows.find(window->id);
    return found != windows.end() && found->second.get() == window;
}

HWND windowFromId(int id) {
    auto found = windows.find(id);
    return found == windows.end() ? nullptr : found->second.get();
}

void watchWindowEnds(WindowWatcher gone) {
    watchers.windowGone = gone;
}

void watchTopLevelWindows(WindowWatcher shown, WindowWatcher gone, void (*screenSaverLetStart)()) {
    watchers.topLevelShown = shown;
    watchers.topLevelGone = gone;
    watchers.screenSaverLetStart = screenSaverLetStart;
}

WNDPROC classProcedure(const std::string& className) {
    for (const WindowClassRecord& record : windowClasses)
        if (sameClassName(record.name, className))
            return record.proc;
    return nullptr;
}

void registerLayerClass(const char* name, WNDPROC proc) {
    if (!classProcedure(name))
        windowClasses.push_back({name, proc});
}

int clientWidth(HWND window) {
    return std::max(0, window->width - 2 * frameSize(window));
}

int clientHeight(HWND window) {
    return std::max(0, window->height - 2 * frameSize(window) - titleHeight(window));
}

HWND createWindowRecord(const std::string& className, WNDPROC proc, DWORD exStyle, DWORD style,
                        const std::string& text, int x, int y, int width, int height, HWND parent,
                        int controlId, WindowElementKind kind, LPVOID param) {
    auto record = std::make_unique<HWND__>();
    HWND window = record.get();
    window->id = ++lastWindowId;
    window->proc = proc;
    window->className = className;
    window->style = style & ~WS_VISIBLE;
    window->exStyle = exStyle;
    window->parent = isLivePageWindow(parent) ? parent : nullptr;
    window->controlId = controlId;
    window->text = text;
    window->x = x;
    window->y = y;
    window->width = width;
    window->height = height;
    window->kind = kind;
    window->deviceContext.window = window;
    windows[window->id] = std::move(record);
    if (window->parent)
        window->parent->children.push_back(window);

    const bool captioned = !window->parent && (style & WS_CAPTION) == WS_CAPTION;
    webCreateWindowElement(window->id, window->parent ? window->parent->id : 0,
                           static_cast<int>(kind), text.c_str(), captioned,
                           captioned && (style & WS_SYSMENU) != 0);
    webPlaceElement(window->id, x, y, width, height);

    if (!SendMessageA(window, WM_NCCREATE, 0, reinterpret_cast<LPARAM>(param)) ||
        SendMessageA(window, WM_CREATE, 0, reinterpret_cast<LPARAM>(param)) == -1) {
        if (isLivePageWindow(window))
            destroyTree(window);
        return nullptr;
    }
    if (isLivePageWindow(window) && (style & WS_VISIBLE))
        ShowWindow(window, SW_SHOW);
    return isLivePageWindow(window) ? window : nullptr;
}

extern "C" WORD WINAPI RegisterClassExA(const WNDCLASSEXA* windowClass) {
    if (!windowClass || !windowClass->lpszClassName || !windowClass->lpfnWndProc ||
        classProcedure(windowClass->lpszClassName))
        return 0;
    windowClasses.push_back({windowClass->lpszClassName, windowClass->lpfnWndProc});
    return static_cast<WORD>(0xC000 + windowClasses.size());
}

extern "C" HWND WINAPI CreateWindowExA(DWORD exStyle, LPCSTR className, LPCSTR windowName,
                                       DWORD style, int x, int y, int width, int height,
                                       HWND parent, HMENU menu, HINSTANCE, LPVOID param) {
    if (!className || IS_INTRESOURCE(className))
        return nullptr;
    WNDPROC proc = classProcedure(className);
    if (!proc) {
        std::fprintf(stderr, "CreateWindowExA: no window class \"%s\"\n", className);
        return nullptr;
    }
    const bool child = (style & WS_CHILD) != 0 && isLivePageWindow(parent);
    return createWindowRecord(
        className, proc, exStyle, style, windowName ? windowName : "", x, y, width, height,
        child ? parent : nullptr, child ? static_cast<int>(reinterpret_cast<intptr_t>(menu)) : 0,
        child ? WindowElementKind::Plain : WindowElementKind::TopLevel, param);
}

extern "C" BOOL WINAPI DestroyWindow(HWND window) {
    if (!isLivePageWindow(window))
        return FALSE;
    destroyTree(window);
    return TRUE;
}

extern "C" LRESULT WINAPI DefWindowProcA(HWND window, UINT message, WPARAM wParam, LPARAM) {
    switch (message) {
    case WM_NCCREATE:
        return TRUE;
    case WM_CLOSE:
        DestroyWindow(window);
        return 0;
    case WM_SYSCOMMAND:
        switch (wParam & 0xFFF0) {
        case SC_CLOSE:
            PostMessageA(window, WM_CLOSE, 0, 0);
            return 0;
        case SC_SCREENSAVE:
            if (watchers.screenSaverLetStart)
                watchers.screenSaverLetStart();
            return 0;
        default:
            return 0;
        }
    case WM_POWERBROADCAST:
        return TRUE;
    default:
        return 0;
    }
}

extern "C" BOOL WINAPI ShowWindow(HWND window, int command) {
    if (!isLivePageWindow(window))
        return FALSE;
    const BOOL wasVisible = window->visible ? TRUE : FALSE;
    const bool show = command != SW_HIDE;
    if (show == window->visible)
        return wasVisible;
    window->visible = show;
    webShowElement(window->id, show);
    SendMessageA(window, WM_SHOWWINDOW, show ? TRUE : FALSE, 0);
    if (isLivePageWindow(window) && !window->parent && show && watchers.topLevelShown)
        watchers.topLevelShown(window);
    return wasVisible;
}

extern "C" BOOL WINAPI MoveWindow(HWND window, int x, int y, int width, int height, BOOL) {
    if (!isLivePageWindow(window))
        return FALSE;
    window->x = x;
    window->y = y;
    window->width = std::max(0, width);
    window->height = std::max(0, height);
    webPlaceElement(window->id, x, y, window->width, window->height);
    SendMessageA(window, WM_SIZE, 0, MAKELPARAM(clientWidth(window), clientHeight(window)));
    return TRUE;
}

extern "C" BOOL WINAPI SetForegroundWindow(HWND window) {
    if (!isLivePageWindow(window))
        return FALSE;
    webFocusElement(window->id);
    return TRUE;
}

extern "C" HWND WINAPI SetFocus(HWND window) {
    HWND previous = GetFocus();
    if (isLivePageWindow(window))
        webFocusElement(window->id);
    return previous;
}

extern "C" HWND WINAPI GetFocus(void) {
    return windowFromId(webFocusedElementId());
}

extern "C" BOOL WINAPI IsWindow(HWND window) {
    return isLivePageWindow(window) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI IsWindowVisible(HWND window) {
    for (HWND w = window; isLivePageWindow(w); w = w->parent)
        if (!w->visible)
            return FALSE;
    return isLivePageWindow(window) ? TRUE : FALSE;
}

extern "C" BOOL WINAPI GetWindowRect(HWND window, RECT* rect) {
    if (!isLivePageWindow(window) || !rect)
        return FALSE;
    int x = window->x, y = window->y;
    for (HWND p = window->parent; p; p = p->parent) {
        x += p->x + frameSize(p);
        y += p->y + frameSize(p) + titleHeight(p);
    }
    *rect = {x, y, x + window->width, y + window->height};
    return TRUE;
}

extern "C" BOOL WINAPI GetClientRect(HWND window, RECT* rect) {
    if (!isLivePageWindow(window) || !rect)
        return FALSE;
    *rect = {0, 0, clientWidth(window), clientHeight(window)};
    return TRUE;
}

// The browser paints the elements itself; nothing is ever due for painting.
extern "C" BOOL WINAPI InvalidateRect(HWND window, const RECT*, BOOL) {
    return isLivePageWindow(window) || !window ? TRUE : FALSE;
}

extern "C" BOOL WINAPI ValidateRect(HWND window, const RECT*) {
    return isLivePageWindow(window) || !window ? TRUE : FALSE;
}

extern "C" HDC WINAPI GetDC(HWND window) {
    return isLivePageWindow(window) ? &window->deviceContext : nullptr;
}

extern "C" int WINAPI ReleaseDC(HWND window, HDC deviceContext) {
    return isLivePageWindow(window) && deviceContext == &window->deviceContext ? 1 : 0;
}

void setWindowText(HWND window, const char* text) {
    window->text = text ? text : "";
    webSetElementText(window->id, window->text.c_str());
}

} // namespace layer
