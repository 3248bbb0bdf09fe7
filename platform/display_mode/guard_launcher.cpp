#include "display_mode/guard_launcher.h"

#include "display_mode/display_mode_state.h"
#include "display_mode/guard_protocol.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <string>

extern char** environ;

namespace {

using layer::displayMode;

const int readyTimeoutMs = 10000;

// Reaps a finished guard; true when it is gone.
bool reap(pid_t pid) {
    int status = 0;
    const pid_t result = waitpid(pid, &status, WNOHANG);
    // ECHILD: someone else reaped it, or SIGCHLD is ignored.
    return result == pid || (result < 0 && errno == ECHILD);
}

void sleepMilliseconds(long milliseconds) {
    struct timespec pauseTime = {0, milliseconds * 1000 * 1000};
    nanosleep(&pauseTime, nullptr);
}

void reapWithin(pid_t pid, int milliseconds) {
    for (int waited = 0; waited < milliseconds; waited += 5) {
        if (reap(pid))
            return;
        sleepMilliseconds(5);
    }
    displayMode.unreapedPid = pid;
}

// The guard's end of the stream reports hang-up once the guard has ended.
bool guardAlive() {
    if (displayMode.guardSocket < 0)
        return false;
    struct pollfd poller = {displayMode.guardSocket, POLLIN, 0};
    if (poll(&poller, 1, 0) < 0)
        return true;
    if (poller.revents & (POLLHUP | POLLERR))
        return false;
    if (poller.revents & POLLIN) {
        char byte = 0;
        const ssize_t got = recv(displayMode.guardSocket, &byte, 1, MSG_DONTWAIT);
        return got > 0 || (got < 0 && (errno == EAGAIN || errno == EINTR));
    }
    return true;
}

void forgetGuard() {
    if (displayMode.guardSocket >= 0)
        close(displayMode.guardSocket);
    displayMode.guardSocket = -1;
    if (displayMode.guardPid > 0)
        reapWithin(displayMode.guardPid, 500);
    displayMode.guardPid = -1;
}

bool waitUntilReady() {
    struct pollfd poller = {displayMode.guardSocket, POLLIN, 0};
    int result = 0;
    do
        result = poll(&poller, 1, readyTimeoutMs);
    while (result < 0 && errno == EINTR);
    char byte = 0;
    return result > 0 && recv(displayMode.guardSocket, &byte, 1, 0) == 1 && byte == guardReady;
}

bool spawnGuard(const char* displayName, const CrtcLayout& saved) {
    int ends[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, ends) != 0)
        return false;
    // The guard gets its end as stdin (dup2 clears close-on-exec), stdout on
    // /dev/null and nothing else but stderr: it must not keep the terminal or the
    // caller's pipes open.
    if (ends[1] == 0)
        fcntl(0, F_SETFD, 0);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (ends[1] != 0)
        posix_spawn_file_actions_adddup2(&actions, ends[1], 0);
    posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
    posix_spawn_file_actions_addclosefrom_np(&actions, 3);

    // A session of its own: what is sent to the program's job (Ctrl+C, a
    // terminal's hang-up, kill -KILL -<group>) does not reach the guard. The
    // signals a kill by name may send are blocked until the guard ignores them.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t blocked;
    sigemptyset(&blocked);
    for (int signal : {SIGINT, SIGTERM, SIGHUP, SIGQUIT})
        sigaddset(&blocked, signal);
    posix_spawnattr_setsigmask(&attributes, &blocked);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSID);

    std::string display = displayName;
    std::string layout = encodeCrtcLayout(saved);
    char name[] = "display-mode-guard";
    std::string flag = guardArgument;
    char fd[] = "0";
    char* argv[] = {name, flag.data(), display.data(), fd, layout.data(), nullptr};
    pid_t pid = -1;
    const int result = posix_spawn(&pid, "/proc/self/exe", &actions, &attributes, argv, environ);
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    close(ends[1]);
    if (result != 0) {
        close(ends[0]);
        return false;
    }
    displayMode.guardPid = pid;
    displayMode.guardSocket = ends[0];
    if (!waitUntilReady()) {
        // Not a guard after all (an executable whose main() does not hand over to
        // runDisplayModeGuardIfAsked), or one that could not reach the server.
        kill(pid, SIGKILL);
        forgetGuard();
        return false;
    }
    return true;
}

} // namespace

bool ensureGuardRunning(const char* displayName, const CrtcLayout& saved) {
    if (displayMode.unreapedPid > 0 && reap(displayMode.unreapedPid))
        displayMode.unreapedPid = -1;
    if (guardAlive())
        return true;
    forgetGuard();
    return spawnGuard(displayName, saved);
}

int guardStream() {
    return displayMode.guardSocket;
}

void standDownGuard() {
    if (displayMode.guardSocket >= 0)
        send(displayMode.guardSocket, &guardStandDown, 1, MSG_NOSIGNAL);
    forgetGuard();
}
