#include "x_server.h"

#include "gnome_session.h"
#include "temporary_directory.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dbus/dbus.h>
#include <dirent.h>
#include <png.h>
#include <poll.h>
#include <pwd.h>
#include <signal.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <stdexcept>
#include <thread>

namespace testing_support {

namespace {

// N of ":N", or -1.
int displayNumber(const std::string& display) {
    if (display.size() < 2 || display[0] != ':' ||
        display.find_first_not_of("0123456789", 1) != std::string::npos)
        return -1;
    return std::atoi(display.c_str() + 1);
}

std::string lockFile(int number) {
    return "/tmp/.X" + std::to_string(number) + "-lock";
}

// The process an X server's lock file names (the server, or the compositor
// that listens for its Xwayland), or 0. Xvfb and Xorg with -displayfd take none.
pid_t lockHolder(int number) {
    const std::string text = readFile(lockFile(number));
    const long pid = std::strtol(text.c_str(), nullptr, 10);
    return pid > 0 ? static_cast<pid_t>(pid) : 0;
}

std::string socketFile(int number) {
    return "/tmp/.X11-unix/X" + std::to_string(number);
}

bool processGone(pid_t pid) {
    if (kill(pid, 0) != 0)
        return errno == ESRCH;
    const std::string stat = readFile("/proc/" + std::to_string(pid) + "/stat");
    const size_t close = stat.rfind(") ");
    return close != std::string::npos && close + 2 < stat.size() && stat[close + 2] == 'Z';
}

// Whether a server may answer at the socket's path: one left by a killed
// server refuses the connection, and a path that is gone has none.
bool socketListening(const std::string& path) {
    struct sockaddr_un address = {};
    address.sun_family = AF_UNIX;
    if (path.size() >= sizeof address.sun_path)
        return true;
    std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
    const int probe = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (probe < 0)
        return true;
    const bool answered =
        connect(probe, reinterpret_cast<const struct sockaddr*>(&address), sizeof address) == 0;
    const bool none = !answered && (errno == ECONNREFUSED || errno == ENOENT);
    close(probe);
    return !none;
}

bool socketListening(int number) {
    return socketListening(socketFile(number));
}

// A server killed, as the tests stop theirs, leaves its socket (and lock
// file): they go once it is gone, also where the test dies first.
void removeDisplayFilesAtItsEnd(const std::string& display, const ChildProcess& server) {
    const int number = displayNumber(display);
    if (number >= 0 && server.pid > 0)
        removeDisplayFilesWhenGone(number, server.pid);
}

void removeDisplayFilesAtItsEnd(const XServer& server) {
    removeDisplayFilesAtItsEnd(server.display, server.process);
}

// After a stop: the files of a server that is gone now.
void removeStaleDisplayFiles(const std::string& display) {
    const int number = displayNumber(display);
    if (number < 0)
        return;
    // A grandchild killed with its tree is reaped by another a moment later.
    auto stale = [number] {
        const pid_t holder = lockHolder(number);
        return (holder <= 0 || processGone(holder)) && !socketListening(number);
    };
    waitUntil(stale, std::chrono::seconds(2));
    const pid_t holder = lockHolder(number);
    if (holder > 0 && processGone(holder))
        unlink(lockFile(number).c_str());
    if (!socketListening(number))
        unlink(socketFile(number).c_str());
}

// Reads the display number a server writes to -displayfd, within a bound.
std::string readDisplayNumber(int fd, ChildProcess& server) {
    std::string number;
    waitUntil(
        [&] {
            // A server that has ended will write nothing more, so the wait stops at once instead
            // of using up its 20 seconds.
            if (!isRunning(server))
                return true;
            struct pollfd p = {fd, POLLIN, 0};
            // The zero timeout keeps poll from blocking, so that the check for a dead server and
            // the time limit of waitUntil stay in force.
            if (poll(&p, 1, 0) > 0) {
                char buffer[32];
                ssize_t n = read(fd, buffer, sizeof buffer);
                if (n <= 0)
                    return true;
                number.append(buffer, static_cast<size_t>(n));
                // The number can arrive in pieces, and only the newline shows that it is complete:
                // a lone "1" could be the start of "12".
                return number.find('\n') != std::string::npos;
            }
            return false;
        },
        std::chrono::seconds(20));
    while (!number.empty() && (number.back() == '\n' || number.back() == ' '))
        number.pop_back();
    return number;
}

XServer startWithDisplayFd(std::vector<std::string> argv, const std::string& stderrPath) {
    int fds[2];
    if (pipe(fds) != 0)
        return {};
    argv.push_back("-displayfd");
    argv.push_back(std::to_string(fds[1]));
    XServer server;
    SpawnOptions options;
    options.stderrPath = stderrPath;
    options.stdoutPath = "/dev/null";
    options.dieWithParent = true;
    server.process = spawnProcess(argv, options);
    close(fds[1]);
    std::string number = readDisplayNumber(fds[0], server.process);
    close(fds[0]);
    if (number.empty() || !isRunning(server.process)) {
        stopProcess(server.process);
        return {};
    }
    server.display = ":" + number;
    removeDisplayFilesAtItsEnd(server);
    return server;
}

} // namespace

XServer startXvfb(int width, int height, int depth,
                  const std::vector<std::string>& extraArguments) {
    // Xvfb takes the screen as WIDTHxHEIGHTxDEPTH: 1024, 768 and 24 give "1024x768x24".
    std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
    // -noreset keeps the server from resetting itself when its last client disconnects, so its
    // state survives between connections of a test.
    std::vector<std::string> argv = {"Xvfb",    "-noreset", "-nolisten", "tcp",
                                     "-screen", "0",        screen};
    argv.insert(argv.end(), extraArguments.begin(), extraArguments.end());
    return startWithDisplayFd(argv, "/dev/null");
}

XServer startDummyXorg(std::string* whyNot) {
    if (geteuid() != 0) {
        *whyNot = "an Xorg server with the dummy driver needs root";
        return {};
    }
    if (access("/usr/lib/xorg/modules/drivers/dummy_drv.so", R_OK) != 0) {
        *whyNot = "the dummy video driver (xserver-xorg-video-dummy) is not installed";
        return {};
    }
    std::string directory;
    try {
        directory = makeProcessTemporaryDirectory("xorg");
    } catch (const std::runtime_error& error) {
        *whyNot = error.what();
        return {};
    }
    std::string config = directory + "/xorg.conf";
    std::ofstream(config) << R"(Section "ServerFlags"
    Option "DontVTSwitch" "true"
    Option "AutoAddDevices" "false"
    Option "AutoEnableDevices" "false"
EndSection
Section "Monitor"
    Identifier "Monitor0"
    HorizSync 28.0-80.0
    VertRefresh 48.0-75.0
    Modeline "1024x768" 65.00 1024 1048 1184 1344 768 771 777 806 -hsync -vsync
    Modeline "800x600" 40.00 800 840 968 1056 600 601 605 628 +hsync +vsync
EndSection
Section "Device"
    Identifier "Card0"
    Driver "dummy"
    VideoRam 16384
EndSection
Section "Screen"
    Identifier "Screen0"
    Device "Card0"
    Monitor "Monitor0"
    DefaultDepth 24
    SubSection "Display"
        Depth 24
        Modes "1024x768" "800x600"
    EndSubSection
EndSection
)";
    std::string log = directory + "/xorg.log";
    XServer server =
        startWithDisplayFd({"Xorg", "-noreset", "-nolisten", "tcp", "-seat", "seat-intro-test",
                            "-config", config, "-logfile", log, "-configdir", directory},
                           directory + "/stderr.txt");
    if (server.display.empty())
        *whyNot = "Xorg with the dummy driver did not start (see " + log + ")";
    server.configDirectory = directory;
    return server;
}

