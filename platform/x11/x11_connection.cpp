#include "x11/x11_connection.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <unordered_map>

namespace {

Display* display = nullptr;
std::unordered_map<std::string, Atom> atoms;
int trapDepth = 0;
int trappedError = 0;

int onXError(Display* x, XErrorEvent* error) {
    if (trapDepth > 0) {
        if (!trappedError)
            trappedError = error->error_code;
        return 0;
    }
    // Unexpected errors are reported but not fatal: Xlib's default would end the process.
    char text[256];
    XGetErrorText(x, error->error_code, text, sizeof text);
    std::fprintf(stderr, "intro: X error: %s (request %d.%d)\n", text, error->request_code,
                 error->minor_code);
    return 0;
}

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
    XSetErrorHandler(onXError);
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

void x11BeginErrorTrap() {
    XSync(x11Display(), False);
    if (trapDepth++ == 0)
        trappedError = 0;
}

int x11EndErrorTrap() {
    XSync(x11Display(), False);
    int error = trappedError;
    if (--trapDepth == 0)
        trappedError = 0;
    return error;
}
