// Windows over DOM elements: each window a record here and an element the
// page's layer script keeps under the same id. Top-level windows are boxes
// absolutely placed in the layer's root element (the page's "screen"), with a
// title bar where the style asks for a caption; children sit in their
// parent's client area.
#pragma once

#include <windows.h>

#include <string>
#include <vector>

struct HDC__ {
    HWND window = nullptr;
    int pixelFormat = 0;
};

// What a window's element is built as.
enum class WindowElementKind : int {
    TopLevel = 0,
    Dialog = 1,
    PushButton = 2,
    RadioButton = 3,
    GroupBox = 4,
    CheckBox = 5,
    Plain = 6,
};

struct HWND__ {
    int id = 0; // the element's key in the page
    WNDPROC proc = nullptr;
    DLGPROC dialogProc = nullptr; // dialogs only
    std::string className;
    DWORD style = 0;
    DWORD exStyle = 0;
    HWND parent = nullptr;
    std::vector<HWND> children;
    int controlId = 0;
    std::string text;
    int x = 0, y = 0, width = 0, height = 0; // outer rectangle, in the parent's client area
    bool visible = false;
    UINT checkState = BST_UNCHECKED; // buttons
    HFONT font = nullptr;
    WindowElementKind kind = WindowElementKind::Plain;
    HDC__ deviceContext;
};

namespace layer {

// Made once, before the first window: the root element the page handed over.
void startWindows();

bool isLivePageWindow(HWND window);
HWND windowFromId(int id);

// Who hears of windows: the queue of every window's end, the wake lock of the
// top-level windows shown and gone and of DefWindowProcA's SC_SCREENSAVE.
// Each registers at the layer's start, so windows name neither.
typedef void (*WindowWatcher)(HWND window);
void watchWindowEnds(WindowWatcher gone);
void watchTopLevelWindows(WindowWatcher shown, WindowWatcher gone, void (*screenSaverLetStart)());

// Makes the record and its element, hidden unless the style has WS_VISIBLE
// (then shown after WM_CREATE). Sends WM_NCCREATE and WM_CREATE.
HWND createWindowRecord(const std::string& className, WNDPROC proc, DWORD exStyle, DWORD style,
                        const std::string& text, int x, int y, int width, int height, HWND parent,
                        int controlId, WindowElementKind kind, LPVOID param);

// The client area's size: the outer size less the frame and title bar.
int clientWidth(HWND window);
int clientHeight(HWND window);

// The frame and caption sizes the layer draws, which GetSystemMetrics reports.
constexpr int dialogFrameSize = 3;
constexpr int captionHeight = 22;

// WM_SETTEXT's work: the record's text and the element's.
void setWindowText(HWND window, const char* text);

// The registered class's procedure, or null.
WNDPROC classProcedure(const std::string& className);
// Classes of the layer's own (the button control).
void registerLayerClass(const char* name, WNDPROC proc);

} // namespace layer
