#include "window/frame_metrics.h"

#include "window/window_manager_hints.h"
#include "x11/desktop_facts.h"
#include "x11/x11_connection.h"
#include "x11/x_error_trap.h"

#include <X11/Xatom.h>
#include <poll.h>

#include <chrono>

namespace layer {

namespace {

// A manager that answers does so within a few round trips; one that lists
// the request and never answers costs this much, once.
constexpr std::chrono::milliseconds answerDeadline(1500);

bool listedAsSupported(Display* x, Atom request) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool listed = false;
    if (XGetWindowProperty(x, DefaultRootWindow(x), XInternAtom(x, "_NET_SUPPORTED", False), 0,
                           4096, False, XA_ATOM, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_ATOM && format == 32 && data) {
        const unsigned long* atoms = reinterpret_cast<unsigned long*>(data);
        for (unsigned long i = 0; i < count && !listed; ++i)
            listed = atoms[i] == request;
    }
    if (data)
        XFree(data);
    return listed;
}

// _NET_FRAME_EXTENTS (left, right, top, bottom) as insets, if the window has it.
bool readExtents(Display* x, Window w, Atom property, FrameInsets* extents) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    bool read = false;
    if (XGetWindowProperty(x, w, property, 0, 4, False, XA_CARDINAL, &type, &format, &count, &after,
                           &data) == Success &&
        type == XA_CARDINAL && format == 32 && count == 4 && data) {
        const long* v = reinterpret_cast<long*>(data);
        *extents = {static_cast<int>(v[0]), static_cast<int>(v[2]), static_cast<int>(v[1]),
                    static_cast<int>(v[3])};
        read = true;
    }
    if (data)
        XFree(data);
    return read;
}

bool sameInsets(const FrameInsets& a, const FrameInsets& b) {
    return a.left == b.left && a.top == b.top && a.right == b.right && a.bottom == b.bottom;
}

// An unmapped window described as a top-level of these styles would be.
Window requestWindow(Display* x, DWORD style, DWORD exStyle, Atom request) {
    XSetWindowAttributes attributes;
    attributes.event_mask = PropertyChangeMask;
    const Window w = XCreateWindow(x, x11Root(), 0, 0, 800, 600, 0, CopyFromParent, InputOutput,
                                   CopyFromParent, CWEventMask, &attributes);
    WindowPlacement placement;
    placement.rect = {0, 0, 800, 600};
    placement.client = placement.rect;
    describeXWindow(w, describeWindow(style, exStyle, 0, placement));
    XEvent event = {};
    event.xclient.type = ClientMessage;
    event.xclient.window = w;
    event.xclient.message_type = request;
    event.xclient.format = 32;
    XSendEvent(x, x11Root(), False, SubstructureRedirectMask | SubstructureNotifyMask, &event);
    return w;
}

// The manager's answer into `metrics`, where it gives one.
bool measure(FrameMetrics* metrics) {
    Display* x = x11Display();
    const Atom request = XInternAtom(x, "_NET_REQUEST_FRAME_EXTENTS", False);
    if (!windowManagerRuns(x) || !listedAsSupported(x, request))
        return false;
    const Atom extentsAtom = XInternAtom(x, "_NET_FRAME_EXTENTS", False);
    // The windowed presentation's kind, and the setup dialog's.
    const Window captioned =
        requestWindow(x, WS_POPUP | WS_CAPTION | WS_SYSMENU | WS_MINIMIZEBOX, 0, request);
    const Window tool =
        requestWindow(x, WS_POPUP | WS_CAPTION | WS_SYSMENU, WS_EX_TOOLWINDOW, request);
    XFlush(x);
    FrameInsets captionedExtents = {-1, -1, -1, -1}, toolExtents = {-1, -1, -1, -1};
    bool haveCaptioned = false, haveTool = false;
    const auto deadline = std::chrono::steady_clock::now() + answerDeadline;
    while (!(haveCaptioned && haveTool) && std::chrono::steady_clock::now() < deadline) {
        haveCaptioned = haveCaptioned || readExtents(x, captioned, extentsAtom, &captionedExtents);
        haveTool = haveTool || readExtents(x, tool, extentsAtom, &toolExtents);
        if (haveCaptioned && haveTool)
            break;
        struct pollfd p = {ConnectionNumber(x), POLLIN, 0};
        poll(&p, 1, 10);
    }
    // Their property events would go to no window of ours; they are dropped
    // with the windows.
    XDestroyWindow(x, captioned);
    XDestroyWindow(x, tool);
    XFlush(x);
    // No frame at all around a window with a caption is no answer: mutter 48
    // says so until its separate frames client runs, which starts with the
    // first X client, and then draws a title bar all the same.
    const FrameInsets nothing = {0, 0, 0, 0};
    if (!haveCaptioned || sameInsets(captionedExtents, nothing))
        return false;
    *metrics = frameMetricsFromExtents(captionedExtents, toolExtents);
    return true;
}

struct DesktopFrames {
    bool asked = false;    // of the manager, before the first metric
    bool answered = false; // with a frame
    // From a window of each kind the manager framed.
    bool learnedCaptioned = false, learnedTool = false;
    FrameMetrics metrics;
};

DesktopFrames frames;

} // namespace

const FrameMetrics& frameMetrics() {
    if (!frames.asked) {
        frames.asked = true;
        frames.answered = measure(&frames.metrics);
    }
    return frames.metrics;
}

void learnFrameMetrics(const HWND__& window) {
    if (window.parent || (window.style & WS_CAPTION) != WS_CAPTION)
        return;
    const bool tool = (window.exStyle & WS_EX_TOOLWINDOW) != 0;
    bool& learned = tool ? frames.learnedTool : frames.learnedCaptioned;
    if (learned)
        return;
    Display* x = x11Display();
    FrameInsets extents;
    if (!readExtents(x, window.xwindow, XInternAtom(x, "_NET_FRAME_EXTENTS", False), &extents))
        return;
    learned = true;
    // What the manager drew is the truth for its kind of window. With no
    // answer to stand for the other kind, the first window framed stands for
    // both, until one of the other kind is framed too.
    const FrameMetrics drawn = frameMetricsFromExtents(extents, extents);
    const bool otherKnown =
        frames.answered || (tool ? frames.learnedCaptioned : frames.learnedTool);
    if (!otherKnown) {
        frames.metrics = drawn;
        return;
    }
    if (tool) {
        frames.metrics.toolCaption = drawn.toolCaption;
    } else {
        frames.metrics.caption = drawn.caption;
        frames.metrics.dialogFrameWidth = drawn.dialogFrameWidth;
        frames.metrics.dialogFrameHeight = drawn.dialogFrameHeight;
    }
}

} // namespace layer