namespace {

// An Xlib error handler gets no argument of the caller's, so the count is kept in a variable that
// arrangeDummyMonitors resets before each run.
int xErrors = 0;
int countError(Display*, XErrorEvent*) {
    ++xErrors;
    return 0;
}

// Returns None when no output has the name. With a non-null crtc it also hands over the first CRTC
// the output can use; *crtc is left as it was when nothing matches, so callers set it to None
// beforehand.
RROutput outputNamed(Display* x, XRRScreenResources* resources, const std::string& name,
                     RRCrtc* crtc) {
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(x, resources, resources->outputs[i]);
        const bool match = info && name == info->name;
        if (match && crtc)
            *crtc = info->ncrtc > 0 ? info->crtcs[0] : None;
        if (info)
            XRRFreeOutputInfo(info);
        if (match)
            return resources->outputs[i];
    }
    return None;
}

// Takes the list of modes from DUMMY0, turns every CRTC off, resizes the screen to hold all
// monitors, then lights each one at 1024x768. A failure after the CRTCs are off does not restore
// the earlier layout.
bool arrange(Display* x, const std::vector<DummyMonitor>& monitors, std::string* whyNot) {
    const Window root = DefaultRootWindow(x);
    XRRScreenResources* resources = XRRGetScreenResources(x, root);
    if (!resources) {
        *whyNot = "no RandR resources";
        return false;
    }
    RRCrtc firstCrtc = None;
    const RROutput first = outputNamed(x, resources, "DUMMY0", &firstCrtc);
    XRROutputInfo* firstInfo = first ? XRRGetOutputInfo(x, resources, first) : nullptr;
    RRMode mode1024 = None;
    std::vector<RRMode> modes;
    for (int i = 0; firstInfo && i < firstInfo->nmode; ++i) {
        modes.push_back(firstInfo->modes[i]);
        // An output lists its modes only as ids; their sizes are in the resources' own list. The
        // first 1024x768 mode in the output's order is kept.
        for (int m = 0; m < resources->nmode; ++m)
            if (resources->modes[m].id == firstInfo->modes[i] && mode1024 == None &&
                resources->modes[m].width == 1024 && resources->modes[m].height == 768)
                mode1024 = resources->modes[m].id;
    }
    if (firstInfo)
        XRRFreeOutputInfo(firstInfo);
    if (mode1024 == None) {
        XRRFreeScreenResources(resources);
        *whyNot = "DUMMY0 offers no 1024x768 mode";
        return false;
    }
    // Dark first, so that no CRTC lies outside the screen while it changes size.
    for (int i = 0; i < resources->ncrtc; ++i)
        XRRSetCrtcConfig(x, resources, resources->crtcs[i], CurrentTime, 0, 0, None, RR_Rotate_0,
                         nullptr, 0);
    // The screen reaches from (0, 0) to the farthest right and bottom edges: monitors at (0, 0)
    // and (1024, 0) need 2048 x 768.
    int width = 0, height = 0;
    for (const DummyMonitor& m : monitors) {
        width = std::max(width, m.x + 1024);
        height = std::max(height, m.y + 768);
    }
    const int screen = DefaultScreen(x);
    // The size in millimetres grows with the size in pixels, so the resolution in dots per inch
    // stays about the same: twice the width in pixels is also twice the width in millimetres.
    XRRSetScreenSize(x, root, width, height,
                     DisplayWidthMM(x, screen) * width / DisplayWidth(x, screen),
                     DisplayHeightMM(x, screen) * height / DisplayHeight(x, screen));
    RROutput primary = None;
    for (const DummyMonitor& m : monitors) {
        RRCrtc crtc = None;
        RROutput output = outputNamed(x, resources, "DUMMY" + std::to_string(m.output), &crtc);
        if (output == None || crtc == None) {
            *whyNot = "no output DUMMY" + std::to_string(m.output);
            XRRFreeScreenResources(resources);
            return false;
        }
        // DUMMY0 is where the modes came from. Another output has to be given them before it can
        // be lit with mode1024.
        if (m.output != 0)
            for (RRMode mode : modes)
                XRRAddOutputMode(x, output, mode);
        // The full query probes the outputs, which counts one with modes as connected.
        XRRScreenResources* now = XRRGetScreenResources(x, root);
        // The request carries the configuration timestamp held in the resources, so it uses the
        // list just fetched and not the one from before the changes.
        XRRSetCrtcConfig(x, now, crtc, CurrentTime, m.x, m.y, mode1024, RR_Rotate_0, &output, 1);
        XRRFreeScreenResources(now);
        if (m.primary)
            primary = output;
    }
    // With no monitor marked as primary this passes None, which leaves the screen without a
    // primary output; with several marked, the last one wins.
    XRRSetOutputPrimary(x, root, primary);
    XRRFreeScreenResources(resources);
    // Probed once more, so that the outputs now lit count as connected for
    // clients that ask without probing.
    resources = XRRGetScreenResources(x, root);
    if (resources)
        XRRFreeScreenResources(resources);
    return true;
}

} // namespace

