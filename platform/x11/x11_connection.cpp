#include "x11/x11_connection.h"

#include "x11/x_error_trap.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

Display* display = nullptr;
std::unordered_map<std::string, Atom> atoms;
int onXIOError(Display*) {
    std::fprintf(stderr, "intro: lost the connection to the X server\n");
    std::_Exit(1);
}

} // namespace

void platformFatal(const char* what) {
    std::fprintf(stderr, "intro: %s\n", what);
    std::exit(1);
}

Display* x11Display() {
    if (display)
        return display;
    display = XOpenDisplay(nullptr);
    if (!display) {
        const char* name = std::getenv("DISPLAY");
        std::fprintf(stderr,
                     "intro: cannot open the X display \"%s\"; run it in an X session or under "
                     "Xvfb (see README)\n",
                     name ? name : "");
        std::exit(1);
    }
    installXErrorHandler();
    XSetIOErrorHandler(onXIOError);
    return display;
}

int x11Screen() {
    return DefaultScreen(x11Display());
}

Window x11Root() {
    return RootWindow(x11Display(), x11Screen());
}

Atom x11Atom(const char* name) {
    auto found = atoms.find(name);
    if (found != atoms.end())
        return found->second;
    Atom atom = XInternAtom(x11Display(), name, False);
    atoms.emplace(name, atom);
    return atom;
}
