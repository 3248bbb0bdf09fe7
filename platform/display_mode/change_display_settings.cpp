// ChangeDisplaySettingsA over XRandR. A change is always the temporary kind
// (CDS_FULLSCREEN): it switches the primary monitor's CRTC in place and leaves the
// other outputs as they are. The layout before the first change is kept,
// put back by ChangeDisplaySettingsA(NULL, 0), and by the guard process if the
// program ends without that call.
#include "display_mode/change_display_settings.h"
#include "display_mode/crtc_layout.h"
#include "display_mode/display_mode_state.h"
#include "display_mode/guard_launcher.h"
#include "display_mode/mode_matching.h"
#include "display_mode/primary_monitor.h"
#include "display_mode/randr_crtcs.h"
#include "process/resource_limits.h"
#include "x11/desktop_facts.h"
#include "x11/x11_connection.h"

#include <windows.h>

#include <cstdio>
#include <string>

namespace {

using layer::displayMode;

void reportFailures(Display* display, const ApplyOutcome& outcome, const char* what) {
    const std::string text = describeFailures(display, outcome);
    if (!text.empty())
        std::fprintf(stderr, "intro: %s: %s", what, text.c_str());
}

bool fullySet(const ApplyOutcome& outcome) {
    return !outcome.roomRefused && outcome.refused.empty() && !outcome.primaryRefused;
}

LONG changeMode(const DEVMODEA& mode) {
    Display* display = layer::x11Display();
    if ((mode.dmFields & DM_BITSPERPEL) &&
        !bitsPerPixelFits(mode.dmBitsPerPel, DefaultDepth(display, DefaultScreen(display))))
        return DISP_CHANGE_BADMODE;
    FullscreenOutput output;
    CrtcLayout before;
    if (!randrUsable(display) || !findFullscreenOutput(display, &output) ||
        !readCrtcLayout(display, &before))
        return DISP_CHANGE_BADMODE;

    // Sizes are asked as the monitor shows them; a sideways CRTC shows its mode turned.
    int shownWidth = 0, shownHeight = 0;
    if (!boundingScreenSize(display, {output.current}, &shownWidth, &shownHeight))
        return DISP_CHANGE_BADMODE;
    shownWidth -= output.current.x;
    shownHeight -= output.current.y;
    const int width =
        (mode.dmFields & DM_PELSWIDTH) ? static_cast<int>(mode.dmPelsWidth) : shownWidth;
    const int height =
        (mode.dmFields & DM_PELSHEIGHT) ? static_cast<int>(mode.dmPelsHeight) : shownHeight;
    ModeRequest request;
    request.width = static_cast<unsigned int>(output.sideways ? height : width);
    request.height = static_cast<unsigned int>(output.sideways ? width : height);
    request.refresh = (mode.dmFields & DM_DISPLAYFREQUENCY) ? mode.dmDisplayFrequency : 0;
    const int chosen = findMatchingMode(output.modes, request, output.current.mode);
    if (chosen < 0)
        return DISP_CHANGE_BADMODE;

    // Under Xwayland a mode change is only emulated, for this client alone, and
    // a compositor may then leave a managed fullscreen window at the mode's size,
    // unscaled. Where a window manager runs the fullscreen window is managed and
    // the layer scales its picture over the window the compositor gives, so
    // the mode is the layer's alone and the server is not asked.
    if (layer::serverIsXwayland(display) && layer::windowManagerRuns(display)) {
        noteEmulatedPrimaryMode(width, height);
        return DISP_CHANGE_SUCCESSFUL;
    }

    // Only the primary's CRTC changes, where it is; the screen becomes just large
    // enough for all CRTCs.
    CrtcLayout target = before;
    for (CrtcSetting& crtc : target.crtcs)
        if (crtc.crtc == output.current.crtc)
            crtc.mode = output.modes[static_cast<size_t>(chosen)].id;
    int screenWidth = 0, screenHeight = 0;
    if (!boundingScreenSize(display, target.crtcs, &screenWidth, &screenHeight) ||
        !screenSizeAllowed(display, screenWidth, screenHeight))
        return DISP_CHANGE_BADMODE;
    target.screen =
        scaledScreenSize(displayMode.haveSaved ? displayMode.saved.screen : before.screen,
                         screenWidth, screenHeight);
    if (target.crtcs == before.crtcs && !primaryModeIsEmulated())
        return DISP_CHANGE_SUCCESSFUL;

    // A renderer that cannot be had would end the program with the mode changed.
    if (!layer::fitRendererToLimits())
        return DISP_CHANGE_FAILED;
    // The guard holds the first layout from before the change on, so the
    // mode cannot outlive the program even if it dies right after the change.
    const bool firstChange = !displayMode.haveSaved;
    if (firstChange)
        displayMode.saved = before;
    if (!ensureGuardRunning(DisplayString(display), displayMode.saved)) {
        std::fprintf(
            stderr,
            "intro: cannot start the display mode guard; the display mode is left as it is\n");
        return DISP_CHANGE_FAILED;
    }
    displayMode.haveSaved = true;
    // A screen that will not shrink is no failure: Xwayland keeps its size and
    // scales the smaller mode over the output instead.
    const ApplyOutcome outcome = applyCrtcLayout(display, target);
    if (!fullySet(outcome)) {
        reportFailures(display, applyCrtcLayout(display, before), "undoing a display change");
        noteEmulatedPrimaryMode(0, 0);
        if (firstChange) {
            displayMode.haveSaved = false;
            standDownGuard();
        }
        return DISP_CHANGE_FAILED;
    }
    int shownNowWidth = 0, shownNowHeight = 0;
    const bool emulated =
        crtcSizeNow(display, output.current.crtc, &shownNowWidth, &shownNowHeight) &&
        (shownNowWidth != width || shownNowHeight != height);
    noteEmulatedPrimaryMode(emulated ? width : 0, emulated ? height : 0);
    return DISP_CHANGE_SUCCESSFUL;
}

LONG restoreMode() {
    noteEmulatedPrimaryMode(0, 0);
    if (!displayMode.haveSaved)
        return DISP_CHANGE_SUCCESSFUL;
    Display* display = layer::x11Display();
    if (crtcLayoutIsCurrent(display, displayMode.saved)) {
        displayMode.haveSaved = false;
        standDownGuard();
        return DISP_CHANGE_SUCCESSFUL;
    }
    const ApplyOutcome outcome = applyCrtcLayout(display, displayMode.saved);
    if (!fullySet(outcome) || outcome.sizeRefused) {
        // What the server refused now it will refuse the guard too; the guard
        // still tries once the program is gone, in case something changed.
        reportFailures(display, outcome, "restoring the display");
        return DISP_CHANGE_FAILED;
    }
    displayMode.haveSaved = false;
    standDownGuard();
    return DISP_CHANGE_SUCCESSFUL;
}

} // namespace

extern "C" LONG WINAPI ChangeDisplaySettingsA(DEVMODEA* mode, DWORD flags) {
    // Every change is treated as CDS_FULLSCREEN: nothing is written anywhere that
    // would make it last.
    (void)flags;
    return mode ? changeMode(*mode) : restoreMode();
}

void replaceEndedGuard() {
    if (displayMode.haveSaved &&
        !ensureGuardRunning(DisplayString(layer::x11Display()), displayMode.saved))
        std::fprintf(stderr, "intro: the display mode guard ended and no other could be started; "
                             "the display mode is not put back if the program dies\n");
}
