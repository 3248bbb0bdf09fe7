// X servers for tests: a private Xvfb (or an Xorg with the dummy video
// driver, which switches modes for real), and openbox as window manager.
#pragma once

#include "child_process.h"

#include <string>
#include <vector>

// Xlib's connection type, without Xlib's macros (they clash with gtest's names).
typedef struct _XDisplay Display;

namespace testing_support {

struct XServer {
    ChildProcess process;
    std::string display; // ":N", empty when the server did not start
    std::string configDirectory;
    std::string waylandSocket; // a compositor's, with its runtime directory
    std::string runtimeDirectory;
    std::string compositorUser;   // sway's, which refuses to run as root; empty for weston
    bool grimScreenshots = false; // sway's; weston has its own screenshooter
    // The desktops below run on private D-Bus buses of their own.
    std::string sessionBus;   // the desktop's session bus address, for its programs and tests
    std::string desktop;      // "gnome-shell" or "kwin"; empty for the others
    std::string inputBackend; // what the compositor input tool speaks to it: "mutter", "kwin"
    // Where kwin draws its output into a window of a private Xvfb (a kwin
    // without ScreenShot2): that Xvfb, whose root is the picture of the output.
    std::string outputXvfbDisplay;
    // GNOME's shell's second Xwayland display, for its own services.
    std::string servicesDisplay;
    // Buses, session manager and the like, stopped after the compositor.
    std::vector<ChildProcess> companions;
};

// Xvfb with -noreset (keeps xset settings when the last client leaves).
XServer startXvfb(int width = 1024, int height = 768, int depth = 24,
                  const std::vector<std::string>& extraArguments = {});

// Xorg with the dummy driver offering 1024x768 (started in) and 800x600 at 60 Hz.
// Needs root; `whyNot` says why it could not start.
XServer startDummyXorg(std::string* whyNot);

// A monitor on the dummy Xorg: output DUMMY<output> showing 1024 x 768 at (x, y).
struct DummyMonitor {
    int output;
    int x, y;
    bool primary;
};

// Lights exactly the listed outputs of a dummy Xorg (any other goes dark), gives
// each the modes DUMMY0 offers, sizes the screen to hold them and marks the
// primary (none where no entry is primary). False, with `whyNot`, when the
// server refused a step.
bool arrangeDummyMonitors(const std::string& display, const std::vector<DummyMonitor>& monitors,
                          std::string* whyNot);

// Headless weston with Xwayland for X clients, at 1024 x 768, with the GL
// renderer (llvmpipe), which shows override-redirect windows as a user sees
// them, and no panel. Xwayland itself starts with the first X client.
XServer startWestonXwayland(std::string* whyNot);

// Headless sway with Xwayland, at 1024 x 768 with the pixman renderer. As root
// it runs as "nobody" and lets root's X clients in (sway refuses root).
XServer startSwayXwayland(std::string* whyNot);

// GNOME's shell, headless, with a 1280 x 720 virtual monitor and Xwayland, on a
// private session bus with the keep-awake chain beside it (gnome-session's
// manager, owning org.gnome.SessionManager, and gsd-screensaver-proxy, owning
// org.freedesktop.ScreenSaver), and a stand-in system bus with a mock logind.
// Root's X clients are let in (mutter's Xwayland wants its cookie otherwise).
XServer startGnomeShellXwayland(std::string* whyNot);

// kwin_wayland with a 1280 x 720 virtual output and Xwayland, on a private
// session bus, allowing fake input and screenshots to any client. Where kwin
// offers no ScreenShot2 (kwin 6 compositing without a GPU), it is started again
// drawing into a window of a private 1280 x 720 Xvfb instead.
XServer startKwinXwayland(std::string* whyNot);
// The same drawing into a private Xvfb's window from the start.
XServer startKwinXwaylandOnXvfb(std::string* whyNot);

// The compositor's own picture of its output, as a PNG at `pngPath` (weston's
// screenshooter, grim, org.gnome.Shell.Screenshot, kwin's ScreenShot2 or the
// root of the Xvfb kwin draws into; rootless Xwayland has no root window to read).
bool compositorScreenshot(const XServer& compositor, const std::string& pngPath,
                          std::string* whyNot);

// The same with the pointer drawn as the compositor shows it, where its
// screenshot can draw it (GNOME's shell, kwin's ScreenShot2): false, with
// `whyNot`, elsewhere.
bool compositorScreenshotWithPointer(const XServer& compositor, const std::string& pngPath,
                                     std::string* whyNot);

void stopXServer(XServer& server);

// One private Xvfb for the whole test process, started on first use (the size
// of the first call counts): DISPLAY is set for the layer under test, which
// keeps its first connection for good. Stopped when the process exits; its
// display is empty if it could not start.
const XServer& processXServer(int width = 1024, int height = 768);
// The test's own connection to that server, apart from the layer's.
Display* processXServerProbe();

// openbox on the given display; returns once it manages the root window.
ChildProcess startOpenbox(const std::string& display);

} // namespace testing_support
