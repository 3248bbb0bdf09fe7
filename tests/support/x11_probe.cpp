#include "x11_probe.h"

#include "child_process.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <X11/extensions/Xfixes.h>

#include <cstdio>
#include <cstdlib>
#include <functional>

namespace testing_support {

Display* openDisplay(const std::string& display) {
    return XOpenDisplay(display.c_str());
}

// The length 1024 counts 32-bit units, so at most 4096 bytes are read. A property that is missing
// or not made of 8-bit items gives an empty string.
std::string stringProperty(Display* x, Window w, const char* property) {
    Atom atom = XInternAtom(x, property, False);
    Atom type;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    std::string value;
    if (XGetWindowProperty(x, w, atom, 0, 1024, False, AnyPropertyType, &type, &format, &count,
                           &remaining, &data) == Success &&
        data && format == 8)
        value.assign(reinterpret_cast<char*>(data), count);
    if (data)
        XFree(data);
    return value;
}

// A missing property, or one whose type is not the requested one, gives an empty list.
std::vector<long> cardinalListProperty(Display* x, Window w, const char* property, Atom type) {
    Atom atom = XInternAtom(x, property, False);
    Atom actual;
    int format;
    unsigned long count, remaining;
    unsigned char* data = nullptr;
    std::vector<long> values;
    if (XGetWindowProperty(x, w, atom, 0, 1 << 20, False, type, &actual, &format, &count,
                           &remaining, &data) == Success &&
        data && format == 32) {
        // Xlib delivers 32-bit items as an array of long, even where long has 64 bits, so the data
        // must not be read as 32-bit integers.
        long* items = reinterpret_cast<long*>(data);
        values.assign(items, items + count);
    }
    if (data)
        XFree(data);
    return values;
}

std::vector<std::string> atomListProperty(Display* x, Window w, const char* property) {
    std::vector<std::string> names;
    for (long atom : cardinalListProperty(x, w, property, XA_ATOM)) {
        char* name = XGetAtomName(x, static_cast<Atom>(atom));
        if (name) {
            names.emplace_back(name);
            XFree(name);
        }
    }
    return names;
}

// The pair is the instance name, then the class; both are empty when the window has no WM_CLASS.
std::pair<std::string, std::string> classHint(Display* x, Window w) {
    XClassHint hint = {nullptr, nullptr};
    std::pair<std::string, std::string> result;
    if (XGetClassHint(x, w, &hint)) {
        result = {hint.res_name ? hint.res_name : "", hint.res_class ? hint.res_class : ""};
        XFree(hint.res_name);
        XFree(hint.res_class);
    }
    return result;
}

namespace {

// Visits a window before its children. A false from visit prunes only that window's subtree;
// siblings are still visited, so a search has to remember by itself that it is finished.
void forEachWindow(Display* x, Window w, const std::function<bool(Window)>& visit) {
    if (!visit(w))
        return;
    Window root, parent, *children = nullptr;
    unsigned int count = 0;
    if (!XQueryTree(x, w, &root, &parent, &children, &count))
        return;
    for (unsigned int i = 0; i < count; ++i)
        forEachWindow(x, children[i], visit);
    if (children)
        XFree(children);
}

// Xlib's default handler ends the process on an error such as BadWindow, which a window destroyed
// during a walk can cause.
int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// The first viewable window named `name` at or below `top`, parents first.
std::optional<Window> firstNamedBelow(Display* x, Window top, const std::string& name,
                                      bool includingTop) {
    std::optional<Window> found;
    forEachWindow(x, top, [&](Window w) {
        if (found)
            return false;
        if (w == top && !includingTop)
            return true;
        XWindowAttributes attributes;
        if (!XGetWindowAttributes(x, w, &attributes) || attributes.map_state != IsViewable)
            return true;
        char* title = nullptr;
        if (XFetchName(x, w, &title) && title) {
            if (name == title)
                found = w;
            XFree(title);
        }
        return !found;
    });
    return found;
}

// A manager's frame may carry its client's title (mutter 48's frames do): the
// innermost window of that name is the client.
std::optional<Window> lookForWindow(Display* x, const std::string& name) {
    auto previous = XSetErrorHandler(ignoreErrors);
    std::optional<Window> found = firstNamedBelow(x, DefaultRootWindow(x), name, true);
    while (found) {
        const std::optional<Window> inner = firstNamedBelow(x, *found, name, false);
        if (!inner)
            break;
        found = inner;
    }
    XSync(x, False);
    XSetErrorHandler(previous);
    return found;
}

} // namespace

std::optional<Window> findWindow(Display* x, const std::string& name,
                                 std::chrono::milliseconds timeout) {
    std::optional<Window> found;
    waitUntil(
        [&] {
            found = lookForWindow(x, name);
            return found.has_value();
        },
        timeout);
    return found;
}

std::string describeNamedWindows(Display* x) {
    std::string listing;
    auto previous = XSetErrorHandler(ignoreErrors);
    forEachWindow(x, DefaultRootWindow(x), [&](Window w) {
        char* title = nullptr;
        if (!XFetchName(x, w, &title) || !title)
            return true;
        XWindowAttributes attributes;
        const char* state = "gone";
        if (XGetWindowAttributes(x, w, &attributes))
            state = attributes.map_state == IsViewable     ? "viewable"
                    : attributes.map_state == IsUnviewable ? "unviewable"
                                                           : "unmapped";
        char line[96];
        // Only the id and state go through the fixed buffer; the title is appended as a string,
        // whatever its length. An entry reads: 0x400001 viewable "Demo";
        std::snprintf(line, sizeof line, "0x%lx %s ", w, state);
        listing += line + ("\"" + std::string(title) + "\"; ");
        XFree(title);
        return true;
    });
    XSync(x, False);
    XSetErrorHandler(previous);
    return listing.empty() ? "no named window" : listing;
}

bool windowExists(Display* x, const std::string& name) {
    return lookForWindow(x, name).has_value();
}

ScreenRect windowRectOnScreen(Display* x, Window w) {
    XWindowAttributes attributes;
    ScreenRect rect;
    if (!XGetWindowAttributes(x, w, &attributes))
        return rect;
    Window child;
    // The attributes give a position relative to the parent, which may be a frame, so the window's
    // own corner is translated to root coordinates instead.
    XTranslateCoordinates(x, w, DefaultRootWindow(x), 0, 0, &rect.x, &rect.y, &child);
    rect.width = attributes.width;
    rect.height = attributes.height;
    return rect;
}

ScreenRect frameRectOnScreen(Display* x, Window w) {
    Window top = w;
    while (true) {
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x, top, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        // Stops at the direct child of the root. The parent is 0 when the window asked about is
        // the root itself.
        if (parent == root || parent == 0)
            break;
        top = parent;
    }
    return windowRectOnScreen(x, top);
}

ScreenRect screenSize(Display* x) {
    XWindowAttributes attributes;
    XGetWindowAttributes(x, DefaultRootWindow(x), &attributes);
    return {0, 0, attributes.width, attributes.height};
}

// The area has to lie inside the screen: XGetImage answers one that reaches beyond the root window
// with a BadMatch error.
Image grabScreen(Display* x, ScreenRect area) {
    Image image;
    XImage* xi =
        XGetImage(x, DefaultRootWindow(x), area.x, area.y, static_cast<unsigned>(area.width),
                  static_cast<unsigned>(area.height), AllPlanes, ZPixmap);
    if (!xi)
        return image;
    image.width = area.width;
    image.height = area.height;
    image.pixels.resize(static_cast<size_t>(area.width * area.height));
    for (int py = 0; py < area.height; ++py)
        for (int px = 0; px < area.width; ++px) {
            // The pixel value is taken apart as 0xRRGGBB: 0x2864C8 gives 40, 100, 200.
            unsigned long p = XGetPixel(xi, px, py);
            image.pixels[static_cast<size_t>(py * area.width + px)] = {
                static_cast<uint8_t>((p >> 16) & 0xff), static_cast<uint8_t>((p >> 8) & 0xff),
                static_cast<uint8_t>(p & 0xff)};
        }
    XDestroyImage(xi);
    return image;
}

Rgb pixelOnScreen(Display* x, int px, int py) {
    return grabScreen(x, {px, py, 1, 1}).at(0, 0);
}

int xdotool(const std::string& display, const std::vector<std::string>& args) {
    std::vector<std::string> argv = {"xdotool"};
    argv.insert(argv.end(), args.begin(), args.end());
    SpawnOptions options;
    options.environment = {"DISPLAY=" + display};
    options.stderrPath = "/dev/null";
    return runCommand(argv, std::chrono::seconds(10), nullptr, options);
}

// --sync waits until the focus has moved; without it the key could go to the window that had the
// focus before.
void pressKey(const std::string& display, Window w, const std::string& key) {
    xdotool(display, {"windowfocus", "--sync", std::to_string(w)});
    xdotool(display, {"key", "--clearmodifiers", key});
}

void clickAt(const std::string& display, int x, int y) {
    xdotool(display, {"mousemove", "--sync", std::to_string(x), std::to_string(y)});
    xdotool(display, {"click", "1"});
}

// The subtraction is done in int, so 10 - 14 gives -4 and does not wrap. The bound is inclusive
// and holds per channel: with tolerance 8, 200 matches 208 but not 209.
bool colourNear(Rgb a, Rgb b, int tolerance) {
    return std::abs(a.r - b.r) <= tolerance && std::abs(a.g - b.g) <= tolerance &&
           std::abs(a.b - b.b) <= tolerance;
}

} // namespace testing_support

namespace testing_support {

bool pointerInvisibleAt(Display* x, const std::string& display, int px, int py) {
    // xdotool's --sync waits for a motion, which never comes where the pointer is already.
    Window root = 0, child = 0;
    int rootX = -1, rootY = -1, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rootX, &rootY, &winX, &winY, &mask);
    if (rootX != px || rootY != py)
        xdotool(display, {"mousemove", "--sync", std::to_string(px), std::to_string(py)});
    XFixesCursorImage* image = nullptr;
    bool invisible = false;
    waitUntil(
        [&] {
            if (image)
                XFree(image);
            image = XFixesGetCursorImage(x);
            if (!image)
                return false;
            invisible = true;
            for (int i = 0; i < image->width * image->height; ++i)
                invisible = invisible && (image->pixels[i] >> 24) == 0;
            return invisible;
        },
        std::chrono::seconds(3));
    if (image)
        XFree(image);
    return invisible;
}

} // namespace testing_support
