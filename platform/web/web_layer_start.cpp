#include "web/web_layer_start.h"

#include "web/web_dialog.h"
#include "web/web_display_mode.h"
#include "web/web_message_box.h"
#include "web/web_messages.h"
#include "web/web_power.h"
#include "web/web_window.h"

namespace layer {

void startWebLayer() {
    startWindows();
    startMessages();
    registerDialogClasses();
    startMessageBoxes();
    startDisplayModes();
    startPower();
}

} // namespace layer
