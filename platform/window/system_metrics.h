// The frame the layer assumes around framed top-level windows. Windows reports
// these through GetSystemMetrics; CreateWindowExA subtracts them again, so a
// client area asked for through them comes out exactly.
#pragma once

#include <windows.h>

constexpr int dialogFrameWidth = 3;
constexpr int dialogFrameHeight = 3;
constexpr int captionHeight = 19;
// Tool windows have the shorter caption of small windows, as on Windows.
constexpr int toolCaptionHeight = 16;
constexpr int borderWidth = 1;

struct FrameInsets {
    int left, top, right, bottom;
};

// The non-client insets for a top-level window of these styles.
FrameInsets frameInsetsFor(DWORD style, DWORD exStyle = 0);

// Sets the outer rectangle and derives the client area from the window's styles.
void placeWindowRects(struct HWND__& window, int x, int y, int width, int height);
