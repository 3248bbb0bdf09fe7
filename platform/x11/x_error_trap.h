// X errors of requests the server may refuse, caught where they are expected.
// A trap covers the requests made on its connection from its start until it
// ends, told apart by request serial; traps nest, the innermost open one that
// covers a request takes its error. Errors no trap covers are reported on
// stderr (request, serial, resource) and are not fatal.
#pragma once

#include <X11/Xlib.h>

namespace layer {

class XErrorTrap {
  public:
    explicit XErrorTrap(Display* display);
    // Ends the trap if end() was not called.
    ~XErrorTrap();
    XErrorTrap(const XErrorTrap&) = delete;
    XErrorTrap& operator=(const XErrorTrap&) = delete;

    // Waits for the server's answer to every request made so far, closes the
    // trap and returns the first error code among its requests, or 0.
    int end();

  private:
    friend void installXErrorHandler();
    static int dispatch(Display* display, XErrorEvent* error);
    Display* display;
    unsigned long firstSerial;
    int errorCode = 0;
    bool open = true;
    XErrorTrap* outer;
};

// Puts the traps' handler in place for the process (done by the first trap too).
void installXErrorHandler();

} // namespace layer
