/*
 * Draws buttons, frames, marks, message box signs and text lines into an off-screen pixmap.
 * beginCanvas sets up the pixmap with one graphics context and one Xft drawable, the shapes draw
 * through them, and endCanvas copies the result to the window and releases them. The shapes share
 * the context, so each sets its own foreground first and must restore any other attribute it
 * changes. Text is stripped of markers and converted to UTF-8 by the same helper for measuring and
 * for drawing, so the measured box matches what is drawn.
 */
#include "controls/classic_drawing.h"

#include "font/font_object.h"
#include "font/ansi_text.h"
#include "process/out_of_memory.h"
#include "x11/x11_connection.h"

#include <algorithm>
#include <new>

namespace layer {

namespace {

// Both end points are drawn, so callers pass the last pixel and not the exclusive edge of a RECT:
// ten pixels from 0 end at 9.
void line(Canvas& c, int x1, int y1, int x2, int y2, unsigned rgb) {
    XSetForeground(c.display, c.gc, pixelForRgb(rgb));
    XDrawLine(c.display, c.pixmap, c.gc, x1, y1, x2, y2);
}

// (x, y) is the top left of the enclosing square, not the centre. X counts angles in 64ths of a
// degree, so 360 * 64 is the full circle.
void disc(Canvas& c, int x, int y, int size, unsigned rgb) {
    XSetForeground(c.display, c.gc, pixelForRgb(rgb));
    XFillArc(c.display, c.pixmap, c.gc, x, y, static_cast<unsigned>(size),
             static_cast<unsigned>(size), 0, 360 * 64);
}

XftColor textColour(Canvas& c, unsigned rgb) {
    XRenderColor render;
    // Multiplying by 0x101 repeats the byte in both halves of the 16-bit channel: 0xC0 becomes
    // 0xC0C0 and 0xFF becomes 0xFFFF, so full intensity stays full.
    render.red = static_cast<unsigned short>(((rgb >> 16) & 0xFF) * 0x101);
    render.green = static_cast<unsigned short>(((rgb >> 8) & 0xFF) * 0x101);
    render.blue = static_cast<unsigned short>((rgb & 0xFF) * 0x101);
    render.alpha = 0xFFFF;
    XftColor colour;
    XftColorAllocValue(c.display, DefaultVisual(c.display, x11Screen()),
                       DefaultColormap(c.display, x11Screen()), &render, &colour);
    return colour;
}

} // namespace

Canvas beginCanvas(HWND window) {
    Canvas c;
    c.display = x11Display();
    c.target = window->xwindow;
    // X rejects a pixmap with a zero side, so an empty client area still gets one pixel.
    c.width = std::max(1, clientWidth(*window));
    c.height = std::max(1, clientHeight(*window));
    const int screen = x11Screen();
    // The depth has to equal the window's for XCopyArea to work. A new pixmap's contents are
    // undefined, so the caller must paint the whole area before endCanvas.
    c.pixmap = XCreatePixmap(c.display, c.target, static_cast<unsigned>(c.width),
                             static_cast<unsigned>(c.height),
                             static_cast<unsigned>(DefaultDepth(c.display, screen)));
    c.gc = XCreateGC(c.display, c.pixmap, 0, nullptr);
    c.text = XftDrawCreate(c.display, c.pixmap, DefaultVisual(c.display, screen),
                           DefaultColormap(c.display, screen));
    return c;
}

void endCanvas(Canvas& c) {
    XCopyArea(c.display, c.pixmap, c.target, c.gc, 0, 0, static_cast<unsigned>(c.width),
              static_cast<unsigned>(c.height), 0, 0);
    // The Xft drawable refers to the pixmap, so it goes first.
    XftDrawDestroy(c.text);
    XFreeGC(c.display, c.gc);
    XFreePixmap(c.display, c.pixmap);
    // Xlib buffers requests; without the flush the finished picture could wait until some later
    // call sends them.
    XFlush(c.display);
    // Clears the handles in the caller's canvas, which now name freed objects.
    c = Canvas();
}

void fillRect(Canvas& c, const RECT& r, unsigned rgb) {
    // An empty or inverted rectangle must stop here, as a negative size cast to unsigned would
    // turn into a huge one.
    if (r.right <= r.left || r.bottom <= r.top)
        return;
    XSetForeground(c.display, c.gc, pixelForRgb(rgb));
    XFillRectangle(c.display, c.pixmap, c.gc, r.left, r.top,
                   static_cast<unsigned>(r.right - r.left),
                   static_cast<unsigned>(r.bottom - r.top));
}

void drawPushButtonFrame(Canvas& c, const RECT& r, bool pushed) {
    fillRect(c, r, classic::face);
    // The right and bottom of a RECT are exclusive, so these are the last pixels inside it.
    const int l = r.left, t = r.top, rt = r.right - 1, b = r.bottom - 1;
    // Two edge lines on each side need at least four pixels; anything smaller stays a plain face.
    if (rt - l < 3 || b - t < 3)
        return;
    if (pushed) {
        // Pressed: a dark outline with a shaded one inside, no light at all.
        line(c, l, t, rt, t, classic::darkShadow);
        line(c, l, t, l, b, classic::darkShadow);
        line(c, l, b, rt, b, classic::darkShadow);
        line(c, rt, t, rt, b, classic::darkShadow);
        line(c, l + 1, t + 1, rt - 1, t + 1, classic::shadow);
        line(c, l + 1, t + 1, l + 1, b - 1, classic::shadow);
        line(c, l + 1, b - 1, rt - 1, b - 1, classic::shadow);
        line(c, rt - 1, t + 1, rt - 1, b - 1, classic::shadow);
        return;
    }
    // The lit lines stop one pixel short so that the dark ones own the top right and bottom left
    // corners. With l = 0 and rt = 9 the top is lit from 0 to 8 and column 9 is dark; inside,
    // light runs from 1 to 7 and column 8 is shaded.
    line(c, l, t, rt - 1, t, classic::highlight);
    line(c, l, t, l, b - 1, classic::highlight);
    line(c, l, b, rt, b, classic::darkShadow);
    line(c, rt, t, rt, b, classic::darkShadow);
    line(c, l + 1, t + 1, rt - 2, t + 1, classic::light);
    line(c, l + 1, t + 1, l + 1, b - 2, classic::light);
    line(c, l + 1, b - 1, rt - 1, b - 1, classic::shadow);
    line(c, rt - 1, t + 1, rt - 1, b - 1, classic::shadow);
}

void drawEtchedFrame(Canvas& c, const RECT& r) {
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w < 3 || h < 3)
        return;
    // XDrawRectangle covers one pixel more than the width it is given. For w = 10 the lit
    // rectangle spans columns 1 to 9 and the shaded one 0 to 8, which together fill the width
    // exactly. The shaded one comes second so that it wins where the two cross.
    XSetForeground(c.display, c.gc, pixelForRgb(classic::highlight));
    XDrawRectangle(c.display, c.pixmap, c.gc, r.left + 1, r.top + 1, static_cast<unsigned>(w - 2),
                   static_cast<unsigned>(h - 2));
    XSetForeground(c.display, c.gc, pixelForRgb(classic::shadow));
    XDrawRectangle(c.display, c.pixmap, c.gc, r.left, r.top, static_cast<unsigned>(w - 2),
                   static_cast<unsigned>(h - 2));
}

