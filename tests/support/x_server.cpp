#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dirent.h>
#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>

namespace testing_support {

namespace {

// Reads the display number a server writes to -displayfd, within a bound.
std::string readDisplayNumber(int fd, ChildProcess& server) {
    std::string number;
    waitUntil(
        [&] {
            if (!isRunning(server))
                return true;
            struct pollfd p = {fd, POLLIN, 0};
            if (poll(&p, 1, 0) > 0) {
                char buffer[32];
                ssize_t n = read(fd, buffer, sizeof buffer);
                if (n <= 0)
                    return true;
                number.append(buffer, static_cast<size_t>(n));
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
    return server;
}

} // namespace

XServer startXvfb(int width, int height, int depth,
                  const std::vector<std::string>& extraArguments) {
    std::string screen =
        std::to_string(width) + "x" + std::to_string(height) + "x" + std::to_string(depth);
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
    char directory[] = "/tmp/intro-xorg-XXXXXX";
    if (!mkdtemp(directory)) {
        *whyNot = "no temporary directory";
        return {};
    }
    std::string config = std::string(directory) + "/xorg.conf";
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
    std::string log = std::string(directory) + "/xorg.log";
    XServer server =
        startWithDisplayFd({"Xorg", "-noreset", "-nolisten", "tcp", "-seat", "seat-intro-test",
                            "-config", config, "-logfile", log, "-configdir", directory},
                           std::string(directory) + "/stderr.txt");
    if (server.display.empty())
        *whyNot = "Xorg with the dummy driver did not start (see " + log + ")";
    server.configDirectory = directory;
    return server;
}

namespace {

int xErrors = 0;
int countError(Display*, XErrorEvent*) {
    ++xErrors;
    return 0;
}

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
    int width = 0, height = 0;
    for (const DummyMonitor& m : monitors) {
        width = std::max(width, m.x + 1024);
        height = std::max(height, m.y + 768);
    }
    const int screen = DefaultScreen(x);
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
        if (m.output != 0)
            for (RRMode mode : modes)
                XRRAddOutputMode(x, output, mode);
        // The full query probes the outputs, which counts one with modes as connected.
        XRRScreenResources* now = XRRGetScreenResources(x, root);
        XRRSetCrtcConfig(x, now, crtc, CurrentTime, m.x, m.y, mode1024, RR_Rotate_0, &output, 1);
        XRRFreeScreenResources(now);
        if (m.primary)
            primary = output;
    }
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
    char directory[] = "/tmp/intro-weston-XXXXXX";
    if (!mkdtemp(directory)) {
        *whyNot = "no temporary directory";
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
    return server;
}

XServer startSwayXwayland(std::string* whyNot) {
    XServer server;
    char directory[] = "/tmp/intro-sway-XXXXXX";
    if (!mkdtemp(directory)) {
        *whyNot = "no temporary directory";
        return server;
    }
    server.configDirectory = directory;
    server.runtimeDirectory = directory;
    server.grimScreenshots = true;
    const bool root = geteuid() == 0;
    if (root) {
        server.compositorUser = "nobody";
        if (chown(directory, 65534, 65534) != 0) {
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
    return server;
}

bool compositorScreenshot(const XServer& compositor, const std::string& pngPath,
                          std::string* whyNot) {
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
    char directory[] = "/tmp/intro-shot-XXXXXX";
    if (!mkdtemp(directory)) {
        *whyNot = "no temporary directory";
        return false;
    }
    SpawnOptions options;
    options.workingDirectory = directory;
    options.environment = {"XDG_RUNTIME_DIR=" + compositor.runtimeDirectory,
                           "WAYLAND_DISPLAY=" + compositor.waylandSocket};
    std::string said;
    const int code = runCommand({"weston-screenshooter"}, std::chrono::seconds(20), &said, options);
    std::string shot;
    if (DIR* listing = opendir(directory)) {
        while (dirent* entry = readdir(listing)) {
            const std::string name = entry->d_name;
            if (name.size() > 4 && name.compare(name.size() - 4, 4, ".png") == 0)
                shot = std::string(directory) + "/" + name;
        }
        closedir(listing);
    }
    bool ok = code == 0 && !shot.empty() && std::rename(shot.c_str(), pngPath.c_str()) == 0;
    if (!ok)
        *whyNot = "weston-screenshooter failed (" + std::to_string(code) + "): " + said;
    std::string command = "rm -rf '" + std::string(directory) + "'";
    if (std::system(command.c_str()) != 0) {
    }
    return ok;
}

void stopXServer(XServer& server) {
    stopProcess(server.process);
    if (!server.configDirectory.empty()) {
        std::string command = "rm -rf '" + server.configDirectory + "'";
        if (std::system(command.c_str()) != 0) {
        }
    }
    server.display.clear();
}

namespace {
XServer processServer;
Display* processProbe = nullptr;

void stopProcessServer() {
    if (processProbe)
        XCloseDisplay(processProbe);
    processProbe = nullptr;
    stopXServer(processServer);
}
} // namespace

const XServer& processXServer(int width, int height) {
    if (processServer.display.empty()) {
        processServer = startXvfb(width, height);
        if (!processServer.display.empty()) {
            setenv("DISPLAY", processServer.display.c_str(), 1);
            std::atexit(stopProcessServer);
        }
    }
    return processServer;
}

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
