// GetSystemMetrics: the Windows screen and the frame sizes the layer assumes.
#include "display_mode/primary_monitor.h"
#include "process/out_of_memory.h"
#include "window/window_style.h"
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
        return captionHeight;
    case SM_CXBORDER:
    case SM_CYBORDER:
        return borderWidth;
    case SM_CXDLGFRAME:
        return dialogFrameWidth;
    case SM_CYDLGFRAME:
        return dialogFrameHeight;
    default:
        return 0;
    }
}

} // namespace layer