bool arrangeDummyMonitors(const std::string& display, const std::vector<DummyMonitor>& monitors,
                          std::string* whyNot) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        *whyNot = "cannot open " + display;
        return false;
    }
    xErrors = 0;
    XErrorHandler previous = XSetErrorHandler(countError);
    bool ok = arrange(x, monitors, whyNot);
    // X errors arrive some time after the request that caused them. The sync brings them in while
    // countError is still installed, so that the check below sees the full count.
    XSync(x, False);
    XSetErrorHandler(previous);
    if (ok && xErrors > 0) {
        *whyNot = std::to_string(xErrors) + " X errors while arranging the monitors";
        ok = false;
    }
    XCloseDisplay(x);
    return ok;
}

XServer startWestonXwayland(std::string* whyNot) {
    XServer server;
    std::string directory;
    try {
        directory = makeProcessTemporaryDirectory("weston");
    } catch (const std::runtime_error& error) {
        *whyNot = error.what();
        return server;
    }
    // mkdtemp makes it 0700, as a Wayland runtime directory must be.
    server.configDirectory = directory;
    server.runtimeDirectory = directory;
    server.waylandSocket = "wayland-intro";
    const std::string config = server.configDirectory + "/weston.ini";
    std::ofstream(config) << "[core]\nidle-time=0\n[shell]\npanel-position=none\n";
    const std::string log = server.configDirectory + "/weston.log";
    SpawnOptions options;
    options.environment = {"XDG_RUNTIME_DIR=" + server.runtimeDirectory};
    options.stdoutPath = log;
    options.stderrPath = log;
    options.dieWithParent = true;
    server.process = spawnProcess({"weston", "--backend=headless-backend.so", "--xwayland",
                                   "--use-gl", "--debug", "--width=1024", "--height=768",
                                   "--config=" + config, "--socket=" + server.waylandSocket},
                                  options);
    const std::string marker = "xserver listening on display :";
    waitUntil(
        [&] {
            const std::string text = readFile(log);
            const size_t at = text.find(marker);
            if (at != std::string::npos) {
                size_t end = at + marker.size();
                while (end < text.size() && text[end] >= '0' && text[end] <= '9')
                    ++end;
                server.display = ":" + text.substr(at + marker.size(), end - at - marker.size());
            }
            return !server.display.empty() || !isRunning(server.process);
        },
        std::chrono::seconds(20));
    if (server.display == ":" || !isRunning(server.process)) {
        *whyNot = "weston with Xwayland did not start (see " + log + ")";
        server.display.clear();
    }
    removeDisplayFilesAtItsEnd(server);
    return server;
}

XServer startSwayXwayland(std::string* whyNot) {
    XServer server;
    std::string directory;
    try {
        directory = makeProcessTemporaryDirectory("sway");
    } catch (const std::runtime_error& error) {
        *whyNot = error.what();
        return server;
    }
    server.configDirectory = directory;
    server.runtimeDirectory = directory;
    server.grimScreenshots = true;
    const bool root = geteuid() == 0;
    if (root) {
        server.compositorUser = "nobody";
        if (chown(directory.c_str(), 65534, 65534) != 0) {
            *whyNot = "cannot hand the runtime directory to nobody";
            return server;
        }
    }
    // sway gives DISPLAY and WAYLAND_DISPLAY to what it starts; the first thing
    // it starts lets root in and says where it is.
    const std::string ready = server.configDirectory + "/ready";
    const std::string config = server.configDirectory + "/sway.conf";
    std::ofstream(config) << "xwayland enable\noutput HEADLESS-1 resolution 1024x768\n"
                          << "exec sh -c '" << (root ? "xhost +si:localuser:root; " : "")
                          << "echo $DISPLAY $WAYLAND_DISPLAY > " << ready << "'\n";
    const std::string log = server.configDirectory + "/sway.log";
    std::vector<std::string> argv;
    // setpriv and env exec in place: the process the test stops is sway itself,
    // and it still dies with the test (a change of user clears the death signal,
    // so setpriv sets it again).
    if (root)
        argv = {"setpriv",        "--reuid=65534", "--regid=65534",
                "--clear-groups", "--pdeathsig",   "SIGKILL"};
    const std::vector<std::string> sway = {"env",
                                           "HOME=" + server.runtimeDirectory,
                                           "XDG_RUNTIME_DIR=" + server.runtimeDirectory,
                                           "WLR_BACKENDS=headless",
                                           "WLR_HEADLESS_OUTPUTS=1",
                                           "WLR_LIBINPUT_NO_DEVICES=1",
                                           "WLR_RENDERER=pixman",
                                           "sway",
                                           "-c",
                                           config};
    argv.insert(argv.end(), sway.begin(), sway.end());
    SpawnOptions options;
    options.stdoutPath = log;
    options.stderrPath = log;
    options.dieWithParent = true;
    server.process = spawnProcess(argv, options);
    std::string said;
    waitUntil(
        [&] {
            said = readFile(ready);
            return said.find('\n') != std::string::npos || !isRunning(server.process);
        },
        std::chrono::seconds(20));
    const size_t space = said.find(' ');
    if (space == std::string::npos || said.compare(0, 1, ":") != 0) {
        *whyNot = "sway with Xwayland did not start (see " + log + ")";
        return server;
    }
    server.display = said.substr(0, space);
    server.waylandSocket = said.substr(space + 1, said.find('\n') - space - 1);
    removeDisplayFilesAtItsEnd(server);
    return server;
}

namespace {

// Desktop buses: a session bus with nothing to start on demand, so that every
// process of the desktop is one the test started and stops.
const char privateBusConfig[] =
    R"(<!DOCTYPE busconfig PUBLIC "-//freedesktop//DTD D-Bus Bus Configuration 1.0//EN"
 "http://www.freedesktop.org/standards/dbus/1.0/busconfig.dtd">
<busconfig>
  <type>session</type>
  <listen>unix:tmpdir=/tmp</listen>
  <auth>EXTERNAL</auth>
  <policy context="default">
    <allow send_destination="*" eavesdrop="true"/>
    <allow eavesdrop="true"/>
    <allow own="*"/>
  </policy>
</busconfig>
)";

DBusConnection* connectToBus(const std::string& address, std::string* whyNot) {
    DBusError error;
    dbus_error_init(&error);
    DBusConnection* bus = dbus_connection_open_private(address.c_str(), &error);
    if (bus && !dbus_bus_register(bus, &error)) {
        dbus_connection_close(bus);
        dbus_connection_unref(bus);
        bus = nullptr;
    }
    if (!bus) {
        *whyNot = address + ": " + (error.message ? error.message : "cannot connect");
        dbus_error_free(&error);
        return nullptr;
    }
    dbus_connection_set_exit_on_disconnect(bus, false);
    return bus;
}

void closeBus(DBusConnection* bus) {
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
}

