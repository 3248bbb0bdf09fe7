#include "display_mode/randr_configuration.h"

#include "display_mode/x_error_trap.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace {

Window rootOf(Display* display) {
    return DefaultRootWindow(display);
}

bool readCrtc(Display* display, XRRScreenResources* resources, RRCrtc crtc, CrtcSetting* setting) {
    beginXErrorTrap(display);
    XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, crtc);
    const int error = endXErrorTrap(display);
    if (!info || error) {
        if (info)
            XRRFreeCrtcInfo(info);
        return false;
    }
    setting->crtc = crtc;
    setting->mode = info->mode;
    setting->x = info->x;
    setting->y = info->y;
    setting->rotation = info->rotation;
    setting->outputs.assign(info->outputs, info->outputs + info->noutput);
    XRRFreeCrtcInfo(info);
    return setting->mode != None && !setting->outputs.empty();
}

ModeTiming timingOf(const XRRModeInfo& mode) {
    return {mode.id,
            mode.width,
            mode.height,
            mode.dotClock,
            mode.hTotal,
            mode.vTotal,
            (mode.modeFlags & RR_DoubleScan) != 0,
            (mode.modeFlags & RR_Interlace) != 0};
}

bool describeOutput(Display* display, XRRScreenResources* resources, RROutput output,
                    FullscreenOutput* found) {
    beginXErrorTrap(display);
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
    const int error = endXErrorTrap(display);
    if (!info || error) {
        if (info)
            XRRFreeOutputInfo(info);
        return false;
    }
    bool usable = info->connection == RR_Connected && info->crtc != None &&
                  readCrtc(display, resources, info->crtc, &found->current);
    if (usable) {
        found->output = output;
        found->sideways = (found->current.rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
        found->modes.clear();
        for (int i = 0; i < info->nmode; ++i)
            for (int m = 0; m < resources->nmode; ++m)
                if (resources->modes[m].id == info->modes[i])
                    found->modes.push_back(timingOf(resources->modes[m]));
    }
    XRRFreeOutputInfo(info);
    return usable;
}

bool setScreenSize(Display* display, const ScreenSize& size) {
    beginXErrorTrap(display);
    XRRSetScreenSize(display, rootOf(display), size.width, size.height, std::max(size.widthMm, 1),
                     std::max(size.heightMm, 1));
    return endXErrorTrap(display) == 0;
}

bool setCrtc(Display* display, const CrtcSetting& setting) {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, rootOf(display));
    if (!resources)
        return false;
    std::vector<RROutput> outputs(setting.outputs.begin(), setting.outputs.end());
    beginXErrorTrap(display);
    const Status status = XRRSetCrtcConfig(
        display, resources, setting.crtc, CurrentTime, setting.x, setting.y, setting.mode,
        static_cast<Rotation>(setting.rotation), outputs.data(), static_cast<int>(outputs.size()));
    const int error = endXErrorTrap(display);
    XRRFreeScreenResources(resources);
    return status == RRSetConfigSuccess && error == 0;
}

} // namespace

bool randrUsable(Display* display) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    // CRTCs and outputs came with RandR 1.2; older servers cannot answer the calls used here.
    return XRRQueryExtension(display, &eventBase, &errorBase) &&
           XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 2));
}

bool findFullscreenOutput(Display* display, FullscreenOutput* found) {
    // The full query, not the cached one: it has the server probe for the modes
    // the outputs offer now.
    XRRScreenResources* resources = XRRGetScreenResources(display, rootOf(display));
    if (!resources)
        return false;
    bool ok = false;
    const RROutput primary = XRRGetOutputPrimary(display, rootOf(display));
    if (primary != None)
        ok = describeOutput(display, resources, primary, found);
    for (int i = 0; !ok && i < resources->noutput; ++i)
        ok = describeOutput(display, resources, resources->outputs[i], found);
    XRRFreeScreenResources(resources);
    return ok;
}

// The pixels come from the root window, which follows mode changes. The millimetres come from
// Xlib's record of the screen, scaled when the pixels differ from it: 1920 pixels over 508 mm, now
// 960 wide, gives about 254 mm.
ScreenSize currentScreenSize(Display* display) {
    Window root = 0;
    int x = 0, y = 0;
    unsigned int width = 0, height = 0, border = 0, depth = 0;
    XGetGeometry(display, rootOf(display), &root, &x, &y, &width, &height, &border, &depth);
    const int screen = DefaultScreen(display);
    const ScreenSize atConnection = {DisplayWidth(display, screen), DisplayHeight(display, screen),
                                     DisplayWidthMM(display, screen),
                                     DisplayHeightMM(display, screen)};
    if (static_cast<int>(width) == atConnection.width &&
        static_cast<int>(height) == atConnection.height)
        return atConnection;
    return scaledScreenSize(atConnection, static_cast<int>(width), static_cast<int>(height));
}

bool screenSizeAllowed(Display* display, int width, int height) {
    int minWidth = 0, minHeight = 0, maxWidth = 0, maxHeight = 0;
    // Without a known range no size is allowed.
    if (!XRRGetScreenSizeRange(display, rootOf(display), &minWidth, &minHeight, &maxWidth,
                               &maxHeight))
        return false;
    return width >= minWidth && width <= maxWidth && height >= minHeight && height <= maxHeight;
}

bool configurationIsCurrent(Display* display, const DisplayConfiguration& configuration) {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, rootOf(display));
    if (!resources)
        return false;
    CrtcSetting now;
    const bool read = readCrtc(display, resources, configuration.crtc.crtc, &now);
    XRRFreeScreenResources(resources);
    const ScreenSize screen = currentScreenSize(display);
    return read && now == configuration.crtc && screen.width == configuration.screen.width &&
           screen.height == configuration.screen.height;
}

bool applyConfiguration(Display* display, const DisplayConfiguration& target) {
    const ScreenSize now = currentScreenSize(display);
    // Large enough for both the CRTC as it is and as it will be.
    const ScreenSize roomy =
        scaledScreenSize(target.screen, std::max(now.width, target.screen.width),
                         std::max(now.height, target.screen.height));
    if ((roomy.width != now.width || roomy.height != now.height) && !setScreenSize(display, roomy))
        return false;
    if (!setCrtc(display, target.crtc))
        return false;
    if (roomy.width != target.screen.width || roomy.height != target.screen.height)
        return setScreenSize(display, target.screen);
    return true;
}
