#include "x11_desktops.h"

#include "gnome_session.h"

#include "display_probe.h"
#include "temporary_directory.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace testing_support {

using namespace std::chrono_literals;

namespace {

// The manager's check window: on the root, and naming itself, as EWMH asks
// (a stale root property of a manager gone points at a window that is not).
Window checkWindow(Display* x) {
    const std::vector<long> onRoot =
        cardinalListProperty(x, DefaultRootWindow(x), "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    if (onRoot.size() != 1)
        return None;
    const Window check = static_cast<Window>(onRoot[0]);
    const std::vector<long> onItself =
        cardinalListProperty(x, check, "_NET_SUPPORTING_WM_CHECK", XA_WINDOW);
    return onItself.size() == 1 && static_cast<Window>(onItself[0]) == check ? check : None;
}

int ignoreErrors(Display*, XErrorEvent*) {
    return 0;
}

// Reads the manager's name off its check window once it is up; a window
// destroyed meanwhile is only an X error, which is ignored.
std::string managerOnDisplay(Display* x) {
    auto previous = XSetErrorHandler(ignoreErrors);
    const Window check = checkWindow(x);
    std::string name = check ? stringProperty(x, check, "_NET_WM_NAME") : "";
    if (check && name.empty())
        name = "(unnamed)";
    XSync(x, False);
    XSetErrorHandler(previous);
    return name;
}

// Every living process under `pid`, deepest last.
void collectDescendants(pid_t pid, std::vector<pid_t>* found) {
    for (pid_t child : display_probe::livingChildren(pid)) {
        found->push_back(child);
        collectDescendants(child, found);
    }
}

// The process and all it started (panel plugins, services the bus started):
// asked to end, then killed, each by its own id.
void stopWithDescendants(ChildProcess& process) {
    if (process.pid <= 0)
        return;
    std::vector<pid_t> descendants;
    collectDescendants(process.pid, &descendants);
    killProcess(process, SIGTERM);
    if (!waitForExit(process, 3s))
        stopProcess(process);
    for (pid_t pid : descendants)
        kill(pid, SIGKILL);
}

bool gone(pid_t pid) {
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t end = stat.rfind(')');
    return stat.empty() || (end != std::string::npos && stat.compare(end, 3, ") Z") == 0);
}

// What the session's bus started on demand (Xfce's settings daemon) is no child
// of anything the desktop spawned, and writes its settings into the session's
// home as its bus goes: every process that has the session's bus address is
// ended, and gone, before the session's folder.
void endProcessesOfSession(const std::string& busAddress) {
    if (busAddress.empty())
        return;
    const std::string entry = "DBUS_SESSION_BUS_ADDRESS=" + busAddress;
    std::vector<pid_t> found;
    if (DIR* proc = opendir("/proc")) {
        while (const dirent* item = readdir(proc)) {
            const pid_t pid = static_cast<pid_t>(std::atoi(item->d_name));
            if (pid <= 0 || pid == getpid())
                continue;
            const std::string environment =
                readFile("/proc/" + std::string(item->d_name) + "/environ");
            for (size_t at = 0; at < environment.size();) {
                const size_t end = std::min(environment.find('\0', at), environment.size());
                if (environment.compare(at, end - at, entry) == 0) {
                    found.push_back(pid);
                    break;
                }
                at = end + 1;
            }
        }
        closedir(proc);
    }
    for (pid_t pid : found)
        kill(pid, SIGKILL);
    waitUntil([&] { return std::all_of(found.begin(), found.end(), gone); }, 3s);
}

struct Launch {
    X11Desktop* desktop;
    std::vector<std::string> environment;
    std::string logDirectory;

    void spawn(const std::vector<std::string>& argv, const std::string& logName) {
        SpawnOptions options;
        options.environment = environment;
        options.stdoutPath = logDirectory + "/" + logName + ".log";
        options.stderrPath = options.stdoutPath;
        options.dieWithParent = true;
        options.workingDirectory = desktop->directory + "/home";
        desktop->processes.push_back(spawnProcess(argv, options));
    }
};

// What the bus starts on demand gets the session's environment from it.
bool startSessionBus(X11Desktop* desktop, const std::vector<std::string>& environment,
                     std::string* whyNot) {
    const std::string socket = desktop->directory + "/runtime/bus";
    SpawnOptions options;
    options.environment = environment;
    options.stdoutPath = desktop->directory + "/bus.log";
    options.stderrPath = options.stdoutPath;
    options.dieWithParent = true;
    // The session configuration, for the services it starts on demand
    // (kglobalaccel, xfconfd, the accessibility bus).
    desktop->bus = spawnProcess(
        {"dbus-daemon", "--session", "--nofork", "--nopidfile", "--address=unix:path=" + socket},
        options);
    const bool up = waitUntil(
        [&] {
            return !isRunning(desktop->bus) ||
                   (access(socket.c_str(), F_OK) == 0 &&
                    sessionBusNameOwned(*desktop, "org.freedesktop.DBus"));
        },
        10s);
    if (!up || !isRunning(desktop->bus)) {
        *whyNot = "the private session bus did not start: " + readFile(options.stdoutPath);
        return false;
    }
    return true;
}

bool waitForName(const X11Desktop& desktop, const std::string& name, std::string* whyNot) {
    if (waitUntil([&] { return sessionBusNameOwned(desktop, name); }, 20s))
        return true;
    *whyNot = "nobody took " + name + " on the session bus";
    return false;
}

// The same for a name that a companion started for it is to take: what the
// companion said is part of the answer when it did not.
bool waitForNameOf(const X11Desktop& desktop, const Launch& launch, const std::string& name,
                   const std::string& logName, std::string* whyNot) {
    if (waitForName(desktop, name, whyNot))
        return true;
    *whyNot += "; " + logName + " says: " + readFile(launch.logDirectory + "/" + logName + ".log");
    return false;
}

// The command of a session's autostart entry (as a desktop session starts it
// outside systemd), split at spaces; empty when no such entry is installed.
std::vector<std::string> autostartCommand(const std::string& entry) {
    const char* configured = getenv("XDG_CONFIG_DIRS");
    std::string dirs = configured && *configured ? configured : "/etc/xdg";
    for (size_t start = 0; start <= dirs.size();) {
        const size_t end = std::min(dirs.find(':', start), dirs.size());
        std::ifstream file(dirs.substr(start, end - start) + "/autostart/" + entry);
        start = end + 1;
        for (std::string line; std::getline(file, line);) {
            if (line.rfind("Exec=", 0) != 0)
                continue;
            std::vector<std::string> argv;
            std::istringstream words(line.substr(5));
            for (std::string word; words >> word;)
                argv.push_back(word);
            return argv;
        }
    }
    return {};
}

// GNOME leaves its start-up overview only once it has shown it: the shell is
// started when it says so in its log, then asked over the bus to hide it.
bool leaveGnomeOverview(const X11Desktop& desktop, const std::string& shellLog,
                        std::string* whyNot) {
    waitUntil([&] { return readFile(shellLog).find("GNOME Shell started") != std::string::npos; },
              30s);
    const auto overview = [&](const std::string& method, std::vector<std::string> arguments) {
        arguments.insert(arguments.begin(), {"org.gnome.Shell", "OverviewActive"});
        return callSessionBus(desktop, "org.gnome.Shell", "/org/gnome/Shell",
                              "org.freedesktop.DBus.Properties." + method, arguments);
    };
    if (waitUntil(
            [&] {
                overview("Set", {"<false>"});
                return overview("Get", {}) == "(<false>,)";
            },
            10s))
        return true;
    *whyNot = "GNOME's overview stayed open: " + overview("Get", {});
    return false;
}

bool startCompanions(X11Desktop* desktop, Launch& launch, std::string* whyNot) {
    const std::string& dir = desktop->directory;
    switch (desktop->kind) {
    case X11DesktopKind::Gnome: {
        DesktopProcesses processes;
        processes.environment = launch.environment;
        processes.spawn = [&](const std::vector<std::string>& argv, const std::string& logName) {
            launch.spawn(argv, logName);
        };
        processes.waitForName = [&](const std::string& name, const std::string& logName,
                                    std::string* why) {
            return waitForNameOf(*desktop, launch, name, logName, why);
        };
        return startGnomeKeepAwake(processes, dir + "/home/.config", whyNot);
    }
    case X11DesktopKind::Kde: {
        // kwin 5 holds the global shortcuts (Alt+F4 among them) itself; kwin 6
        // on X11 leaves them to kglobalacceld, which a Plasma session starts
        // from its autostart entry. Up before kwin, so that kwin's shortcuts
        // are taken as it registers them.
        const std::vector<std::string> shortcuts = autostartCommand("kglobalacceld.desktop");
        if (shortcuts.empty())
            return true;
        launch.spawn(shortcuts, "kglobalacceld");
        return waitForNameOf(*desktop, launch, "org.kde.kglobalaccel", "kglobalacceld", whyNot);
    }
    default:
        return true;
    }
}

std::vector<std::string> managerCommand(const X11Desktop& desktop) {
    switch (desktop.kind) {
    case X11DesktopKind::Gnome:
        return {"gnome-shell", "--x11", "--replace"};
    case X11DesktopKind::Kde:
        return {"kwin_x11", "--replace"};
    case X11DesktopKind::Xfce:
        return {"xfwm4", "--replace"};
    case X11DesktopKind::I3:
        return {"i3", "-c", desktop.directory + "/i3.conf"};
    }
    return {};
}

// Among the clients the manager lists (it frames docks too).
bool managesWindowOfClass(Display* x, const std::string& windowClass) {
    auto previous = XSetErrorHandler(ignoreErrors);
    bool found = false;
    for (long client :
         cardinalListProperty(x, DefaultRootWindow(x), "_NET_CLIENT_LIST", XA_WINDOW)) {
        XWindowAttributes attributes;
        const Window w = static_cast<Window>(client);
        found =
            found || (XGetWindowAttributes(x, w, &attributes) &&
                      attributes.map_state == IsViewable && classHint(x, w).second == windowClass);
    }
    XSync(x, False);
    XSetErrorHandler(previous);
    return found;
}

// What has to answer before a test types or clicks, beyond the check window.
bool waitUntilUsable(X11Desktop* desktop, Display* x, Launch& launch, std::string* whyNot) {
    switch (desktop->kind) {
    case X11DesktopKind::Gnome:
        return waitForName(*desktop, "org.gnome.Shell", whyNot) &&
               leaveGnomeOverview(*desktop, launch.logDirectory + "/manager.log", whyNot);
    case X11DesktopKind::Kde:
        // Alt+F4 and the other global keys are kglobalaccel's: kwin 5's own,
        // or kglobalacceld's, started beside kwin 6 where it is installed.
        if (waitForName(*desktop, "org.kde.kglobalaccel", whyNot))
            return true;
        if (autostartCommand("kglobalacceld.desktop").empty())
            *whyNot += ", and kglobalacceld's autostart entry is not installed";
        return false;
    case X11DesktopKind::Xfce:
        launch.spawn({"xfce4-panel"}, "xfce4-panel");
        if (waitUntil([&] { return managesWindowOfClass(x, "Xfce4-panel"); }, 20s))
            return true;
        *whyNot =
            "the Xfce panel did not show: " + readFile(launch.logDirectory + "/xfce4-panel.log");
        return false;
    case X11DesktopKind::I3: {
        // i3's IPC socket, named on the root, is there once it takes commands.
        if (waitUntil(
                [&] {
                    const std::string socket =
                        stringProperty(x, DefaultRootWindow(x), "I3_SOCKET_PATH");
                    return !socket.empty() && access(socket.c_str(), F_OK) == 0;
                },
                10s))
            return true;
        *whyNot = "i3 named no IPC socket on the root";
        return false;
    }
    }
    return true;
}

} // namespace

bool startX11Desktop(X11DesktopKind kind, const std::string& display, X11Desktop* desktop,
                     std::string* whyNot) {
    const auto started = std::chrono::steady_clock::now();
    *desktop = X11Desktop();
    desktop->kind = kind;
    desktop->display = display;
    desktop->directory = makeProcessTemporaryDirectory("x11-desktop");
    const std::string& dir = desktop->directory;
    for (const char* sub : {"/home", "/runtime", "/logs"})
        mkdir((dir + sub).c_str(), 0700);
    if (kind == X11DesktopKind::I3)
        std::ofstream(dir + "/i3.conf") << "# i3 config file (v4)\nfont pango:monospace 8\n";
    // GLib's settings from a key file of the session's own, never the
    // machine's. No notification banners: GNOME's shell greets a root session
    // with one, which covers the top of the screen, title bars and all, for
    // as long as no input comes.
    const std::string settings = dir + "/home/.config/glib-2.0/settings";
    runCommand({"mkdir", "-p", settings}, 5s);
    std::ofstream(settings + "/keyfile") << "[org/gnome/desktop/notifications]\n"
                                            "show-banners=false\n";
    // The shell and the session manager also connect to a system bus, which a
    // test machine may lack; they find no logind or other system service on
    // this one and go on without.
    desktop->busAddress = "unix:path=" + dir + "/runtime/bus";
    Launch launch{
        desktop,
        {"DISPLAY=" + display, "HOME=" + dir + "/home", "XDG_CONFIG_HOME=" + dir + "/home/.config",
         "XDG_CACHE_HOME=" + dir + "/home/.cache", "XDG_DATA_HOME=" + dir + "/home/.local/share",
         "XDG_STATE_HOME=" + dir + "/home/.local/state", "XDG_RUNTIME_DIR=" + dir + "/runtime",
         "DBUS_SESSION_BUS_ADDRESS=" + desktop->busAddress,
         "DBUS_SYSTEM_BUS_ADDRESS=" + desktop->busAddress, "GSETTINGS_BACKEND=keyfile",
         "GDK_BACKEND=x11", "QT_QPA_PLATFORM=xcb", "NO_AT_BRIDGE=1"},
        dir + "/logs"};
    if (!startSessionBus(desktop, launch.environment, whyNot)) {
        stopX11Desktop(*desktop);
        return false;
    }
    Display* x = openDisplay(display);
    bool ok = x != nullptr;
    if (!ok)
        *whyNot = "cannot open " + display;
    ok = ok && startCompanions(desktop, launch, whyNot);
    if (ok) {
        launch.spawn(managerCommand(*desktop), "manager");
        ok = waitUntil(
                 [&] {
                     desktop->managerName = managerOnDisplay(x);
                     return !desktop->managerName.empty() || !isRunning(desktop->processes.back());
                 },
                 30s) &&
             !desktop->managerName.empty();
        if (!ok)
            *whyNot = managerCommand(*desktop)[0] + " did not take the display: " +
                      readFile(launch.logDirectory + "/manager.log");
    }
    if (ok && !waitUntilUsable(desktop, x, launch, whyNot)) {
        const std::string log = readFile(launch.logDirectory + "/manager.log");
        *whyNot +=
            "; the manager's log ends: " + log.substr(log.size() > 1500 ? log.size() - 1500 : 0);
        ok = false;
    }
    if (x)
        XCloseDisplay(x);
    if (!ok) {
        stopX11Desktop(*desktop);
        return false;
    }
    desktop->startTime = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - started);
    return true;
}

