/*
 * Decides which X cursor a top-level window shows and keeps ShowCursor's counter. ShowCursor
 * changes the counter and, when visibility flips, runs applyWindowCursor over the top-level
 * windows; that function picks the blank cursor, the class cursor or none. X cursors are made on
 * first use and kept in the shared pointer state.
 */
#include "window/cursor.h"

#include "window/icon_record.h"
#include "x11/x11_connection.h"

#include <X11/cursorfont.h>

namespace layer {

namespace {
// The one handle LoadCursorA gives out; it is static, so callers do not own it.
HICON__ arrowCursor = {XC_left_ptr, 0, 0, {}};

// The pointer over our windows: ShowCursor's display counter, and the X
// cursors made for it once (they live as long as the connection).
struct PointerState {
    int displayCounter = 0;
    Cursor blank = 0;
    Cursor fontCursors[XC_num_glyphs] = {};
};

PointerState pointer;

Cursor makeBlankCursor() {
    Display* x = x11Display();
    static const char empty[8] = {0};
    // The same empty bitmap is both shape and mask. Zero mask bits draw nothing, so the colour
    // passed below has no effect.
    Pixmap pixmap = XCreateBitmapFromData(x, x11Root(), empty, 8, 8);
    XColor black = {};
    Cursor cursor = XCreatePixmapCursor(x, pixmap, pixmap, &black, &black, 0, 0);
    XFreePixmap(x, pixmap);
    return cursor;
}

Cursor fontCursor(int shape) {
    // Also catches the default cursorShape of -1. The 0 returned is X's None, with which the
    // window shows its parent's cursor.
    if (shape < 0 || shape >= XC_num_glyphs)
        return 0;
    Cursor& cursor = pointer.fontCursors[shape];
    if (!cursor)
        cursor = XCreateFontCursor(x11Display(), static_cast<unsigned>(shape));
    return cursor;
}
} // namespace

void applyWindowCursor(HWND window) {
    if (window->parent || !window->xwindow)
        return; // children show their top-level's pointer
    Display* x = x11Display();
    if (pointer.displayCounter < 0) {
        if (!pointer.blank)
            pointer.blank = makeBlankCursor();
        XDefineCursor(x, window->xwindow, pointer.blank);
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
    const bool wasHidden = pointer.displayCounter < 0;
    pointer.displayCounter += show ? 1 : -1;
    // Only crossing between 0 and -1 changes what is seen: going from -1 to -2 leaves the pointer
    // hidden and touches no window.
    if (wasHidden != (pointer.displayCounter < 0)) {
        for (HWND window : topLevelWindows())
            applyWindowCursor(window);
        XFlush(x11Display());
    }
    return pointer.displayCounter;
}

} // namespace layer
