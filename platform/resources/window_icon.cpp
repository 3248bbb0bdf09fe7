/*
 * Publishes an icon's image as the _NET_WM_ICON property of an X window, provided its pixel count
 * agrees with its width and height.
 */
#include "resources/window_icon.h"

#include "window/icon_record.h"
#include "x11/x11_connection.h"

#include <X11/Xatom.h>

#include <vector>

void setWindowIcon(Window xwindow, HICON icon) {
    if (!icon || icon->width <= 0 || icon->height <= 0 ||
        icon->argb.size() != static_cast<size_t>(icon->width) * static_cast<size_t>(icon->height))
        return;
    // Format 32 properties travel as longs on the client side, whatever their width.
    std::vector<unsigned long> cardinals;
    // Two sizes and then the pixels: a 32 by 32 icon takes 2 + 1024 = 1026 elements.
    cardinals.reserve(2 + icon->argb.size());
    cardinals.push_back(static_cast<unsigned long>(icon->width));
    cardinals.push_back(static_cast<unsigned long>(icon->height));
    cardinals.insert(cardinals.end(), icon->argb.begin(), icon->argb.end());
    // The last argument counts elements, not bytes; PropModeReplace discards any icon set earlier.
    XChangeProperty(x11Display(), xwindow, x11Atom("_NET_WM_ICON"), XA_CARDINAL, 32,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(cardinals.data()),
                    static_cast<int>(cardinals.size()));
}
