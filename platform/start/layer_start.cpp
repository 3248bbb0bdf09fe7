#include "start/layer_start.h"

#include "controls/button_control.h"
#include "dialog/dialog.h"
#include "font/font_object.h"
#include "display_mode/change_display_settings.h"
#include "display_mode/guard_launcher.h"
#include "gl/wgl_context.h"
#include "message_box/message_box.h"
#include "message_box/message_box_presenter.h"
#include "messages/message_queue.h"
#include "power/power_watch.h"
#include "process/resource_limits.h"
#include "window/window_lifecycle.h"

namespace layer {

// Every registration between the layer's concerns happens here, so this is the
// one place that says who hears from whom.
void startLayer() {
    static bool started = false;
    if (started)
        return;
    started = true;
    shareMallocArenasUnderAddressLimit();
    // The message box's font, while a limited address space still has room.
    makeBeforeTheRendererUnderAddressLimit([] { defaultGuiFont(); });
    // Windows has its predefined classes from the start.
    registerButtonClass();
    registerDialogClass();
    registerMessageBoxClass();
    // MessageBoxA shows a window here, not the display-free line on stderr.
    setMessageBoxPresenter(showMessageBoxWindow);
    // A window's destruction takes its messages out of the queue.
    addWindowListener(messageQueueListener());
    // Top-level windows shown and gone, and the screen-saver and monitor-power
    // commands left to the default handling; the idle checks while one is shown.
    addWindowListener(powerWatchListener());
    addQueueTimer(powerWatchTimer());
    // A window's destruction ends the current context it carried.
    addWindowListener(currentContextListener());
    // The display-mode guard's stream closing while the mode is changed.
    addQueueFileWatch({guardStream, replaceEndedGuard});
}

} // namespace layer