void drawFocusRect(Canvas& c, const RECT& r) {
    if (r.right - r.left < 2 || r.bottom - r.top < 2)
        return;
    XSetForeground(c.display, c.gc, pixelForRgb(classic::text));
    // In batches on the stack: painting needs no memory of its own.
    XPoint batch[256];
    int count = 0;
    auto flush = [&] {
        XDrawPoints(c.display, c.pixmap, c.gc, batch, count, CoordModeOrigin);
        count = 0;
    };
    auto dot = [&](int x, int y) {
        // The pattern follows canvas coordinates, not the rectangle's corner, so the dots
        // alternate evenly around corners. A top row at y = 3 from x = 3 up to 8 sets 3, 5 and 7.
        if (((x + y) & 1) != 0)
            return;
        batch[count++] = {static_cast<short>(x), static_cast<short>(y)};
        // Sending a full batch at once keeps the next write inside the array.
        if (count == 256)
            flush();
    };
    for (int x = r.left; x < r.right; ++x) {
        dot(x, r.top);
        dot(x, r.bottom - 1);
    }
    // The corners were already visited by the rows above, so the columns leave them out.
    for (int y = r.top + 1; y < r.bottom - 1; ++y) {
        dot(r.left, y);
        dot(r.right - 1, y);
    }
    if (count)
        flush();
}

