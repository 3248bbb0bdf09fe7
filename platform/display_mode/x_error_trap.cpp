/*
 * Diverts X errors into one shared slot between a begin and an end call. The slot holds one
 * display and one saved handler, so pairs must not nest.
 */
#include "display_mode/x_error_trap.h"

namespace {

Display* trappedDisplay = nullptr;
int firstError = 0;
XErrorHandler previousHandler = nullptr;

int recordError(Display* display, XErrorEvent* error) {
    if (display != trappedDisplay && previousHandler)
        return previousHandler(display, error);
    if (!firstError)
        firstError = error->error_code;
    return 0;
}

} // namespace

void beginXErrorTrap(Display* display) {
    // Errors from earlier requests arrive here, before the trap could claim them.
    XSync(display, False);
    trappedDisplay = display;
    firstError = 0;
    previousHandler = XSetErrorHandler(recordError);
}

int endXErrorTrap(Display* display) {
    XSync(display, False);
    XSetErrorHandler(previousHandler);
    previousHandler = nullptr;
    trappedDisplay = nullptr;
    return firstError;
}