bool nameHasOwner(const std::string& address, const char* name) {
    std::string ignored;
    DBusConnection* bus = connectToBus(address, &ignored);
    if (!bus)
        return false;
    const bool owned = dbus_bus_name_has_owner(bus, name, nullptr);
    closeBus(bus);
    return owned;
}

// dbus-daemon on a socket in `directory`, ready once it answers there.
bool startBus(const std::string& directory, const std::string& socketName, ChildProcess* bus,
              std::string* address, std::string* whyNot) {
    const std::string config = directory + "/bus.conf";
    std::ofstream(config) << privateBusConfig;
    *address = "unix:path=" + directory + "/" + socketName;
    SpawnOptions options;
    options.stdoutPath = "/dev/null";
    options.stderrPath = directory + "/" + socketName + ".log";
    options.dieWithParent = true;
    *bus = spawnProcess({"dbus-daemon", "--config-file=" + config, "--address=" + *address,
                         "--nofork", "--nopidfile"},
                        options);
    if (!waitUntil([&] { return nameHasOwner(*address, "org.freedesktop.DBus"); },
                   std::chrono::seconds(10))) {
        *whyNot = "dbus-daemon did not start on " + *address;
        return false;
    }
    return true;
}

bool makePrivateDirectory(const std::string& path) {
    return mkdir(path.c_str(), 0700) == 0;
}

// kwin's Xwayland refuses a socket directory that is neither root's nor its
// own, which an unprivileged X server started first leaves behind.
void ensureX11SocketDirectory() {
    const char path[] = "/tmp/.X11-unix";
    struct stat status;
    if (stat(path, &status) != 0) {
        if (mkdir(path, 01777) == 0)
            chmod(path, 01777);
        return;
    }
    if (geteuid() == 0 && (status.st_uid != 0 || (status.st_mode & 07777) != 01777)) {
        if (chown(path, 0, 0) != 0 || chmod(path, 01777) != 0) {
        }
    }
}

std::string userName() {
    const struct passwd* entry = getpwuid(geteuid());
    return entry ? entry->pw_name : "root";
}

// Every process below `pid`, deepest last, from /proc.
std::vector<pid_t> descendants(pid_t pid) {
    std::vector<std::pair<pid_t, pid_t>> parentOf; // (child, parent)
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            const pid_t child = static_cast<pid_t>(std::atoi(entry->d_name));
            if (child <= 0)
                continue;
            const std::string stat = readFile("/proc/" + std::string(entry->d_name) + "/stat");
            const size_t close = stat.rfind(')');
            if (close == std::string::npos)
                continue;
            char state = 0;
            int parent = 0;
            if (std::sscanf(stat.c_str() + close + 1, " %c %d", &state, &parent) == 2)
                parentOf.emplace_back(child, static_cast<pid_t>(parent));
        }
        closedir(proc);
    }
    std::vector<pid_t> found = {pid};
    for (size_t i = 0; i < found.size(); ++i)
        for (const auto& [child, parent] : parentOf)
            if (parent == found[i])
                found.push_back(child);
    found.erase(found.begin());
    return found;
}

// The process and all it started (Xwayland, a session's components).
void stopProcessTree(ChildProcess& process) {
    if (process.pid <= 0)
        return;
    std::vector<pid_t> stopped = descendants(process.pid);
    killProcess(process, SIGSTOP);
    for (pid_t pid : stopped)
        kill(pid, SIGKILL);
    stopped.push_back(process.pid);
    stopProcess(process);
    // A session manager killed leaves its ICE socket, named by its process.
    for (pid_t pid : stopped) {
        const std::string ice = "/tmp/.ICE-unix/" + std::to_string(pid);
        if (access(ice.c_str(), F_OK) == 0 && !socketListening(ice))
            unlink(ice.c_str());
    }
}

// Waits for `marker` in the log, then returns what follows it up to a blank.
std::string waitForLogWord(const std::string& log, const std::string& marker,
                           const ChildProcess& process, std::chrono::milliseconds timeout) {
    std::string word;
    waitUntil(
        [&] {
            const std::string text = readFile(log);
            const size_t at = text.find(marker);
            if (at != std::string::npos) {
                const size_t end = text.find_first_of(" ,\n", at + marker.size());
                if (end != std::string::npos)
                    word = text.substr(at + marker.size(), end - at - marker.size());
            }
            return !word.empty() || !isRunning(process);
        },
        timeout);
    return word;
}

bool xDisplayOpens(const std::string& display) {
    Display* x = XOpenDisplay(display.c_str());
    if (x)
        XCloseDisplay(x);
    return x != nullptr;
}

// A desktop's own temporary directory, named after it, with its private runtime
// directory in it, and X's socket directory as X servers need it.
bool makeDesktopDirectories(XServer* server, const std::string& name, std::string* whyNot) {
    // Gone with the test, even where the desktop never started.
    std::string directory;
    try {
        directory = makeProcessTemporaryDirectory(name);
    } catch (const std::runtime_error& error) {
        *whyNot = error.what();
        return false;
    }
    ensureX11SocketDirectory();
    server->configDirectory = directory;
    server->runtimeDirectory = server->configDirectory + "/runtime";
    if (!makePrivateDirectory(server->runtimeDirectory)) {
        *whyNot = "no runtime directory";
        return false;
    }
    return true;
}

} // namespace

