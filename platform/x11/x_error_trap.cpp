/*
 * Gives each X protocol error to the innermost trap that covers the failed request, or prints it
 * when none does. Traps form a chain through `outer`: the constructor puts a trap at the head and
 * end() takes it out.
 */
#include "x11/x_error_trap.h"

#include <cstdio>

namespace layer {

namespace {

XErrorTrap* innermost = nullptr;
bool installed = false;

void reportUntrapped(Display* display, const XErrorEvent& error) {
    char text[256] = "";
    XGetErrorText(display, error.error_code, text, sizeof text);
    // The error database is keyed by the request code written as decimal text.
    char number[16];
    std::snprintf(number, sizeof number, "%d", error.request_code);
    char request[128] = "";
    XGetErrorDatabaseText(display, "XRequest", number, "", request, sizeof request);
    std::fprintf(stderr, "intro: X error: %s, request %d.%d%s%s, serial %lu, resource 0x%lx\n",
                 text, error.request_code, error.minor_code, *request ? " " : "", request,
                 error.serial, error.resourceid);
}

} // namespace

// Xlib's default would end the process on any error; ours ends nothing.
int XErrorTrap::dispatch(Display* display, XErrorEvent* error) {
    for (XErrorTrap* trap = innermost; trap; trap = trap->outer) {
        // With an outer trap from serial 100 and an inner one from 120, an error at 110 passes the
        // inner trap and lands in the outer; one at 90 is printed. A trap keeps its first error
        // code.
        if (trap->display == display && error->serial >= trap->firstSerial) {
            if (!trap->errorCode)
                trap->errorCode = error->error_code;
            return 0;
        }
    }
    reportUntrapped(display, *error);
    return 0;
}

void installXErrorHandler() {
    if (installed)
        return;
    installed = true;
    XSetErrorHandler(XErrorTrap::dispatch);
}

XErrorTrap::XErrorTrap(Display* trapped)
    : display(trapped), firstSerial(NextRequest(trapped)), outer(innermost) {
    installXErrorHandler();
    innermost = this;
}

XErrorTrap::~XErrorTrap() {
    if (open)
        end();
}

int XErrorTrap::end() {
    if (!open)
        return errorCode;
    // Errors arrive asynchronously, so the trap must stay in the chain until the server has
    // answered everything sent so far.
    XSync(display, False);
    open = false;
    // Usually the innermost; taken out wherever it is, should traps end out of order.
    for (XErrorTrap** link = &innermost; *link; link = &(*link)->outer) {
        if (*link == this) {
            *link = outer;
            break;
        }
    }
    return errorCode;
}

} // namespace layer