void drawRadioMark(Canvas& c, int x, int y, bool checked, bool pushed) {
    // Lit from the top left, the mark is sunk into the face: an outer ring
    // shaded (s) above the diagonal and lit (h) below it, an inner one dark (k)
    // and light (l), the inside (w) white, the dot (#) when checked. Laid out
    // pixel by pixel, as server arcs come out uneven at this size.
    static const char* const rows[radioMarkSize] = {
        "....ssss....", "..sskkkkss..", ".skkwwwwkkh.", ".skwwwwwwlh.",
        "skwww##wwwlh", "skww####wwlh", "skww####wwlh", "skwww##wwwlh",
        ".skwwwwwwlh.", ".sllwwwwllh.", "..hhllllhh..", "....hhhh....",
    };
    for (int row = 0; row < radioMarkSize; ++row) {
        for (int column = 0; column < radioMarkSize; ++column) {
            unsigned rgb = 0;
            switch (rows[row][column]) {
            case 's':
                rgb = classic::shadow;
                break;
            case 'h':
                rgb = classic::highlight;
                break;
            case 'k':
                rgb = classic::darkShadow;
                break;
            case 'l':
                rgb = classic::light;
                break;
            // Without a check the dot's pixels take the colour of the inside around them, which is
            // the face colour while pressed.
            case '#':
                if (checked) {
                    rgb = classic::text;
                    break;
                }
                [[fallthrough]];
            case 'w':
                rgb = pushed ? classic::face : classic::window;
                break;
            // Pixels outside the ring are skipped, so whatever the caller painted there shows
            // around the round mark.
            default:
                continue;
            }
            fillRect(c, {x + column, y + row, x + column + 1, y + row + 1}, rgb);
        }
    }
}

void drawExclamationSign(Canvas& c, int x, int y) {
    XPoint triangle[] = {{static_cast<short>(x + 15), static_cast<short>(y + 1)},
                         {static_cast<short>(x + 16), static_cast<short>(y + 1)},
                         {static_cast<short>(x + 31), static_cast<short>(y + 29)},
                         {static_cast<short>(x + 31), static_cast<short>(y + 30)},
                         {static_cast<short>(x + 0), static_cast<short>(y + 30)},
                         {static_cast<short>(x + 0), static_cast<short>(y + 29)}};
    // A soft shadow below right, then the yellow body with a dark outline.
    XPoint shade[6];
    for (int i = 0; i < 6; ++i)
        shade[i] = {static_cast<short>(triangle[i].x + 1), static_cast<short>(triangle[i].y + 1)};
    XSetForeground(c.display, c.gc, pixelForRgb(classic::shadow));
    // Convex is a promise to the server about the shape; points moved so that the outline turns
    // inwards would break it.
    XFillPolygon(c.display, c.pixmap, c.gc, shade, 6, Convex, CoordModeOrigin);
    XSetForeground(c.display, c.gc, pixelForRgb(classic::signYellow));
    XFillPolygon(c.display, c.pixmap, c.gc, triangle, 6, Convex, CoordModeOrigin);
    // XDrawLines does not close a figure, so the first point is repeated as the seventh.
    XPoint outline[7];
    std::copy(triangle, triangle + 6, outline);
    outline[6] = triangle[0];
    XSetForeground(c.display, c.gc, pixelForRgb(classic::darkShadow));
    XDrawLines(c.display, c.pixmap, c.gc, outline, 7, CoordModeOrigin);
    // The bar takes rows 10 to 20 and the point rows 24 to 27, both four pixels wide.
    fillRect(c, {x + 14, y + 10, x + 18, y + 21}, classic::text);
    fillRect(c, {x + 14, y + 24, x + 18, y + 28}, classic::text);
}

void drawErrorSign(Canvas& c, int x, int y) {
    // The grey disc lies one pixel further right and down, so only its rim shows from under the
    // red one.
    disc(c, x + 2, y + 2, 29, classic::shadow);
    disc(c, x + 1, y + 1, 29, 0xFF0000);
    XSetForeground(c.display, c.gc, pixelForRgb(classic::darkShadow));
    XDrawArc(c.display, c.pixmap, c.gc, x + 1, y + 1, 29, 29, 0, 360 * 64);
    XSetForeground(c.display, c.gc, pixelForRgb(classic::highlight));
    XSetLineAttributes(c.display, c.gc, 4, LineSolid, CapButt, JoinMiter);
    XDrawLine(c.display, c.pixmap, c.gc, x + 10, y + 10, x + 21, y + 21);
    XDrawLine(c.display, c.pixmap, c.gc, x + 21, y + 10, x + 10, y + 21);
    // Back to the thin default line. The context is shared, so otherwise later frames and
    // underlines would come out four pixels thick.
    XSetLineAttributes(c.display, c.gc, 0, LineSolid, CapButt, JoinMiter);
}