XServer startGnomeShellXwayland(std::string* whyNot) {
    XServer server;
    if (!makeDesktopDirectories(&server, "gnome", whyNot))
        return server;
    server.waylandSocket = "wayland-intro";
    server.desktop = "gnome-shell";
    server.inputBackend = "mutter";
    const std::string& home = server.configDirectory;
    ChildProcess sessionBus, systemBus;
    std::string systemBusAddress;
    const bool buses =
        startBus(home, "system_bus", &systemBus, &systemBusAddress, whyNot) &&
        startBus(server.runtimeDirectory, "bus", &sessionBus, &server.sessionBus, whyNot);
    server.companions.push_back(systemBus);
    server.companions.push_back(sessionBus);
    if (!buses)
        return server;
    // GLib's settings from a key file of the session's own: no notification
    // banners, as the shell greets a root session with one over the top of
    // the output, where title bars are clicked.
    for (const char* sub : {"/config", "/config/glib-2.0", "/config/glib-2.0/settings"})
        mkdir((home + sub).c_str(), 0700);
    std::ofstream(home + "/config/glib-2.0/settings/keyfile")
        << "[org/gnome/desktop/notifications]\nshow-banners=false\n";
    const std::vector<std::string> environment = {"HOME=" + home,
                                                  "XDG_RUNTIME_DIR=" + server.runtimeDirectory,
                                                  "XDG_CONFIG_HOME=" + home + "/config",
                                                  "XDG_DATA_HOME=" + home + "/data",
                                                  "DBUS_SESSION_BUS_ADDRESS=" + server.sessionBus,
                                                  "DBUS_SYSTEM_BUS_ADDRESS=" + systemBusAddress,
                                                  "GSETTINGS_BACKEND=keyfile",
                                                  "DISPLAY=",
                                                  "WAYLAND_DISPLAY=",
                                                  "XDG_SESSION_TYPE=wayland",
                                                  "NO_AT_BRIDGE=1"};
    auto spawnWithLog = [&](const std::vector<std::string>& argv, const std::string& name) {
        SpawnOptions options;
        options.environment = environment;
        options.stdoutPath = home + "/" + name + ".log";
        options.stderrPath = options.stdoutPath;
        options.dieWithParent = true;
        server.companions.push_back(spawnProcess(argv, options));
        return server.companions.back();
    };

    // The shell asks logind about its session at start and stops without an answer.
    const char* python = access("/usr/bin/python3", X_OK) == 0 ? "/usr/bin/python3" : "python3";
    ChildProcess logind =
        spawnWithLog({python, "-m", "dbusmock", "--system", "--template", "logind"}, "logind");
    if (!waitUntil(
            [&] {
                return nameHasOwner(systemBusAddress, "org.freedesktop.login1") ||
                       !isRunning(logind);
            },
            std::chrono::seconds(15)) ||
        !isRunning(logind)) {
        *whyNot = "no mock logind (python3-dbusmock; see " + home + "/logind.log)";
        return server;
    }

    mkdir((home + "/config").c_str(), 0700);
    mkdir((home + "/data").c_str(), 0700);
    DesktopProcesses processes;
    processes.environment = environment;
    processes.spawn = [&](const std::vector<std::string>& argv, const std::string& logName) {
        spawnWithLog(argv, logName);
    };
    processes.waitForName = [&](const std::string& name, const std::string& logName,
                                std::string* why) {
        if (waitUntil([&] { return nameHasOwner(server.sessionBus, name.c_str()); },
                      std::chrono::seconds(15)))
            return true;
        *why = name + " has no owner; " + logName +
               " says: " + readFile(home + "/" + logName + ".log");
        return false;
    };
    if (!startGnomeKeepAwake(processes, home + "/config", whyNot))
        return server;

    const std::string log = home + "/gnome-shell.log";
    SpawnOptions options;
    options.environment = environment;
    options.stdoutPath = log;
    options.stderrPath = log;
    options.dieWithParent = true;
    server.process = spawnProcess({"gnome-shell", "--headless", "--wayland", "--virtual-monitor",
                                   "1280x720", "--wayland-display", server.waylandSocket},
                                  options);
    const std::string display =
        waitForLogWord(log, "Using public X11 display ", server.process, std::chrono::seconds(30));
    // The shell's second Xwayland display, for its own services, has files too.
    server.servicesDisplay =
        waitForLogWord(log, ", (using ", server.process, std::chrono::seconds(5));
    removeDisplayFilesAtItsEnd(server.servicesDisplay, server.process);
    const bool started = waitUntil(
        [&] {
            return readFile(log).find("GNOME Shell started at") != std::string::npos ||
                   !isRunning(server.process);
        },
        std::chrono::seconds(30));
    if (display.empty() || !started || !isRunning(server.process)) {
        *whyNot = "gnome-shell did not start (see " + log + ")";
        return server;
    }
    // Xwayland takes clients with mutter's cookie only: let this user in.
    std::string cookie;
    if (DIR* listing = opendir(server.runtimeDirectory.c_str())) {
        while (dirent* entry = readdir(listing))
            if (std::string(entry->d_name).rfind(".mutter-Xwaylandauth.", 0) == 0)
                cookie = server.runtimeDirectory + "/" + entry->d_name;
        closedir(listing);
    }
    SpawnOptions xhostOptions;
    xhostOptions.environment = {"DISPLAY=" + display, "XAUTHORITY=" + cookie};
    std::string said;
    bool admitted = false;
    waitUntil(
        [&] {
            admitted = runCommand({"xhost", "+si:localuser:" + userName()},
                                  std::chrono::seconds(10), &said, xhostOptions) == 0;
            return admitted || !isRunning(server.process);
        },
        std::chrono::seconds(20));
    if (!admitted || !xDisplayOpens(display)) {
        *whyNot = "gnome-shell's Xwayland " + display + " did not let us in: " + said;
        return server;
    }
    server.display = display;
    removeDisplayFilesAtItsEnd(server);
    return server;
}

