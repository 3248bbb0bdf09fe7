#include "compositor_input.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/prctl.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace testing_support {

bool CompositorInput::start(const XServer& compositor, std::string* whyNot) {
    stop();
    if (compositor.inputBackend.empty()) {
        *whyNot = "no compositor input for this desktop";
        return false;
    }
    // A socket, not pipes: a write to a tool that has gone fails instead of
    // raising SIGPIPE in the test.
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0) {
        *whyNot = "no socket pair";
        return false;
    }
    const std::string bus = "DBUS_SESSION_BUS_ADDRESS=" + compositor.sessionBus;
    const std::string runtime = "XDG_RUNTIME_DIR=" + compositor.runtimeDirectory;
    const std::string wayland = "WAYLAND_DISPLAY=" + compositor.waylandSocket;
    // Mutter's pointer moves relative to the output's corner: its size, as
    // Xwayland's one screen shows it.
    std::string width = "0", height = "0";
    if (Display* x = XOpenDisplay(compositor.display.c_str())) {
        width = std::to_string(DisplayWidth(x, DefaultScreen(x)));
        height = std::to_string(DisplayHeight(x, DefaultScreen(x)));
        XCloseDisplay(x);
    }
    const pid_t parent = getpid();
    tool.pid = fork();
    if (tool.pid == 0) {
        prctl(PR_SET_PDEATHSIG, SIGKILL);
        if (getppid() != parent)
            _exit(127);
        dup2(ends[1], 0);
        dup2(ends[1], 1);
        putenv(const_cast<char*>(bus.c_str()));
        putenv(const_cast<char*>(runtime.c_str()));
        putenv(const_cast<char*>(wayland.c_str()));
        if (compositor.inputBackend == "mutter")
            execl(COMPOSITOR_INPUT_PATH, COMPOSITOR_INPUT_PATH, "mutter", width.c_str(),
                  height.c_str(), static_cast<char*>(nullptr));
        else
            execl(COMPOSITOR_INPUT_PATH, COMPOSITOR_INPUT_PATH, compositor.inputBackend.c_str(),
                  static_cast<char*>(nullptr));
        _exit(127);
    }
    close(ends[1]);
    connection = ends[0];
    if (tool.pid < 0) {
        stop();
        *whyNot = "cannot fork";
        return false;
    }
    const std::string said = readLine(std::chrono::seconds(20));
    if (said != "ready") {
        *whyNot = "the compositor input tool said: " + (said.empty() ? "nothing" : said);
        stop();
        return false;
    }
    return true;
}

bool CompositorInput::key(const std::string& chord) {
    return send("key " + chord);
}

bool CompositorInput::click(int x, int y) {
    return send("click " + std::to_string(x) + " " + std::to_string(y));
}

bool CompositorInput::send(const std::string& command) {
    error.clear();
    const std::string line = command + "\n";
    if (connection < 0 || ::send(connection, line.data(), line.size(), MSG_NOSIGNAL) !=
                              static_cast<ssize_t>(line.size())) {
        error = "the compositor input tool is not running";
        return false;
    }
    const std::string said = readLine(std::chrono::seconds(20));
    if (said != "ok")
        error = said.empty() ? "no answer to " + command : said;
    return said == "ok";
}

std::string CompositorInput::readLine(std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (pending.find('\n') == std::string::npos) {
        const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(
            deadline - std::chrono::steady_clock::now());
        struct pollfd p = {connection, POLLIN, 0};
        if (connection < 0 || left.count() <= 0 || poll(&p, 1, static_cast<int>(left.count())) <= 0)
            return "";
        char buffer[256];
        const ssize_t n = read(connection, buffer, sizeof buffer);
        if (n <= 0)
            return "";
        pending.append(buffer, static_cast<size_t>(n));
    }
    const size_t end = pending.find('\n');
    std::string line = pending.substr(0, end);
    pending.erase(0, end + 1);
    return line;
}

void CompositorInput::stop() {
    if (connection >= 0)
        close(connection);
    connection = -1;
    pending.clear();
    // It ends at the end of its input; then it is killed if it has not.
    if (tool.pid > 0 && !waitForExit(tool, std::chrono::seconds(2)))
        stopProcess(tool);
    tool.pid = -1;
}

} // namespace testing_support
