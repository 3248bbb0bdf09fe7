#include "display_mode/randr_crtcs.h"

#include "display_mode/primary_monitor.h"
#include "x11/x_error_trap.h"

#include <X11/extensions/Xrandr.h>

#include <algorithm>

namespace {

Window rootOf(Display* display) {
    return DefaultRootWindow(display);
}

bool readCrtc(Display* display, XRRScreenResources* resources, RRCrtc crtc, CrtcSetting* setting) {
    layer::XErrorTrap trap(display);
    XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, crtc);
    const int error = trap.end();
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
    layer::XErrorTrap trap(display);
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
    const int error = trap.end();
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
    layer::XErrorTrap trap(display);
    XRRSetScreenSize(display, rootOf(display), size.width, size.height, std::max(size.widthMm, 1),
                     std::max(size.heightMm, 1));
    return trap.end() == 0;
}

bool setCrtc(Display* display, XRRScreenResources* resources, const CrtcSetting& setting) {
    std::vector<RROutput> outputs(setting.outputs.begin(), setting.outputs.end());
    layer::XErrorTrap trap(display);
    const Status status = XRRSetCrtcConfig(
        display, resources, setting.crtc, CurrentTime, setting.x, setting.y, setting.mode,
        static_cast<Rotation>(setting.rotation), outputs.data(), static_cast<int>(outputs.size()));
    const int error = trap.end();
    return status == RRSetConfigSuccess && error == 0;
}

const XRRModeInfo* findMode(XRRScreenResources* resources, unsigned long id) {
    for (int m = 0; m < resources->nmode; ++m)
        if (resources->modes[m].id == id)
            return &resources->modes[m];
    return nullptr;
}

std::string outputName(Display* display, XRRScreenResources* resources, unsigned long output) {
    layer::XErrorTrap trap(display);
    XRROutputInfo* info = XRRGetOutputInfo(display, resources, output);
    const int error = trap.end();
    std::string name = "output " + std::to_string(output);
    if (info && !error)
        name = info->name;
    if (info)
        XRRFreeOutputInfo(info);
    return name;
}

} // namespace

bool randrUsable(Display* display) {
    int eventBase = 0, errorBase = 0, major = 0, minor = 0;
    return XRRQueryExtension(display, &eventBase, &errorBase) &&
           XRRQueryVersion(display, &major, &minor) && (major > 1 || (major == 1 && minor >= 2));
}

bool findFullscreenOutput(Display* display, FullscreenOutput* found) {
    const MonitorArea primary = primaryMonitor(display);
    if (primary.output == 0)
        return false;
    // The full query, not the cached one: it has the server probe for the modes
    // the outputs offer now.
    XRRScreenResources* resources = XRRGetScreenResources(display, rootOf(display));
    if (!resources)
        return false;
    const bool ok = describeOutput(display, resources, primary.output, found);
    XRRFreeScreenResources(resources);
    return ok;
}

bool readCrtcLayout(Display* display, CrtcLayout* layout) {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, rootOf(display));
    if (!resources)
        return false;
    CrtcLayout read;
    for (int i = 0; i < resources->ncrtc; ++i) {
        CrtcSetting crtc;
        if (readCrtc(display, resources, resources->crtcs[i], &crtc))
            read.crtcs.push_back(crtc);
    }
    XRRFreeScreenResources(resources);
    read.primary = XRRGetOutputPrimary(display, rootOf(display));
    read.screen = currentScreenSize(display);
    *layout = read;
    return !read.crtcs.empty();
}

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
    if (!XRRGetScreenSizeRange(display, rootOf(display), &minWidth, &minHeight, &maxWidth,
                               &maxHeight))
        return false;
    return width >= minWidth && width <= maxWidth && height >= minHeight && height <= maxHeight;
}

bool boundingScreenSize(Display* display, const std::vector<CrtcSetting>& crtcs, int* width,
                        int* height) {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, rootOf(display));
    if (!resources)
        return false;
    bool known = true;
    *width = *height = 0;
    for (const CrtcSetting& crtc : crtcs) {
        const XRRModeInfo* mode = findMode(resources, crtc.mode);
        if (!mode) {
            known = false;
            continue;
        }
        const bool sideways = (crtc.rotation & (RR_Rotate_90 | RR_Rotate_270)) != 0;
        const int shownWidth = static_cast<int>(sideways ? mode->height : mode->width);
        const int shownHeight = static_cast<int>(sideways ? mode->width : mode->height);
        *width = std::max(*width, crtc.x + shownWidth);
        *height = std::max(*height, crtc.y + shownHeight);
    }
    XRRFreeScreenResources(resources);
    return known && *width > 0 && *height > 0;
}