void drawInformationSign(Canvas& c, int x, int y) {
    disc(c, x + 2, y + 2, 29, classic::shadow);
    disc(c, x + 1, y + 1, 29, 0x0000FF);
    XSetForeground(c.display, c.gc, pixelForRgb(classic::darkShadow));
    XDrawArc(c.display, c.pixmap, c.gc, x + 1, y + 1, 29, 29, 0, 360 * 64);
    // The dot, the stem, the short serif at its upper left and the foot, which at eight pixels is
    // twice as wide as the stem.
    fillRect(c, {x + 14, y + 7, x + 18, y + 11}, classic::highlight);
    fillRect(c, {x + 14, y + 13, x + 18, y + 25}, classic::highlight);
    fillRect(c, {x + 12, y + 13, x + 14, y + 15}, classic::highlight);
    fillRect(c, {x + 12, y + 23, x + 20, y + 25}, classic::highlight);
}

std::string withoutMnemonics(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    for (size_t i = 0; i < text.size(); ++i) {
        // "&x" shows x (underlined on Windows), so "&&" shows one ampersand.
        if (text[i] == '&' && i + 1 < text.size())
            ++i;
        // The character after a marker is copied unexamined, so "R&&D" gives "R&D". A lone
        // ampersand at the very end has nothing to mark and is kept.
        out.push_back(text[i]);
    }
    return out;
}

namespace {

// The text as Xft takes it; false when there is no memory for it, and then
// the text is neither measured nor drawn, as GDI's text calls fail.
bool utf8Text(const std::string& text, bool mnemonics, std::string* utf8) {
    // Both stripping and conversion allocate, so both are inside the try and a failure does not
    // unwind through the painting code.
    try {
        *utf8 = ansiToUtf8(mnemonics ? withoutMnemonics(text) : text);
        return true;
    } catch (const std::bad_alloc&) {
        reportOutOfMemory("text drawing");
        return false;
    }
}

} // namespace

// Without a usable font the extent is 0 by 0. When only the conversion fails, the width stays 0
// but the height is still the font's.
TextExtent measureTextLine(HFONT font, const std::string& text, bool mnemonics) {
    font = usableFont(font);
    TextExtent extent;
    if (!font)
        return extent;
    std::string utf8;
    if (utf8Text(text, mnemonics, &utf8))
        extent.width = textWidth(font, utf8);
    extent.height = font->height;
    return extent;
}

void drawTextAt(Canvas& c, HFONT font, const std::string& text, int x, int top, unsigned rgb,
                bool mnemonics) {
    font = usableFont(font);
    std::string utf8;
    if (!font || text.empty() || !utf8Text(text, mnemonics, &utf8))
        return;
    // Allocated only after the early returns, so each colour taken here reaches the XftColorFree
    // at the end.
    XftColor colour = textColour(c, rgb);
    // Xft places text by its baseline, not its top: top 10 with an ascent of 12 gives 22. An
    // underline then lies on row 23 and a strike-out on row 18.
    const int baseline = top + font->ascent;
    XftDrawStringUtf8(c.text, &colour, font->face, x, baseline,
                      reinterpret_cast<const FcChar8*>(utf8.data()), static_cast<int>(utf8.size()));
    const int width = textWidth(font, utf8);
    if (font->underline)
        line(c, x, baseline + 1, x + width - 1, baseline + 1, rgb);
    if (font->strikeOut)
        line(c, x, baseline - font->ascent / 3, x + width - 1, baseline - font->ascent / 3, rgb);
    XftColorFree(c.display, DefaultVisual(c.display, x11Screen()),
                 DefaultColormap(c.display, x11Screen()), &colour);
}

RECT drawTextLine(Canvas& c, HFONT font, const std::string& text, const RECT& r, TextAlign align,
                  unsigned rgb) {
    const TextExtent extent = measureTextLine(font, text);
    int x = r.left;
    // Text wider than the rectangle gives a negative offset and sticks out on both sides; nothing
    // clips it here. A width of 40 in 100 starts 30 pixels in.
    if (align == TextAlign::Centre)
        x = r.left + (r.right - r.left - extent.width) / 2;
    const int top = r.top + (r.bottom - r.top - extent.height) / 2;
    drawTextAt(c, font, text, x, top, rgb);
    // This is the measured box, which can be larger than the rectangle passed in.
    return {x, top, x + extent.width, top + extent.height};
}

} // namespace layer
