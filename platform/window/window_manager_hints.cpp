#include "window/window_manager_hints.h"

#include "window/primary_screen.h"
#include "window/window_icon.h"
#include "x11/desktop_facts.h"
#include "x11/x11_connection.h"

#include <X11/Xatom.h>
#include <X11/Xutil.h>
#include <unistd.h>

#include <cstring>
#include <string>
#include <vector>

namespace layer {

namespace {

// The Motif hints record, as window managers read it.
struct MotifWmHints {
    // Xlib takes format 32 data as longs, so each field is long-sized even where that means 64
    // bits. The order of the five fields is the order in the property.
    unsigned long flags;
    unsigned long functions;
    unsigned long decorations;
    long inputMode;
    unsigned long status;
};
constexpr unsigned long motifFunctionsFlag = 1, motifDecorationsFlag = 2;

// A type's position here is also its index in DescriptionAtoms::types. Normal stays first because
// typeAtom falls back to entry 0.
const WindowType windowTypes[] = {WindowType::Normal, WindowType::Utility, WindowType::Dialog};
constexpr int windowTypeCount = sizeof windowTypes / sizeof windowTypes[0];

// The state and type atoms, interned together the first time a window needs them.
struct DescriptionAtoms {
    std::vector<Atom> states; // by row of windowStateAtoms
    Atom types[windowTypeCount] = {};
};

const DescriptionAtoms& descriptionAtoms() {
    static DescriptionAtoms atoms;
    // A filled state list marks the work as done. It is assigned only after the atoms have
    // arrived, so a call cut short by lack of memory is simply repeated by the next one.
    if (!atoms.states.empty())
        return atoms;
    std::vector<char*> names;
    for (int i = 0; i < windowStateAtomCount; ++i)
        names.push_back(const_cast<char*>(windowStateAtoms[i].atom));
    for (WindowType type : windowTypes)
        names.push_back(const_cast<char*>(windowTypeAtom(type)));
    // One request fetches all atoms, states first and then types. With four states, for example,
    // the type at index 2 would be values[6].
    std::vector<Atom> values(names.size());
    XInternAtoms(x11Display(), names.data(), static_cast<int>(names.size()), False, values.data());
    atoms.states.assign(values.begin(), values.begin() + windowStateAtomCount);
    for (int i = 0; i < windowTypeCount; ++i)
        atoms.types[i] = values[static_cast<size_t>(windowStateAtomCount + i)];
    return atoms;
}

Atom typeAtom(WindowType type) {
    for (int i = 0; i < windowTypeCount; ++i)
        if (windowTypes[i] == type)
            return descriptionAtoms().types[i];
    return descriptionAtoms().types[0];
}

// Replaces the whole property; an empty list leaves it present with no atoms.
void setAtomList(Window w, Atom property, const std::vector<Atom>& atoms) {
    XChangeProperty(x11Display(), w, property, XA_ATOM, 32, PropModeReplace,
                    reinterpret_cast<const unsigned char*>(atoms.data()),
                    static_cast<int>(atoms.size()));
}

void setMotifHints(Window w, const WindowDescription& d) {
    // The flags, 1 | 2 = 3, mark functions and decorations as valid. The last two fields are not
    // flagged, so their zeros say nothing.
    MotifWmHints hints = {motifFunctionsFlag | motifDecorationsFlag, d.motifFunctions,
                          d.motifDecorations, 0, 0};
    Atom atom = x11().atoms.motifWmHints;
    XChangeProperty(x11Display(), w, atom, atom, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&hints), 5);
}

void setStates(Window w, unsigned states) {
    const DescriptionAtoms& atoms = descriptionAtoms();
    std::vector<Atom> list;
    for (int i = 0; i < windowStateAtomCount; ++i)
        if (states & windowStateAtoms[i].state)
            list.push_back(atoms.states[static_cast<size_t>(i)]);
    setAtomList(w, x11().atoms.netWmState, list);
}

// The executable's own name, as the menu entry's StartupWMClass has it; the
// name it was started by may be a launcher's or a link's.
const std::string& programName() {
    static const std::string name = [] {
        char path[4096];
        const ssize_t length = readlink("/proc/self/exe", path, sizeof path - 1);
        if (length <= 0)
            return std::string("intro");
        path[length] = '\0';
        const char* slash = std::strrchr(path, '/');
        return std::string(slash ? slash + 1 : path);
    }();
    return name;
}

void setIdentity(HWND window) {
    Display* x = x11Display();
    Window w = window->xwindow;
    setWindowTitle(window);

    // Every window of the process is the program's for the desktop, which
    // finds its menu entry and icon by the class; the instance tells the
    // windows apart by their Win32 class.
    std::string instanceName = window->windowClass ? window->windowClass->name : "";
    std::vector<char> instance(instanceName.begin(), instanceName.end());
    instance.push_back('\0');
    std::vector<char> program(programName().begin(), programName().end());
    program.push_back('\0');
    XClassHint classHint = {instance.data(), program.data()};
    XSetClassHint(x, w, &classHint);

    XWMHints wmHints;
    std::memset(&wmHints, 0, sizeof wmHints);
    wmHints.flags = InputHint | StateHint;
    wmHints.input = True;
    wmHints.initial_state = NormalState;
    XSetWMHints(x, w, &wmHints);

    Atom protocols[] = {x11().atoms.wmDeleteWindow, x11().atoms.netWmPing};
    XSetWMProtocols(x, w, protocols, 2);

    long pid = static_cast<long>(getpid());
    XChangeProperty(x, w, x11().atoms.netWmPid, XA_CARDINAL, 32, PropModeReplace,
                    reinterpret_cast<unsigned char*>(&pid), 1);
    char host[256] = "";
    gethostname(host, sizeof host - 1);
    XChangeProperty(x, w, XA_WM_CLIENT_MACHINE, XA_STRING, 8, PropModeReplace,
                    reinterpret_cast<unsigned char*>(host), static_cast<int>(std::strlen(host)));
    if (window->windowClass && window->windowClass->icon)
        setWindowIcon(w, window->windowClass->icon);
}

} // namespace

