#include "display_mode/display_mode_guard.h"

#include "display_mode/crtc_layout.h"
#include "display_mode/guard_protocol.h"
#include "display_mode/randr_crtcs.h"
#include "x11/x_error_trap.h"

#include <X11/Xlib.h>
#include <dirent.h>
#include <poll.h>
#include <signal.h>
#include <sys/socket.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

namespace {

// The guard runs in a session of its own, out of the job's reach; a kill by the
// executable's name (pkill, killall) still finds it beside the program.
void ignoreEndingSignals() {
    sigset_t groupSignals;
    sigemptyset(&groupSignals);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT}) {
        ::signal(signal, SIG_IGN);
        sigaddset(&groupSignals, signal);
    }
    ::signal(SIGPIPE, SIG_IGN);
    sigprocmask(SIG_UNBLOCK, &groupSignals, nullptr);
}

// Whatever the program had open that did not carry close-on-exec.
void closeInheritedFiles(int keep) {
    DIR* directory = opendir("/proc/self/fd");
    if (!directory)
        return;
    const int own = dirfd(directory);
    while (dirent* entry = readdir(directory)) {
        char* end = nullptr;
        const long fd = std::strtol(entry->d_name, &end, 10);
        if (*end != '\0' || end == entry->d_name)
            continue;
        if (fd > 2 && fd != keep && fd != own)
            close(static_cast<int>(fd));
    }
    closedir(directory);
}

// Once the X server is gone there is nothing left to restore.
int serverGone(Display*) {
    _exit(0);
}

enum class Wake { ProgramGone, StandDown };

Wake waitForProgram(Display* display, int programSocket) {
    struct pollfd watched[2] = {{programSocket, POLLIN, 0}, {ConnectionNumber(display), POLLIN, 0}};
    while (true) {
        if (poll(watched, 2, -1) < 0) {
            if (errno == EINTR)
                continue;
            return Wake::ProgramGone;
        }
        if (watched[0].revents) {
            char byte = 0;
            const ssize_t got = recv(programSocket, &byte, 1, 0);
            if (got == 1 && byte == guardStandDown)
                return Wake::StandDown;
            if (got == 0 || (got < 0 && errno != EINTR && errno != EAGAIN))
                return Wake::ProgramGone;
        }
        if (watched[1].revents) {
            // Reading notices a closed connection (the handler then exits); nothing
            // was selected, so any event is dropped.
            while (XPending(display)) {
                XEvent event;
                XNextEvent(display, &event);
            }
        }
    }
}

int guardDisplay(Display* display, int programSocket, const CrtcLayout& saved) {
    // A program gone before it heard this may not have changed the mode yet, or
    // may have started this guard in place of one that ended after the change:
    // the display tells which.
    const bool heard = send(programSocket, &guardReady, 1, MSG_NOSIGNAL) == 1;
    if (heard && waitForProgram(display, programSocket) == Wake::StandDown)
        return 0;
    if (crtcLayoutIsCurrent(display, saved))
        return 0;
    // Each part goes back on its own: an output switched off or gone since does
    // not keep the others from their settings.
    const std::string failures = describeFailures(display, applyCrtcLayout(display, saved));
    if (failures.empty())
        return 0;
    std::fprintf(stderr, "display-mode-guard: the display could not be fully restored:\n%s",
                 failures.c_str());
    return 1;
}

int runGuard(int argc, char** argv) {
    ignoreEndingSignals();
    if (argc != 5) {
        std::fprintf(stderr, "display-mode-guard: wrong arguments\n");
        return 2;
    }
    char* end = nullptr;
    const long programSocket = std::strtol(argv[3], &end, 10);
    CrtcLayout saved;
    if (*end != '\0' || end == argv[3] || programSocket < 0 || !decodeCrtcLayout(argv[4], &saved)) {
        std::fprintf(stderr, "display-mode-guard: unreadable arguments\n");
        return 2;
    }
    const int socketFd = static_cast<int>(programSocket);
    closeInheritedFiles(socketFd);

    Display* display = XOpenDisplay(argv[2]);
    if (!display) {
        std::fprintf(stderr, "display-mode-guard: cannot open the X display \"%s\"\n", argv[2]);
        return 1;
    }
    XSetIOErrorHandler(serverGone);
    // The layer's traps, as in the program: errors outside them are reported, not fatal.
    layer::installXErrorHandler();
    const int exitCode = guardDisplay(display, socketFd, saved);
    XCloseDisplay(display);
    return exitCode;
}

} // namespace

int runDisplayModeGuardIfAsked(int argc, char** argv) {
    if (argc < 2 || std::strcmp(argv[1], guardArgument) != 0)
        return -1;
    return runGuard(argc, argv);
}