bool x11DesktopRunning(const X11Desktop& desktop) {
    for (const ChildProcess& process : desktop.processes)
        if (!isRunning(process))
            return false;
    return !desktop.processes.empty();
}

void stopX11Desktop(X11Desktop& desktop) {
    // The panel and the session manager before the window manager, the bus last.
    for (auto process = desktop.processes.rbegin(); process != desktop.processes.rend(); ++process)
        stopWithDescendants(*process);
    desktop.processes.clear();
    stopWithDescendants(desktop.bus);
    endProcessesOfSession(desktop.busAddress);
    removeDirectory(desktop.directory);
    desktop.directory.clear();
}

std::vector<std::string> x11SessionEnvironment(const X11Desktop& desktop) {
    return {"DISPLAY=" + desktop.display, "DBUS_SESSION_BUS_ADDRESS=" + desktop.busAddress,
            "XDG_RUNTIME_DIR=" + desktop.directory + "/runtime"};
}

std::string callSessionBus(const X11Desktop& desktop, const std::string& destination,
                           const std::string& objectPath, const std::string& method,
                           const std::vector<std::string>& arguments) {
    std::vector<std::string> argv = {"gdbus",    "call",      "--session",
                                     "--dest",   destination, "--object-path",
                                     objectPath, "--method",  method};
    argv.insert(argv.end(), arguments.begin(), arguments.end());
    SpawnOptions options;
    options.environment = {"DBUS_SESSION_BUS_ADDRESS=" + desktop.busAddress};
    options.stderrPath = "/dev/null";
    std::string reply;
    if (runCommand(argv, 10s, &reply, options) != 0)
        return "";
    while (!reply.empty() && (reply.back() == '\n' || reply.back() == ' '))
        reply.pop_back();
    return reply;
}

