/*
 * Opens the X display on the first call of x11() and returns the same connection from then on. The
 * error handlers go in before the atoms and extensions are queried, so failures there already
 * reach them. Colours are converted with the channel masks of the default visual.
 */
#include "x11/x11_connection.h"

#include "x11/x_error_trap.h"

// Kept apart from windows.h: the DPMS header brings X's own BOOL.
#include <X11/extensions/dpms.h>
#include <X11/extensions/scrnsaver.h>

#include <cstdio>
#include <cstdlib>

namespace layer {

namespace {

X11Connection connection;

void internAtoms(Display* display, X11Atoms& atoms) {
    struct Named {
        const char* name;
        Atom* atom;
    };
    // Each name sits beside the field it fills, so rows can be added or reordered without touching
    // the loops below.
    const Named named[] = {
        {"WM_PROTOCOLS", &atoms.wmProtocols},
        {"WM_DELETE_WINDOW", &atoms.wmDeleteWindow},
        {"_NET_WM_PING", &atoms.netWmPing},
        {"_NET_WM_NAME", &atoms.netWmName},
        {"UTF8_STRING", &atoms.utf8String},
        {"_NET_WM_PID", &atoms.netWmPid},
        {"_NET_WM_ICON", &atoms.netWmIcon},
        {"_MOTIF_WM_HINTS", &atoms.motifWmHints},
        {"_NET_WM_STATE", &atoms.netWmState},
        {"_NET_WM_WINDOW_TYPE", &atoms.netWmWindowType},
        {"_NET_ACTIVE_WINDOW", &atoms.netActiveWindow},
    };
    constexpr int count = sizeof named / sizeof named[0];
    char* names[count];
    Atom values[count];
    for (int i = 0; i < count; ++i)
        names[i] = const_cast<char*>(named[i].name);
    // One round trip for all of them.
    XInternAtoms(display, names, count, False, values);
    for (int i = 0; i < count; ++i)
        *named[i].atom = values[i];
}

X11Extensions findExtensions(Display* display) {
    X11Extensions extensions;
    int event = 0, error = 0;
    extensions.screenSaver = XScreenSaverQueryExtension(display, &event, &error) != 0;
    // DPMSCapable is asked only once the extension is known to be present.
    extensions.dpms = DPMSQueryExtension(display, &event, &error) && DPMSCapable(display);
    return extensions;
}

int onXIOError(Display*) {
    std::fprintf(stderr, "intro: lost the connection to the X server\n");
    // _Exit skips atexit handlers and static destructors, which could otherwise use the lost
    // connection.
    std::_Exit(1);
}

// 8-bit channels scaled to the visual's channel masks.
int channelShift(unsigned long mask) {
    // For 0xF800 the result is 11. The test of the mask itself ends the loop for 0.
    int shift = 0;
    while (mask && !(mask & 1)) {
        mask >>= 1;
        ++shift;
    }
    return shift;
}

int channelBits(unsigned long mask) {
    int bits = 0;
    for (mask >>= channelShift(mask); mask & 1; mask >>= 1)
        ++bits;
    return bits;
}

unsigned long scaleChannel(unsigned value, unsigned long mask) {
    const int bits = channelBits(mask);
    // Full red, 255, in the 5-bit mask 0xF800 becomes 255 >> 3 = 31, then 31 << 11 = 0xF800. A
    // 10-bit channel gets 255 << 2 = 1020. An empty mask yields 0.
    const unsigned long scaled = bits >= 8 ? static_cast<unsigned long>(value) << (bits - 8)
                                           : static_cast<unsigned long>(value) >> (8 - bits);
    return (scaled << channelShift(mask)) & mask;
}

} // namespace

void platformFatal(const char* what) {
    std::fprintf(stderr, "intro: %s\n", what);
    std::exit(1);
}

const X11Connection& x11() {
    if (connection.display)
        return connection;
    Display* display = XOpenDisplay(nullptr);
    if (!display) {
        // getenv returns null when the variable is unset, and null must not reach %s.
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "intro: cannot open the X display \"%s\"; run it in an X session or under "
                     "Xvfb (see README)\n",
                     name ? name : "");
        std::exit(1);
    }
    installXErrorHandler();
    XSetIOErrorHandler(onXIOError);
    connection.screen = DefaultScreen(display);
    connection.root = RootWindow(display, connection.screen);
    internAtoms(display, connection.atoms);
    connection.extensions = findExtensions(display);
    // Stored last, because a non-null display marks the connection as ready. The helpers above
    // take the display as a parameter: calling x11() from them would open a second one.
    connection.display = display;
    return connection;
}

unsigned long pixelForRgb(unsigned rgb) {
    const Visual* visual = DefaultVisual(x11Display(), x11Screen());
    return scaleChannel((rgb >> 16) & 0xFF, visual->red_mask) |
           scaleChannel((rgb >> 8) & 0xFF, visual->green_mask) |
           scaleChannel(rgb & 0xFF, visual->blue_mask);
}

} // namespace layer