bool crtcLayoutIsCurrent(Display* display, const CrtcLayout& layout) {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, rootOf(display));
    if (!resources)
        return false;
    bool same = true;
    for (const CrtcSetting& crtc : layout.crtcs) {
        CrtcSetting now;
        same = same && readCrtc(display, resources, crtc.crtc, &now) && now == crtc;
    }
    XRRFreeScreenResources(resources);
    const ScreenSize screen = currentScreenSize(display);
    return same && XRRGetOutputPrimary(display, rootOf(display)) == layout.primary &&
           screen.width == layout.screen.width && screen.height == layout.screen.height;
}

bool crtcSizeNow(Display* display, unsigned long crtc, int* width, int* height) {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, rootOf(display));
    if (!resources)
        return false;
    layer::XErrorTrap trap(display);
    XRRCrtcInfo* info = XRRGetCrtcInfo(display, resources, crtc);
    const int error = trap.end();
    XRRFreeScreenResources(resources);
    const bool lit = info && !error && info->mode != None;
    if (lit) {
        *width = static_cast<int>(info->width);
        *height = static_cast<int>(info->height);
    }
    if (info)
        XRRFreeCrtcInfo(info);
    return lit;
}

ApplyOutcome applyCrtcLayout(Display* display, const CrtcLayout& target) {
    ApplyOutcome outcome;
    const ScreenSize now = currentScreenSize(display);
    // Large enough for the CRTCs both as they are and as they will be.
    const ScreenSize roomy =
        scaledScreenSize(target.screen, std::max(now.width, target.screen.width),
                         std::max(now.height, target.screen.height));
    if ((roomy.width != now.width || roomy.height != now.height) &&
        !setScreenSize(display, roomy)) {
        outcome.roomRefused = true;
        return outcome;
    }
    for (const CrtcSetting& crtc : target.crtcs) {
        // Fresh each time: the request carries the server's configuration time.
        XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, rootOf(display));
        CrtcSetting current;
        const bool same =
            resources && readCrtc(display, resources, crtc.crtc, &current) && current == crtc;
        if (!same && (!resources || !setCrtc(display, resources, crtc)))
            outcome.refused.push_back(crtc);
        if (resources)
            XRRFreeScreenResources(resources);
    }
    if (XRRGetOutputPrimary(display, rootOf(display)) != target.primary) {
        layer::XErrorTrap trap(display);
        XRRSetOutputPrimary(display, rootOf(display), target.primary);
        outcome.primaryRefused = trap.end() != 0;
    }
    if ((roomy.width != target.screen.width || roomy.height != target.screen.height) &&
        !setScreenSize(display, target.screen))
        outcome.sizeRefused = true;
    return outcome;
}

std::string describeFailures(Display* display, const ApplyOutcome& outcome) {
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(display, rootOf(display));
    std::string text;
    if (outcome.roomRefused)
        text += "the screen could not grow to hold the outputs; nothing was changed\n";
    for (const CrtcSetting& crtc : outcome.refused) {
        std::string outputs;
        for (unsigned long output : crtc.outputs) {
            if (!outputs.empty())
                outputs += ", ";
            outputs += resources ? outputName(display, resources, output)
                                 : "output " + std::to_string(output);
        }
        const XRRModeInfo* mode = resources ? findMode(resources, crtc.mode) : nullptr;
        const std::string place = " at +" + std::to_string(crtc.x) + "+" + std::to_string(crtc.y);
        if (mode)
            text += outputs + " could not be set back to " + std::to_string(mode->width) + "x" +
                    std::to_string(mode->height) + place + "\n";
        else
            text += outputs + " could not be set back" + place + ": its mode is gone\n";
    }
    if (outcome.primaryRefused)
        text += "the primary output could not be marked again\n";
    if (outcome.sizeRefused)
        text += "the screen could not be given its size back\n";
    if (resources)
        XRRFreeScreenResources(resources);
    return text;
}
