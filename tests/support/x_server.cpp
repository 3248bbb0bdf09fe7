#include "x_server.h"

#include <X11/Xatom.h>
#include <X11/Xlib.h>
#include <poll.h>
#include <unistd.h>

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
    XCloseDisplay(x);
    return wm;
}

} // namespace testing_support
