// GetSystemMetrics: the Windows screen and the frame sizes of this desktop.
#include "display_mode/primary_monitor.h"
#include "process/out_of_memory.h"
#include "window/frame_metrics.h"
#include "x11/x11_connection.h"

#include <windows.h>

#include <new>

namespace layer {

extern "C" int WINAPI GetSystemMetrics(int index) {
    switch (index) {
    case SM_CXSCREEN:
    case SM_CYSCREEN: {
        // The Windows screen is the primary monitor. Asked of the server each
        // time: a display mode change resizes it. Without memory to ask, 0,
        // GetSystemMetrics' failure.
        try {
            const MonitorArea primary = primaryMonitor(x11Display());
            return index == SM_CXSCREEN ? primary.width : primary.height;
        } catch (const std::bad_alloc&) {
            reportOutOfMemory("GetSystemMetrics");
            return 0;
        }
    }
    case SM_CYCAPTION:
        return frameMetrics().caption;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return frameMetrics().border;
    case SM_CXDLGFRAME:
        return frameMetrics().dialogFrameWidth;
    case SM_CYDLGFRAME:
        return frameMetrics().dialogFrameHeight;
    default:
        return 0;
    }
}

} // namespace layer
