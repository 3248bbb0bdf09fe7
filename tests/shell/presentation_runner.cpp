// The presentation without the setup dialog: the startup sequence from the
// window on, for the mode named by RUNNER_MODE ("windowed" or "fullscreen").
#include "scene/transition_renderer.h"
#include "shell/frame_loop.h"
#include "shell/frame_timing.h"
#include "shell/presentation_window.h"

#include <windows.h>

#include <cstdlib>
#include <cstring>

int WINAPI WinMain(HINSTANCE module, HINSTANCE, LPSTR, int) {
    const char* mode = std::getenv("RUNNER_MODE");
    const LaunchMode launch =
        (mode && std::strcmp(mode, "fullscreen") == 0) ? Fullscreen : Windowed;
    HDC deviceContext = openPresentationWindow(module, launch);
    initScene(deviceContext);
    frameClockStart();
    framePacerStart();
    runFrameLoop(deviceContext);
    releaseScene();
    closePresentation(launch);
    ExitProcess(0);
}