namespace {

// kwin_wayland itself, or a copy still called kwin_wayland (kwin takes its Qt
// platform plugin only under that name) where exec of the packaged binary is
// refused for its file capability.
std::string runnableKwin(const std::string& directory, const std::string& runtime,
                         std::string* whyNot) {
    std::string said;
    SpawnOptions quiet;
    quiet.environment = {"XDG_RUNTIME_DIR=" + runtime};
    try {
        if (runCommand({"kwin_wayland", "--version"}, std::chrono::seconds(20), &said, quiet) == 0)
            return "kwin_wayland";
    } catch (const std::exception&) {
        // Refused at exec: the copy below has no capability.
    }
    std::string found;
    const char* path = std::getenv("PATH");
    std::stringstream entries(path ? path : "/usr/bin");
    std::string entry;
    while (found.empty() && std::getline(entries, entry, ':'))
        if (access((entry + "/kwin_wayland").c_str(), X_OK) == 0)
            found = entry + "/kwin_wayland";
    if (found.empty()) {
        *whyNot = "no kwin_wayland (kwin-wayland)";
        return "";
    }
    const std::string copy = directory + "/bin/kwin_wayland";
    mkdir((directory + "/bin").c_str(), 0700);
    {
        std::ifstream in(found, std::ios::binary);
        std::ofstream out(copy, std::ios::binary);
        out << in.rdbuf();
    }
    chmod(copy.c_str(), 0755);
    if (runCommand({copy, "--version"}, std::chrono::seconds(20), &said, quiet) != 0) {
        *whyNot = "neither kwin_wayland nor a copy of it runs: " + said;
        return "";
    }
    return copy;
}

XServer startKwin(bool onXvfb, std::string* whyNot) {
    XServer server;
    if (!makeDesktopDirectories(&server, "kwin", whyNot))
        return server;
    server.waylandSocket = "wayland-intro";
    server.desktop = "kwin";
    server.inputBackend = "kwin";
    const std::string& home = server.configDirectory;
    const std::string kwin = runnableKwin(home, server.runtimeDirectory, whyNot);
    if (kwin.empty())
        return server;
    ChildProcess sessionBus;
    const bool bus =
        startBus(server.runtimeDirectory, "bus", &sessionBus, &server.sessionBus, whyNot);
    server.companions.push_back(sessionBus);
    if (!bus)
        return server;
    std::vector<std::string> argv = {kwin,       "--xwayland",         "--width",
                                     "1280",     "--height",           "720",
                                     "--socket", server.waylandSocket, "--no-lockscreen"};
    if (onXvfb) {
        XServer output = startXvfb(1280, 720);
        if (output.display.empty()) {
            *whyNot = "no Xvfb for kwin to draw into";
            return server;
        }
        server.companions.push_back(output.process);
        server.outputXvfbDisplay = output.display;
        argv.insert(argv.end(), {"--x11-display", output.display});
    } else {
        argv.push_back("--virtual");
    }
    // kwin starts the program it is given once Xwayland is up, with DISPLAY
    // set, and ends when it ends: this one says where things are and waits.
    // kwin lets it go from its own children, so it says who it is too.
    const std::string ready = home + "/ready";
    const std::string script = home + "/ready.sh";
    std::ofstream(script) << "#!/bin/sh\necho \"$$ $DISPLAY $WAYLAND_DISPLAY\" > " << ready
                          << ".new && mv " << ready << ".new " << ready << "\nexec sleep 1000000\n";
    chmod(script.c_str(), 0755);
    argv.push_back(script);
    const std::string log = home + "/kwin.log";
    SpawnOptions options;
    options.environment = {
        "HOME=" + home, "XDG_RUNTIME_DIR=" + server.runtimeDirectory,
        "XDG_CONFIG_HOME=" + home + "/config", "DBUS_SESSION_BUS_ADDRESS=" + server.sessionBus,
        "KWIN_WAYLAND_NO_PERMISSION_CHECKS=1", "KWIN_SCREENSHOT_NO_PERMISSION_CHECKS=1",
        // kwin 6 stops at start with both of these set.
        "KDE_FULL_SESSION=", "KDE_SESSION_VERSION=", "DISPLAY=" + server.outputXvfbDisplay,
        "WAYLAND_DISPLAY="};
    options.stdoutPath = log;
    options.stderrPath = log;
    options.dieWithParent = true;
    server.process = spawnProcess(argv, options);
    std::string said;
    waitUntil(
        [&] {
            said = readFile(ready);
            return said.find('\n') != std::string::npos || !isRunning(server.process);
        },
        std::chrono::seconds(30));
    std::stringstream words(said);
    ChildProcess waiter;
    std::string display;
    words >> waiter.pid >> display;
    if (waiter.pid > 0)
        server.companions.push_back(waiter);
    if (display.compare(0, 1, ":") != 0 || !isRunning(server.process)) {
        *whyNot = "kwin_wayland with Xwayland did not start (see " + log + ")";
        return server;
    }
    if (!xDisplayOpens(display)) {
        *whyNot = "kwin's Xwayland " + display + " does not let us in";
        return server;
    }
    server.display = display;
    removeDisplayFilesAtItsEnd(server);
    return server;
}

} // namespace

XServer startKwinXwayland(std::string* whyNot) {
    XServer server = startKwin(false, whyNot);
    if (server.display.empty())
        return server;
    // The screenshot effect comes with OpenGL compositing; kwin 6 without a GPU
    // composites with QPainter and has none.
    if (waitUntil([&] { return nameHasOwner(server.sessionBus, "org.kde.KWin.ScreenShot2"); },
                  std::chrono::seconds(5)))
        return server;
    stopXServer(server);
    return startKwin(true, whyNot);
}

XServer startKwinXwaylandOnXvfb(std::string* whyNot) {
    return startKwin(true, whyNot);
}

namespace {

bool writePng(const std::string& path, uint32_t width, uint32_t height,
              const std::vector<uint8_t>& rgba, std::string* whyNot) {
    png_image image = {};
    image.version = PNG_IMAGE_VERSION;
    image.width = width;
    image.height = height;
    image.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&image, path.c_str(), 0, rgba.data(), 0, nullptr)) {
        *whyNot = std::string("cannot write ") + path + ": " + image.message;
        return false;
    }
    return true;
}

// The shell lets only its own tools take screenshots, known by their bus
// names: this connection takes gnome-screenshot's. The shell learns of the new
// owner a moment later, so a refusal is tried again within a bound.
bool gnomeShellScreenshot(const XServer& compositor, const std::string& pngPath, bool withPointer,
                          std::string* whyNot) {
    DBusConnection* bus = connectToBus(compositor.sessionBus, whyNot);
    if (!bus)
        return false;
    DBusError error;
    dbus_error_init(&error);
    dbus_bus_request_name(bus, "org.gnome.Screenshot", DBUS_NAME_FLAG_DO_NOT_QUEUE, &error);
    dbus_error_free(&error);
    bool ok = false;
    waitUntil(
        [&] {
            DBusMessage* call = dbus_message_new_method_call(
                "org.gnome.Shell.Screenshot", "/org/gnome/Shell/Screenshot",
                "org.gnome.Shell.Screenshot", "Screenshot");
            dbus_bool_t includeCursor = withPointer, flash = false;
            const char* file = pngPath.c_str();
            dbus_message_append_args(call, DBUS_TYPE_BOOLEAN, &includeCursor, DBUS_TYPE_BOOLEAN,
                                     &flash, DBUS_TYPE_STRING, &file, DBUS_TYPE_INVALID);
            DBusError callError;
            dbus_error_init(&callError);
            DBusMessage* reply =
                dbus_connection_send_with_reply_and_block(bus, call, 20000, &callError);
            dbus_message_unref(call);
            if (!reply) {
                *whyNot = std::string("org.gnome.Shell.Screenshot: ") + callError.message;
                const bool refused = dbus_error_has_name(&callError, DBUS_ERROR_ACCESS_DENIED);
                dbus_error_free(&callError);
                return !refused;
            }
            dbus_bool_t success = false;
            dbus_message_get_args(reply, nullptr, DBUS_TYPE_BOOLEAN, &success, DBUS_TYPE_INVALID);
            dbus_message_unref(reply);
            ok = success;
            if (!ok)
                *whyNot = "org.gnome.Shell.Screenshot said it failed";
            return true;
        },
        std::chrono::seconds(5));
    closeBus(bus);
    return ok;
}

