#include "window/system_metrics.h"

#include "display_mode/primary_monitor.h"
#include "window/window_record.h"
#include "x11/x11_connection.h"

FrameInsets frameInsetsFor(DWORD style, DWORD exStyle) {
    if (style & WS_CHILD)
        return {0, 0, 0, 0};
    int frameX = 0, frameY = 0;
    if (style & (WS_DLGFRAME | WS_THICKFRAME)) {
        frameX = dialogFrameWidth;
        frameY = dialogFrameHeight;
    } else if (style & WS_BORDER) {
        frameX = borderWidth;
        frameY = borderWidth;
    }
    const int height = (exStyle & WS_EX_TOOLWINDOW) ? toolCaptionHeight : captionHeight;
    const int caption = (style & WS_CAPTION) == WS_CAPTION ? height : 0;
    return {frameX, frameY + caption, frameX, frameY};
}

void placeWindowRects(HWND__& window, int x, int y, int width, int height) {
    window.rect = {x, y, x + width, y + height};
    const FrameInsets insets = frameInsetsFor(window.style, window.exStyle);
    window.client = {x + insets.left, y + insets.top, x + width - insets.right,
                     y + height - insets.bottom};
    if (window.client.right < window.client.left)
        window.client.right = window.client.left;
    if (window.client.bottom < window.client.top)
        window.client.bottom = window.client.top;
}

extern "C" int WINAPI GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        // The Windows screen is the primary monitor. Asked of the server each
        // time: a display mode change resizes it.
        const MonitorArea primary = primaryMonitor(x11Display());
        return index == SM_CXSCREEN ? primary.width : primary.height;
    }
    case SM_CYCAPTION:
        return captionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return borderWidth;
    case SM_CXDLGFRAME:
        return dialogFrameWidth;
    case SM_CYDLGFRAME:
        return dialogFrameHeight;
    default:
        return 0;
    }
}
