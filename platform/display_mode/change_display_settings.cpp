// ChangeDisplaySettingsA over XRandR. A change is always the temporary kind
// (CDS_FULLSCREEN): the configuration before the first change is kept, put back by
// ChangeDisplaySettingsA(NULL, 0), and by the guard process if the program ends
// without that call.
#include "display_mode/display_configuration.h"
#include "display_mode/guard_launcher.h"
#include "display_mode/mode_matching.h"
#include "display_mode/randr_configuration.h"
#include "x11/x11_connection.h"

#include <windows.h>

namespace {

bool haveSaved = false;
DisplayConfiguration saved;

LONG changeMode(const DEVMODEA& mode) {
    Display* display = x11Display();
    if ((mode.dmFields & DM_BITSPERPEL) &&
        !bitsPerPixelFits(mode.dmBitsPerPel, DefaultDepth(display, DefaultScreen(display))))
        return DISP_CHANGE_BADMODE;
    FullscreenOutput output;
    if (!randrUsable(display) || !findFullscreenOutput(display, &output))
        return DISP_CHANGE_BADMODE;

    // Sizes are asked as the screen shows them; a sideways CRTC shows its mode turned.
    const ScreenSize screenNow = currentScreenSize(display);
    const int width =
        (mode.dmFields & DM_PELSWIDTH) ? static_cast<int>(mode.dmPelsWidth) : screenNow.width;
    const int height =
        (mode.dmFields & DM_PELSHEIGHT) ? static_cast<int>(mode.dmPelsHeight) : screenNow.height;
    ModeRequest request;
    request.width = static_cast<unsigned int>(output.sideways ? height : width);
    request.height = static_cast<unsigned int>(output.sideways ? width : height);
    request.refresh = (mode.dmFields & DM_DISPLAYFREQUENCY) ? mode.dmDisplayFrequency : 0;
    const int chosen = findMatchingMode(output.modes, request, output.current.mode);
    if (chosen < 0 || !screenSizeAllowed(display, width, height))
        return DISP_CHANGE_BADMODE;

    const DisplayConfiguration before = {output.current, screenNow};
    DisplayConfiguration target = before;
    target.crtc.mode = output.modes[static_cast<size_t>(chosen)].id;
    target.crtc.x = 0; // where the fullscreen window is
    target.crtc.y = 0;
    target.screen = scaledScreenSize(haveSaved ? saved.screen : screenNow, width, height);
    if (target.crtc == before.crtc && screenNow.width == width && screenNow.height == height)
        return DISP_CHANGE_SUCCESSFUL;

    // The guard holds the first configuration from before the change on, so the
    // mode cannot outlive the program even if it dies right after the change.
    const bool firstChange = !haveSaved;
    if (firstChange)
        saved = before;
    if (!ensureGuardRunning(DisplayString(display), saved))
        return DISP_CHANGE_FAILED;
    haveSaved = true;
    if (!applyConfiguration(display, target)) {
        applyConfiguration(display, before);
        if (firstChange) {
            haveSaved = false;
            standDownGuard();
        }
        return DISP_CHANGE_FAILED;
    }
    return DISP_CHANGE_SUCCESSFUL;
}

LONG restoreMode() {
    if (!haveSaved)
        return DISP_CHANGE_SUCCESSFUL;
    Display* display = x11Display();
    // On refusal the guard stays and tries again when the program is gone.
    if (!configurationIsCurrent(display, saved) && !applyConfiguration(display, saved))
        return DISP_CHANGE_FAILED;
    haveSaved = false;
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