bool dictionaryUint(DBusMessageIter* dictionary, const char* key, uint32_t* value) {
    DBusMessageIter entries;
    dbus_message_iter_recurse(dictionary, &entries);
    while (dbus_message_iter_get_arg_type(&entries) == DBUS_TYPE_DICT_ENTRY) {
        DBusMessageIter entry, variant;
        dbus_message_iter_recurse(&entries, &entry);
        const char* name = nullptr;
        dbus_message_iter_get_basic(&entry, &name);
        dbus_message_iter_next(&entry);
        dbus_message_iter_recurse(&entry, &variant);
        if (std::strcmp(name, key) == 0 &&
            dbus_message_iter_get_arg_type(&variant) == DBUS_TYPE_UINT32) {
            dbus_uint32_t number = 0;
            dbus_message_iter_get_basic(&variant, &number);
            *value = number;
            return true;
        }
        dbus_message_iter_next(&entries);
    }
    return false;
}

// kwin's ScreenShot2 writes the raw image into a pipe and describes it in
// its answer; the pipe is read while the call waits.
bool kwinScreenshot(const XServer& compositor, const std::string& pngPath, bool withPointer,
                    std::string* whyNot) {
    DBusConnection* bus = connectToBus(compositor.sessionBus, whyNot);
    if (!bus)
        return false;
    int fds[2];
    if (pipe(fds) != 0) {
        closeBus(bus);
        *whyNot = "no pipe";
        return false;
    }
    std::vector<uint8_t> raw;
    std::thread reader([&raw, fd = fds[0]] {
        uint8_t buffer[65536];
        ssize_t n;
        while ((n = read(fd, buffer, sizeof buffer)) > 0)
            raw.insert(raw.end(), buffer, buffer + n);
        close(fd);
    });
    DBusMessage* call =
        dbus_message_new_method_call("org.kde.KWin.ScreenShot2", "/org/kde/KWin/ScreenShot2",
                                     "org.kde.KWin.ScreenShot2", "CaptureActiveScreen");
    DBusMessageIter arguments, options;
    dbus_message_iter_init_append(call, &arguments);
    dbus_message_iter_open_container(&arguments, DBUS_TYPE_ARRAY, "{sv}", &options);
    for (const char* option : {"include-cursor", "include-decoration"}) {
        DBusMessageIter entry, variant;
        // Decorations as they are; the pointer only where asked.
        dbus_bool_t value = option == std::string("include-decoration") || withPointer;
        dbus_message_iter_open_container(&options, DBUS_TYPE_DICT_ENTRY, nullptr, &entry);
        dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &option);
        dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, "b", &variant);
        dbus_message_iter_append_basic(&variant, DBUS_TYPE_BOOLEAN, &value);
        dbus_message_iter_close_container(&entry, &variant);
        dbus_message_iter_close_container(&options, &entry);
    }
    dbus_message_iter_close_container(&arguments, &options);
    dbus_message_append_args(call, DBUS_TYPE_UNIX_FD, &fds[1], DBUS_TYPE_INVALID);
    close(fds[1]);
    DBusError error;
    dbus_error_init(&error);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(bus, call, 20000, &error);
    dbus_message_unref(call);
    // kwin closes its end once written; ours closed above, so the reader ends.
    reader.join();
    closeBus(bus);
    if (!reply) {
        *whyNot = std::string("org.kde.KWin.ScreenShot2: ") + error.message;
        dbus_error_free(&error);
        return false;
    }
    uint32_t width = 0, height = 0, stride = 0, format = 0;
    DBusMessageIter results;
    const bool described =
        dbus_message_iter_init(reply, &results) && dictionaryUint(&results, "width", &width) &&
        dictionaryUint(&results, "height", &height) &&
        dictionaryUint(&results, "stride", &stride) && dictionaryUint(&results, "format", &format);
    dbus_message_unref(reply);
    // QImage's RGB32, ARGB32 and premultiplied ARGB32: 0xAARRGGBB words.
    if (!described || format < 4 || format > 6 || stride < width * 4 ||
        raw.size() < static_cast<size_t>(stride) * height) {
        *whyNot = "ScreenShot2 gave " + std::to_string(raw.size()) + " bytes in format " +
                  std::to_string(format) + " for " + std::to_string(width) + " x " +
                  std::to_string(height);
        return false;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (uint32_t y = 0; y < height; ++y)
        for (uint32_t x = 0; x < width; ++x) {
            uint32_t word;
            std::memcpy(&word, &raw[static_cast<size_t>(y) * stride + x * 4], 4);
            uint8_t* out = &rgba[(static_cast<size_t>(y) * width + x) * 4];
            out[0] = static_cast<uint8_t>(word >> 16);
            out[1] = static_cast<uint8_t>(word >> 8);
            out[2] = static_cast<uint8_t>(word);
            out[3] = 255;
        }
    return writePng(pngPath, width, height, rgba, whyNot);
}

// The root of the Xvfb kwin draws its output into.
bool xvfbRootScreenshot(const std::string& display, const std::string& pngPath,
                        std::string* whyNot) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x) {
        *whyNot = "cannot open " + display;
        return false;
    }
    const int screen = DefaultScreen(x);
    const uint32_t width = static_cast<uint32_t>(DisplayWidth(x, screen));
    const uint32_t height = static_cast<uint32_t>(DisplayHeight(x, screen));
    XImage* image = XGetImage(x, DefaultRootWindow(x), 0, 0, width, height, AllPlanes, ZPixmap);
    if (!image) {
        XCloseDisplay(x);
        *whyNot = "cannot read the root of " + display;
        return false;
    }
    std::vector<uint8_t> rgba(static_cast<size_t>(width) * height * 4);
    for (uint32_t py = 0; py < height; ++py)
        for (uint32_t px = 0; px < width; ++px) {
            const unsigned long pixel =
                XGetPixel(image, static_cast<int>(px), static_cast<int>(py));
            uint8_t* out = &rgba[(static_cast<size_t>(py) * width + px) * 4];
            out[0] = static_cast<uint8_t>(pixel >> 16);
            out[1] = static_cast<uint8_t>(pixel >> 8);
            out[2] = static_cast<uint8_t>(pixel);
            out[3] = 255;
        }
    XDestroyImage(image);
    XCloseDisplay(x);
    return writePng(pngPath, width, height, rgba, whyNot);
}

} // namespace

