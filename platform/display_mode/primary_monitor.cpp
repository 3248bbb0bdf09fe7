/*
 * Finds the rectangle of the primary monitor by trying ever older sources: the monitor list, then
 * the lit outputs, then the root window's geometry. The RandR version decides which of the first
 * two may be asked, and an empty list moves the search on to the next. The size of an emulated
 * mode, kept in the shared displayMode record, replaces the size found but not the position or
 * output.
 */
#include "display_mode/primary_monitor.h"

#include "display_mode/display_mode_state.h"
#include "x11/x_error_trap.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>

#include <memory>

namespace {

// The server's replies are freed however the copying ends, a failed allocation too.
template <typename T> using Reply = std::unique_ptr<T, void (*)(T*)>;

using layer::displayMode;

// Leaves 0.0 when the extension is missing or the query fails, which makes primaryMonitor skip
// both RandR lists.
void randrVersion(Display* display, int* major, int* minor) {
    int eventBase = 0, errorBase = 0;
    *major = *minor = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase) ||
        !XRRQueryVersion(display, major, minor))
        *major = *minor = 0;
}

std::vector<MonitorArea> randrMonitors(Display* display) {
    std::vector<MonitorArea> monitors;
    int count = 0;
    layer::XErrorTrap trap(display);
    // True asks for active monitors only.
    const Reply<XRRMonitorInfo> info(
        XRRGetMonitors(display, DefaultRootWindow(display), True, &count), XRRFreeMonitors);
    // After an error the list stays empty, so primaryMonitor goes on to randrOutputs instead of
    // failing.
    const int error = trap.end();
    for (int i = 0; info && !error && i < count; ++i) {
        const XRRMonitorInfo& m = info.get()[i];
        if (m.width <= 0 || m.height <= 0)
            continue;
        // A monitor spanning several outputs is known by its first; one without outputs gets 0,
        // which findFullscreenOutput turns down.
        monitors.push_back(
            {m.x, m.y, m.width, m.height, m.noutput > 0 ? m.outputs[0] : 0, m.primary != 0});
    }
    return monitors;
}

// Connected outputs that drive a CRTC, in the server's order.
std::vector<MonitorArea> randrOutputs(Display* display) {
    std::vector<MonitorArea> monitors;
    const Window root = DefaultRootWindow(display);
    const Reply<XRRScreenResources> resources(XRRGetScreenResourcesCurrent(display, root),
                                              XRRFreeScreenResources);
    if (!resources)
        return monitors;
    const RROutput primary = XRRGetOutputPrimary(display, root);
    layer::XErrorTrap trap(display);
    for (int i = 0; i < resources->noutput; ++i) {
        const RROutput id = resources->outputs[i];
        const Reply<XRROutputInfo> output(XRRGetOutputInfo(display, resources.get(), id),
                                          XRRFreeOutputInfo);
        // An output can be connected yet switched off; it then has no CRTC and no rectangle to
        // report.
        if (!output || output->connection != RR_Connected || output->crtc == None)
            continue;
        const Reply<XRRCrtcInfo> crtc(XRRGetCrtcInfo(display, resources.get(), output->crtc),
                                      XRRFreeCrtcInfo);
        // The CRTC's width and height already have its rotation applied, so nothing is swapped
        // here.
        if (crtc && crtc->mode != None && crtc->width > 0 && crtc->height > 0)
            monitors.push_back({crtc->x, crtc->y, static_cast<int>(crtc->width),
                                static_cast<int>(crtc->height), id, id == primary});
    }
    // A CRTC or output that went away between the calls is simply not listed.
    trap.end();
    return monitors;
}

} // namespace

// With none marked and monitors at (1920, 0) and (0, 0), the second is chosen, index 1.
int choosePrimaryMonitor(const std::vector<MonitorArea>& monitors) {
    for (size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].primary)
            return static_cast<int>(i);
    for (size_t i = 0; i < monitors.size(); ++i)
        if (monitors[i].x == 0 && monitors[i].y == 0)
            return static_cast<int>(i);
    return monitors.empty() ? -1 : 0;
}

MonitorArea primaryMonitor(Display* display) {
    int major = 0, minor = 0;
    randrVersion(display, &major, &minor);
    std::vector<MonitorArea> monitors;
    if (major > 1 || (major == 1 && minor >= 5))
        monitors = randrMonitors(display);
    // Also reached on RandR 1.5 when the monitor list came back empty or failed.
    if (monitors.empty() && (major > 1 || (major == 1 && minor >= 2)))
        monitors = randrOutputs(display);
    const int chosen = choosePrimaryMonitor(monitors);
    if (chosen >= 0) {
        MonitorArea primary = monitors[static_cast<size_t>(chosen)];
        // Only the size changes: the output must stay the real one, as callers look up its modes
        // by it.
        if (primaryModeIsEmulated()) {
            primary.width = displayMode.emulatedWidth;
            primary.height = displayMode.emulatedHeight;
        }
        return primary;
    }
    // No RandR, or every output dark: the X screen as it is now.
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    // The root window is asked because Xlib's DisplayWidth can still hold the size from when the
    // connection was opened.
    XGetGeometry(display, DefaultRootWindow(display), &root, &x, &y, &width, &height, &border,
                 &depth);
    // Position, output and the primary mark keep their defaults: (0, 0), 0 and false.
    MonitorArea screen;
    screen.width = static_cast<int>(width);
    screen.height = static_cast<int>(height);
    return screen;
}

void noteEmulatedPrimaryMode(int width, int height) {
    displayMode.emulatedWidth = width;
    displayMode.emulatedHeight = height;
}

bool primaryModeIsEmulated() {
    // Both sizes must be positive, so noting 0 x 0 ends the emulation.
    return displayMode.emulatedWidth > 0 && displayMode.emulatedHeight > 0;
}
