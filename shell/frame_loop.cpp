#include "shell/frame_loop.h"

#include "scene/transition_renderer.h"
#include "shell/frame_timing.h"

void runFrameLoop(HDC deviceContext) {
    MSG msg;
    msg.message = WM_NULL;
    do {
        if (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            DispatchMessageA(&msg);
        } else if (frameIsDue()) {
            // A late frame is drawn once; the next falls due one interval after its start.
            framePacerMarkFrameStart();
            advanceScene(frameClockElapsed());
            drawSceneFrame();
            SwapBuffers(deviceContext);
        }
    } while (msg.message != WM_QUIT);
}
