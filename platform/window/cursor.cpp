#include "window/cursor.h"

#include "window/icon_record.h"
#include "x11/x11_connection.h"

#include <X11/cursorfont.h>

namespace {
int displayCounter = 0;
Cursor blankCursor = 0;
HICON__ arrowCursor = {XC_left_ptr, 0, 0, {}};

Cursor makeBlankCursor() {
    Display* x = x11Display();
    static const char empty[8] = {0};
    Pixmap pixmap = XCreateBitmapFromData(x, x11Root(), empty, 8, 8);
    XColor black = {};
    Cursor cursor = XCreatePixmapCursor(x, pixmap, pixmap, &black, &black, 0, 0);
    XFreePixmap(x, pixmap);
    return cursor;
}

Cursor fontCursor(int shape) {
    static Cursor cursors[XC_num_glyphs] = {};
    if (shape < 0 || shape >= XC_num_glyphs)
        return 0;
    if (!cursors[shape])
        cursors[shape] = XCreateFontCursor(x11Display(), static_cast<unsigned>(shape));
    return cursors[shape];
}
} // namespace

void applyWindowCursor(HWND window) {
    if (window->parent || !window->xwindow)
        return; // children show their top-level's pointer
    Display* x = x11Display();
    if (displayCounter < 0) {
        if (!blankCursor)
            blankCursor = makeBlankCursor();
        XDefineCursor(x, window->xwindow, blankCursor);
        return;
    }
    const HCURSOR cursor = window->windowClass ? window->windowClass->cursor : nullptr;
    if (cursor)
        XDefineCursor(x, window->xwindow, fontCursor(cursor->cursorShape));
    else
        XUndefineCursor(x, window->xwindow);
}

extern "C" HCURSOR WINAPI LoadCursorA(HINSTANCE instance, LPCSTR name) {
    if (instance || name != IDC_ARROW)
        return nullptr;
    return &arrowCursor;
}

extern "C" int WINAPI ShowCursor(BOOL show) {
    const bool wasHidden = displayCounter < 0;
    displayCounter += show ? 1 : -1;
    if (wasHidden != (displayCounter < 0)) {
        for (HWND window : topLevelWindows())
            applyWindowCursor(window);
        XFlush(x11Display());
    }
    return displayCounter;
}
