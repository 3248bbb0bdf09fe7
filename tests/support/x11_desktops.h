// The desktops people run on X11, started headless on a test's X server:
// GNOME's shell, KWin, xfwm4 with the Xfce panel, and i3, each with a private
// session bus, home and runtime directory, so that nothing of the machine's
// own session reaches them.
#pragma once

#include "child_process.h"
#include "x11_probe.h"

#include <chrono>
#include <string>
#include <vector>

namespace testing_support {

enum class X11DesktopKind { Gnome, Kde, Xfce, I3 };

struct X11Desktop {
    X11DesktopKind kind = X11DesktopKind::I3;
    std::string display;
    std::string directory; // home, configuration and runtime directory, removed on stop
    std::string busAddress;
    ChildProcess bus;
    // The window manager first, then what runs beside it (panel, session manager).
    std::vector<ChildProcess> processes;
    std::string managerName; // as the manager's check window names it
    std::chrono::milliseconds startTime{0};
};

// Starts the desktop on `display` (where no window manager runs yet) and
// returns once it manages windows and its companions answer; false, with
// `whyNot` and the desktop stopped again, when it did not come up within its
// bound.
bool startX11Desktop(X11DesktopKind kind, const std::string& display, X11Desktop* desktop,
                     std::string* whyNot);
void stopX11Desktop(X11Desktop& desktop);
// False once the window manager has ended.
bool x11DesktopRunning(const X11Desktop& desktop);

// What a program started inside the session gets: the display, the session
// bus and the runtime directory.
std::vector<std::string> x11SessionEnvironment(const X11Desktop& desktop);

// A method call on the session bus through gdbus; its reply as gdbus prints it
// ("(true,)"), empty when the call failed.
std::string callSessionBus(const X11Desktop& desktop, const std::string& destination,
                           const std::string& objectPath, const std::string& method,
                           const std::vector<std::string>& arguments = {});
bool sessionBusNameOwned(const X11Desktop& desktop, const std::string& name);

// _NET_FRAME_EXTENTS as left, right, top, bottom; empty when not set.
std::vector<long> frameExtents(Display* x, Window w);
// What the manager answers to _NET_REQUEST_FRAME_EXTENTS for a fresh,
// unmapped, ordinary top-level; empty when it does not answer within 2 s.
std::vector<long> requestedFrameExtents(Display* x);
// The outer frame the manager draws around a client: the client grown by its
// _NET_FRAME_EXTENTS, or the manager's frame window where it sets none.
ScreenRect outerFrameRect(Display* x, Window client);

// True when the keyboard focus is on `w` or on a window inside it.
bool holdsFocus(Display* x, Window w);

} // namespace testing_support
