// The program's own frame path over the Linux layer: its window and context,
// its scene with the sample pictures, its pacer and clock; the loop below is
// the frame loop's with measurements around the drawing.
//   frame_bench [SECONDS]   (run in a directory holding the five pictures)
#include "frame_statistics.h"
#include "swap_interval.h"

#include "scene/transition_renderer.h"
#include "shell/frame_timing.h"
#include "shell/presentation_window.h"

#include <windows.h>

#include <cstdlib>

int WINAPI WinMain(HINSTANCE module, HINSTANCE, LPSTR, int) {
    const char* duration = std::getenv("BENCH_SECONDS");
    const double seconds = duration ? std::atof(duration) : 12.0;
    HDC deviceContext = openPresentationWindow(module, Windowed);
    initScene(deviceContext);
    frameClockStart();
    framePacerStart();

    FrameStatistics statistics;
    const double end = wallSeconds() + seconds;
    MSG msg;
    msg.message = WM_NULL;
    while (wallSeconds() < end && msg.message != WM_QUIT) {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        } else if (frameIsDue()) {
            framePacerMarkFrameStart();
            statistics.frameStart.push_back(wallSeconds());
            const double cpu = processCpuSeconds();
            advanceScene(frameClockElapsed());
            drawSceneFrame();
            SwapBuffers(deviceContext);
            statistics.drawCpu.push_back(processCpuSeconds() - cpu);
        }
    }
    statistics.print("program over the layer (rose drawn)", currentSwapInterval());
    releaseScene();
    ExitProcess(0);
}