bool compositorScreenshot(const XServer& compositor, const std::string& pngPath,
                          std::string* whyNot) {
    if (compositor.desktop == "gnome-shell")
        return gnomeShellScreenshot(compositor, pngPath, false, whyNot);
    if (!compositor.outputXvfbDisplay.empty())
        return xvfbRootScreenshot(compositor.outputXvfbDisplay, pngPath, whyNot);
    if (compositor.desktop == "kwin")
        return kwinScreenshot(compositor, pngPath, false, whyNot);
    if (compositor.grimScreenshots) {
        // grim, as the compositor's user, into the runtime directory it owns.
        const std::string shot = compositor.runtimeDirectory + "/shot.png";
        std::vector<std::string> argv;
        if (!compositor.compositorUser.empty())
            argv = {"runuser", "-u", compositor.compositorUser, "--"};
        const std::vector<std::string> grim = {
            "env", "XDG_RUNTIME_DIR=" + compositor.runtimeDirectory,
            "WAYLAND_DISPLAY=" + compositor.waylandSocket, "grim", shot};
        argv.insert(argv.end(), grim.begin(), grim.end());
        std::string said;
        const int code = runCommand(argv, std::chrono::seconds(20), &said);
        const bool ok = code == 0 && std::rename(shot.c_str(), pngPath.c_str()) == 0;
        if (!ok)
            *whyNot = "grim failed (" + std::to_string(code) + "): " + said;
        return ok;
    }
    // The tool names its file by the time; a fresh directory holds only this one.
    std::string directory;
    try {
        directory = makeTemporaryDirectory("shot");
    } catch (const std::runtime_error& error) {
        *whyNot = error.what();
        return false;
    }
    SpawnOptions options;
    options.workingDirectory = directory;
    options.environment = {"XDG_RUNTIME_DIR=" + compositor.runtimeDirectory,
                           "WAYLAND_DISPLAY=" + compositor.waylandSocket};
    std::string said;
    const int code = runCommand({"weston-screenshooter"}, std::chrono::seconds(20), &said, options);
    std::string shot;
    if (DIR* listing = opendir(directory.c_str())) {
        while (dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                shot = directory + "/" + name;
        }
        closedir(listing);
    }
    bool ok = code == 0 && !shot.empty() && std::rename(shot.c_str(), pngPath.c_str()) == 0;
    if (!ok)
        *whyNot = "weston-screenshooter failed (" + std::to_string(code) + "): " + said;
    removeDirectory(directory);
    return ok;
}

bool compositorScreenshotWithPointer(const XServer& compositor, const std::string& pngPath,
                                     std::string* whyNot) {
    if (compositor.desktop == "gnome-shell")
        return gnomeShellScreenshot(compositor, pngPath, true, whyNot);
    if (compositor.desktop == "kwin" && compositor.outputXvfbDisplay.empty())
        return kwinScreenshot(compositor, pngPath, true, whyNot);
    *whyNot = "this compositor's screenshot does not draw the pointer";
    return false;
}

void stopXServer(XServer& server) {
    if (!server.desktop.empty())
        stopProcessTree(server.process);
    stopProcess(server.process);
    // Last started, first stopped: the buses go last.
    for (auto companion = server.companions.rbegin(); companion != server.companions.rend();
         ++companion)
        stopProcessTree(*companion);
    server.companions.clear();
    removeDirectory(server.configDirectory);
    removeStaleDisplayFiles(server.display);
    removeStaleDisplayFiles(server.outputXvfbDisplay);
    removeStaleDisplayFiles(server.servicesDisplay);
    server.servicesDisplay.clear();
    server.display.clear();
}

namespace {
XServer processServer;
Display* processProbe = nullptr;

void stopProcessServer() {
    // The probe is closed while the server still runs: XCloseDisplay talks to the server, and a
    // broken connection would make Xlib end the process.
    if (processProbe)
        XCloseDisplay(processProbe);
    processProbe = nullptr;
    stopXServer(processServer);
}
} // namespace

// Only the call that starts the server uses width and height; later calls return the running one
// at its first size. After a failed start, the next call tries again.
const XServer& processXServer(int width, int height) {
    if (processServer.display.empty()) {
        processServer = startXvfb(width, height);
        if (!processServer.display.empty()) {
            // Lets code that opens the default display later in this process reach the private
            // server.
            setenv("DISPLAY", processServer.display.c_str(), 1);
            std::atexit(stopProcessServer);
        }
    }
    return processServer;
}

// Opens the connection on first use, starting the server if need be, and returns the same one
// afterwards. It is closed at exit, so callers must not close it. Null when there is no server or
// the connection fails.
Display* processXServerProbe() {
    if (!processProbe && !processXServer().display.empty())
        processProbe = XOpenDisplay(processServer.display.c_str());
    return processProbe;
}

ChildProcess startOpenbox(const std::string& display) {
    SpawnOptions options;
    options.environment = {"DISPLAY=" + display};
    options.stderrPath = "/dev/null";
    options.stdoutPath = "/dev/null";
    options.dieWithParent = true;
    ChildProcess wm = spawnProcess({"openbox", "--sm-disable"}, options);
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return wm;
    Atom check = XInternAtom(x, "_NET_SUPPORTING_WM_CHECK", False);
    waitUntil(
        [&] {
            Atom type;
            int format;
            unsigned long count, remaining;
            unsigned char* data = nullptr;
            bool found = XGetWindowProperty(x, DefaultRootWindow(x), check, 0, 1, False, XA_WINDOW,
                                            &type, &format, &count, &remaining, &data) == Success &&
                         count == 1;
            if (data)
                XFree(data);
            return found;
        },
        std::chrono::seconds(20));
    // openbox names its check window before it starts handling requests: it
    // is ready once it answers one.
    const Window probe = XCreateSimpleWindow(x, DefaultRootWindow(x), 0, 0, 1, 1, 0, 0, 0);
    const Atom extents = XInternAtom(x, "_NET_FRAME_EXTENTS", False);
    XEvent request = {};
    request.xclient.type = ClientMessage;
    request.xclient.window = probe;
    request.xclient.message_type = XInternAtom(x, "_NET_REQUEST_FRAME_EXTENTS", False);
    request.xclient.format = 32;
    waitUntil(
        [&] {
            XSendEvent(x, DefaultRootWindow(x), False,
                       SubstructureRedirectMask | SubstructureNotifyMask, &request);
            Atom type;
            int format;
            unsigned long count, remaining;
            unsigned char* data = nullptr;
            bool answered = XGetWindowProperty(x, probe, extents, 0, 4, False, XA_CARDINAL, &type,
                                               &format, &count, &remaining, &data) == Success &&
                            count == 4;
            if (data)
                XFree(data);
            return answered;
        },
        std::chrono::seconds(20));
    XDestroyWindow(x, probe);
    XCloseDisplay(x);
    return wm;
}

} // namespace testing_support