WindowDescription describeTopLevel(const HWND__& window, Window owner) {
    WindowPlacement placement;
    placement.rect = window.rect;
    placement.client = window.client;
    placement.primary = primaryScreen();
    placement.windowManager = windowManagerRuns(x11Display());
    return describeWindow(window.style, window.exStyle, owner, placement);
}

void askForStates(HWND window, const WindowDescription& d) {
    const DescriptionAtoms& atoms = descriptionAtoms();
    for (int i = 0; i < windowStateAtomCount; ++i) {
        if (!(d.states & windowStateAtoms[i].state))
            continue;
        XEvent event = {};
        event.xclient.type = ClientMessage;
        event.xclient.window = window->xwindow;
        event.xclient.message_type = x11().atoms.netWmState;
        event.xclient.format = 32;
        event.xclient.data.l[0] = 1; // add
        event.xclient.data.l[1] = static_cast<long>(atoms.states[static_cast<size_t>(i)]);
        event.xclient.data.l[3] = 1; // from an application
        XSendEvent(x11Display(), x11Root(), False,
                   SubstructureRedirectMask | SubstructureNotifyMask, &event);
    }
}

void applySizeHints(HWND window, const SizeHints& size) {
    XSizeHints* hints = XAllocSizeHints();
    hints->flags = USPosition | PPosition | USSize | PSize | PWinGravity;
    hints->x = size.x;
    hints->y = size.y;
    hints->width = size.width;
    hints->height = size.height;
    // With this gravity, x and y mean the outer corner of the window manager's frame, not that of
    // the client area.
    hints->win_gravity = NorthWestGravity;
    if (size.fixedSize) {
        hints->flags |= PMinSize | PMaxSize;
        // Equal limits forbid resizing: a fixed 640 x 480 window has both minimum and maximum 640
        // x 480. A later size change must therefore write new hints first, as MoveWindow does.
        hints->min_width = hints->max_width = size.width;
        hints->min_height = hints->max_height = size.height;
    }
    XSetWMNormalHints(x11Display(), window->xwindow, hints);
    XFree(hints);
}

void setWindowTitle(HWND window) {
    Display* x = x11Display();
    const char* title = window->text.c_str();
    XStoreName(x, window->xwindow, title);
    XChangeProperty(x, window->xwindow, x11().atoms.netWmName, x11().atoms.utf8String, 8,
                    PropModeReplace, reinterpret_cast<const unsigned char*>(title),
                    static_cast<int>(window->text.size()));
}

void describeXWindow(Window w, const WindowDescription& d) {
    setMotifHints(w, d);
    setStates(w, d.states);
    setAtomList(w, x11().atoms.netWmWindowType, {typeAtom(d.type)});
}

void applyWindowDescription(HWND window, const WindowDescription& d) {
    Window w = window->xwindow;
    setIdentity(window);
    applySizeHints(window, d.size);
    if (d.transientFor)
        XSetTransientForHint(x11Display(), w, d.transientFor);
    describeXWindow(w, d);
}

} // namespace layer
