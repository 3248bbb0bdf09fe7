/*
 * Runs the process from dialog to exit. The scene starts after the window has made its GL context
 * current, and the clock starts after both, keeping setup time out of the first animation step.
 */
#include "shell/program_entry.h"

#include "scene/transition_renderer.h"
#include "setup/setup_dialog.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "shell/presentation_window.h"

#include <windows.h>

void programEntry() {
    HINSTANCE module = GetModuleHandleA(nullptr);
    launchMode = runSetupDialog(module);
    if (launchMode == Quit)
        ExitProcess(0);

    HDC deviceContext = openPresentationWindow(module, launchMode);
    initScene(deviceContext);
    frameClockStart();
    framePacerStart();
    runFrameLoop(deviceContext);

    releaseScene();
    closePresentation(launchMode);
    ExitProcess(0);
}
