#include "x11/desktop_facts.h"

#include "x11/x_error_trap.h"

#include <X11/Xatom.h>
#include <X11/extensions/Xrandr.h>

#include <cstring>

namespace layer {

namespace {

// The window a WINDOW-typed property of `w` names, or 0.
Window windowProperty(Display* display, Window w, Atom property) {
    Atom type = 0;
    int format = 0;
    unsigned long count = 0, after = 0;
    unsigned char* data = nullptr;
    Window named = 0;
    XErrorTrap trap(display); // `w` may be gone already
    if (XGetWindowProperty(display, w, property, 0, 1, False, XA_WINDOW, &type, &format, &count,
                           &after, &data) == Success &&
        type == XA_WINDOW && format == 32 && count == 1 && data)
        named = static_cast<Window>(*reinterpret_cast<unsigned long*>(data));
    if (data)
        XFree(data);
    if (trap.end())
        return 0;
    return named;
}

bool outputsNamedXwayland(Display* display) {
    int eventBase = 0, errorBase = 0;
    if (!XRRQueryExtension(display, &eventBase, &errorBase))
        return false;
    XRRScreenResources* resources =
        XRRGetScreenResourcesCurrent(display, DefaultRootWindow(display));
    if (!resources)
        return false;
    bool named = false;
    XErrorTrap trap(display);
    for (int i = 0; i < resources->noutput && !named; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(display, resources, resources->outputs[i]);
        if (!output)
            continue;
        named = output->name && std::strncmp(output->name, "XWAYLAND", 8) == 0;
        XRRFreeOutputInfo(output);
    }
    trap.end();
    XRRFreeScreenResources(resources);
    return named;
}

} // namespace

bool windowManagerRuns(Display* display) {
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", False);
    const Window named = windowProperty(display, DefaultRootWindow(display), check);
    return named != 0 && windowProperty(display, named, check) == named;
}

bool serverIsXwayland(Display* display) {
    static int answer = -1;
    if (answer < 0) {
        int opcode = 0, event = 0, error = 0;
        answer = (XQueryExtension(display, "XWAYLAND", &opcode, &event, &error) ||
                  outputsNamedXwayland(display))
                     ? 1
                     : 0;
    }
    return answer == 1;
}

} // namespace layer