bool sessionBusNameOwned(const X11Desktop& desktop, const std::string& name) {
    return callSessionBus(desktop, "org.freedesktop.DBus", "/org/freedesktop/DBus",
                          "org.freedesktop.DBus.NameHasOwner", {name}) == "(true,)";
}

std::vector<long> frameExtents(Display* x, Window w) {
    std::vector<long> extents = cardinalListProperty(x, w, "_NET_FRAME_EXTENTS", XA_CARDINAL);
    if (extents.size() != 4)
        extents.clear();
    return extents;
}

std::vector<long> requestedFrameExtents(Display* x) {
    const Window root = DefaultRootWindow(x);
    const Window probe = XCreateSimpleWindow(x, root, 0, 0, 200, 100, 0, 0, 0);
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(x, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    XSendEvent(x, root, False, SubstructureRedirectMask | SubstructureNotifyMask, &request);
    XFlush(x);
    std::vector<long> extents;
    waitUntil(
        [&] {
            extents = frameExtents(x, probe);
            return !extents.empty();
        },
        2s);
    XDestroyWindow(x, probe);
    XSync(x, False);
    return extents;
}

ScreenRect outerFrameRect(Display* x, Window client) {
    const std::vector<long> extents = frameExtents(x, client);
    if (extents.empty())
        return frameRectOnScreen(x, client);
    const ScreenRect inner = windowRectOnScreen(x, client);
    return {inner.x - static_cast<int>(extents[0]), inner.y - static_cast<int>(extents[2]),
            inner.width + static_cast<int>(extents[0] + extents[1]),
            inner.height + static_cast<int>(extents[2] + extents[3])};
}

bool holdsFocus(Display* x, Window w) {
    Window focus = None;
    int revert = 0;
    XGetInputFocus(x, &focus, &revert);
    auto previous = XSetErrorHandler(ignoreErrors);
    bool inside = false;
    while (focus != None && focus != PointerRoot && !inside) {
        inside = focus == w;
        Window root, parent, *children = nullptr;
        unsigned int count = 0;
        if (!XQueryTree(x, focus, &root, &parent, &children, &count))
            break;
        if (children)
            XFree(children);
        focus = parent == root ? None : parent;
    }
    XSync(x, False);
    XSetErrorHandler(previous);
    return inside;
}

} // namespace testing_support
