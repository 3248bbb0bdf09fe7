// What a window's styles mean, in one place and with no X server: the frame
// the layer assumes around it, and the whole of what the window manager is
// told about a top-level window (type, states, override-redirect, owner,
// Motif hints, size hints). Windows reports the frame through
// GetSystemMetrics; CreateWindowExA subtracts it again, so a client area asked
// for through those metrics comes out exactly.
#pragma once

#include "window/screen_coordinates.h"
#include "window/window_record.h"

#include <windows.h>

#include <X11/Xlib.h>

#include <vector>

namespace layer {

// The frame sizes GetSystemMetrics reports: Windows' own, or those the
// window manager says it draws around a captioned window.
struct FrameMetrics {
    int dialogFrameWidth = 3;
    int dialogFrameHeight = 3;
    int caption = 19;
    // Tool windows have the shorter caption of small windows, as on Windows.
    int toolCaption = 16;
    int border = 1;
};

struct FrameInsets {
    int left, top, right, bottom;
};

// What a window manager's _NET_FRAME_EXTENTS of a captioned window with a
// dialog frame, and of a tool window, make of Windows' metrics: the sides and
// the bottom are the frame, the rest of the top is the caption. Extents that
// cannot be a frame (negative, or a top smaller than the bottom) leave
// Windows' own metrics.
FrameMetrics frameMetricsFromExtents(const FrameInsets& captioned, const FrameInsets& tool);

// The non-client insets; none for child windows.
FrameInsets frameInsets(DWORD style, DWORD exStyle, const FrameMetrics& metrics);

// Sets the outer rectangle and derives the client area from the window's styles.
void placeWindowRects(HWND__& window, int x, int y, int width, int height,
                      const FrameMetrics& metrics);

// The states of _NET_WM_STATE a window can ask for, one bit each, with their
// atoms; in the order they are written to _NET_WM_STATE.
struct WindowStateAtom {
    unsigned state;
    const char* atom;
};
extern const WindowStateAtom windowStateAtoms[];
extern const int windowStateAtomCount;

// The atom names of the states set in `states`, in the table's order.
std::vector<const char*> windowStateAtomNames(unsigned states);

enum class WindowType { Normal, Utility, Dialog };
const char* windowTypeAtom(WindowType type);

// Motif's bits in _MOTIF_WM_HINTS.
constexpr unsigned long motifFunctionResize = 2, motifFunctionMove = 4, motifFunctionMinimize = 8,
                        motifFunctionMaximize = 16, motifFunctionClose = 32;
constexpr unsigned long motifDecorBorder = 2, motifDecorResize = 4, motifDecorTitle = 8,
                        motifDecorMenu = 16, motifDecorMinimize = 32, motifDecorMaximize = 64;

// WM_NORMAL_HINTS: the client area at its place in X root coordinates; a
// fixed size is both the minimum and the maximum.
struct SizeHints {
    int x = 0, y = 0;
    int width = 0, height = 0;
    bool fixedSize = false;
};

// Where a top-level window is, in Windows screen coordinates, and whether a
// window manager runs to take it.
struct WindowPlacement {
    RECT rect = {0, 0, 0, 0};
    RECT client = {0, 0, 0, 0};
    PrimaryScreen primary;
    bool windowManager = false;
};

struct WindowDescription {
    WindowType type = WindowType::Normal;
    unsigned states = 0; // bits of windowStateAtoms
    bool overrideRedirect = false;
    Window transientFor = 0; // the owner's X window; 0 for an unowned window
    unsigned long motifFunctions = 0;
    unsigned long motifDecorations = 0;
    SizeHints size;
    // The manager gives the window the size it likes (a compositor the output's):
    // the client area stays what was asked and its picture is scaled over the
    // window the manager gives.
    bool pictureScaled = false;
};

// `owner` is the X window of the owning top-level, or 0.
WindowDescription describeWindow(DWORD style, DWORD exStyle, Window owner,
                                 const WindowPlacement& placement);

} // namespace layer
