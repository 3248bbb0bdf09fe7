/*
 * Starts, watches and ends the Windows program under Wine by calling one harness script with a
 * subcommand: `prefix`, `run`, `stop` or `timeline`. A scenario makes the prefix, starts the
 * program in its own process group, waits for windows by caption and finishes with
 * endWineScenario, which kills the group before stopping Wine. The ChildProcess handle ties these
 * steps together: its pid becomes -1 once the window wait has collected the exit. When a wait
 * fails, the account for the test's message is put together from /proc and the X display.
 */
#include "wine_session.h"

#include "x11_probe.h"

#include <X11/Xlib.h>
#include <dirent.h>

#include <algorithm>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <sys/wait.h>
#include <unistd.h>

namespace windows_testing {

using namespace std::chrono_literals;
using testing_support::ChildProcess;
using testing_support::runCommand;
using testing_support::SpawnOptions;

std::string harnessScript() {
    return INTRO_WINE_HARNESS;
}
std::string winePrefix() {
    return INTRO_WINE_PREFIX;
}
// INTRO_WINDOWS_EXE in the environment tries another build of the program.
std::string windowsExecutable() {
    const char* chosen = std::getenv("INTRO_WINDOWS_EXE");
    // A variable that is set but empty counts as unset.
    return chosen && *chosen ? chosen : INTRO_WINDOWS_EXE;
}

namespace {

// Shared by all harness calls here, so that making, running, stopping and the timeline concern the
// same prefix.
SpawnOptions harnessOptions() {
    SpawnOptions options;
    options.environment = {"INTRO_WINE_PREFIX=" + winePrefix()};
    return options;
}

} // namespace

bool prepareWinePrefix(std::string* why) {
    std::string output;
    const int code = runCommand({harnessScript(), "prefix"}, 400s, &output, harnessOptions());
    if (code != 0 && why)
        *why = "making the Wine prefix " + winePrefix() + " failed (" + std::to_string(code) + ")";
    return code == 0;
}

ChildProcess startIntroUnderWine(const std::string& display, const std::string& workingDirectory,
                                 const std::string& logPath) {
    SpawnOptions options = harnessOptions();
    options.environment.push_back("DISPLAY=" + display);
    options.workingDirectory = workingDirectory;
    options.stdoutPath = logPath;
    options.stderrPath = logPath;
    // Wine's loader runs as a child of the harness's bound: the scenario's end
    // reaches both through the group.
    options.ownProcessGroup = true;
    return testing_support::spawnProcess({harnessScript(), "run", windowsExecutable()}, options);
}

void stopWine() {
    runCommand({harnessScript(), "stop"}, 90s, nullptr, harnessOptions());
}

// The order matters: the group dies before Wine is stopped, the log is read before its directory
// goes, and the connection is closed before its server ends.
void endWineScenario(testing_support::ChildProcess& program, Display* x,
                     testing_support::XServer& server, const std::string& directory, bool failed) {
    // The whole group: killing the harness alone would leave a Wine start on
    // its way, which begins a session of its own after the stop below.
    if (program.pid > 0) {
        // A negative pid addresses the whole group, which exists because the program was started
        // with ownProcessGroup. The guard above matters: a pid of 0 would signal the caller's own
        // group, and -1 would turn into process 1.
        kill(-program.pid, SIGKILL);
        testing_support::waitForExit(program, 10s);
    }
    stopWine();
    if (failed) {
        std::fprintf(stderr, "--- Wine's output:\n%s\n",
                     testing_support::readFile(directory + "/wine.log").c_str());
        std::string timeline;
        runCommand({harnessScript(), "timeline", "12"}, 10s, &timeline, harnessOptions());
        std::fprintf(stderr, "--- The prefix's last starts and stops:\n%s\n", timeline.c_str());
    }
    // Closing a connection whose server is already gone would run into Xlib's I/O error handler,
    // which ends the calling process.
    if (x)
        XCloseDisplay(x);
    testing_support::stopXServer(server);
    removeDirectory(directory);
}

namespace {

// What a process is doing now, as the kernel says: its state letter and the
// kernel function its main thread sleeps in (a hang shows where it waits).
std::string waitingOn(const std::string& pid) {
    const std::string stat = testing_support::readFile("/proc/" + pid + "/stat");
    // The name stands in parentheses and may contain spaces or a `)` itself, so the last one is
    // taken. In `42 (a) b) S 1` the state letter S is two characters after it.
    const std::size_t afterName = stat.rfind(')');
    const std::string state = afterName != std::string::npos && afterName + 2 < stat.size()
                                  ? stat.substr(afterName + 2, 1)
                                  : "?";
    std::string wchan = testing_support::readFile("/proc/" + pid + "/wchan");
    // An empty or `0` wchan means no kernel function is named, shown as a dash.
    return "state " + state + ", waits in " + (wchan.empty() || wchan == "0" ? "-" : wchan);
}

} // namespace

std::string describeWineScenario(const testing_support::ChildProcess& program, Display* x) {
    std::string seen =
        testing_support::isRunning(program) ? "the program runs" : "the program ended";
    seen += "; the prefix's Wine processes:";
    bool any = false;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc)) {
            const std::string pid = entry->d_name;
            if (pid.find_first_not_of("0123456789") != std::string::npos)
                continue;
            // Every Wine process runs the loader or the server from /usr/lib/wine,
            // and this prefix's have it in their environment.
            char target[256] = {};
            const std::string exe = "/proc/" + pid + "/exe";
            // readlink adds no terminator; the zeroed buffer and the size less one supply it. A
            // process that has ended or may not be inspected gives -1 and is passed over.
            if (readlink(exe.c_str(), target, sizeof target - 1) <= 0 ||
                std::string(target).rfind("/usr/lib/wine/", 0) != 0)
                continue;
            const std::string environment = testing_support::readFile("/proc/" + pid + "/environ");
            // Entries in environ end with a zero byte. Including it keeps a prefix `/p/wine` from
            // matching `/p/wine2`.
            if (environment.find(std::string("WINEPREFIX=") + winePrefix() + '\0') ==
                std::string::npos)
                continue;
            std::string command = testing_support::readFile("/proc/" + pid + "/cmdline");
            // Arguments are separated by zero bytes, which would otherwise end up in the message.
            std::replace(command.begin(), command.end(), '\0', ' ');
            // Wine pads a Windows process's command line with blanks.
            command.erase(command.find_last_not_of(' ') + 1);
            seen += " [" + pid + " " + command + "; " + waitingOn(pid) + "]";
            any = true;
        }
        closedir(proc);
    }
    if (!any)
        seen += " none";
    seen += "; windows: " + (x ? testing_support::describeNamedWindows(x) : "no connection");
    return seen;
}

// Polls for the window and the program's end in turn, so an early exit is reported at once instead
// of after the full timeout. `instead` is written only on failure, and then without a null check,
// so it must point to a string.
std::optional<Window> waitForWindowOf(ChildProcess& program, Display* x, const std::string& caption,
                                      std::chrono::milliseconds timeout, std::string* instead) {
    const auto start = std::chrono::steady_clock::now();
    std::optional<int> ended;
    while (std::chrono::steady_clock::now() - start < timeout) {
        // The window is looked for first, so one that is already there is returned even if the
        // program has just ended.
        if (std::optional<Window> found = testing_support::findWindow(x, caption, 0ms))
            return found;
        int status = 0;
        if (program.pid > 0 && waitpid(program.pid, &status, WNOHANG) == program.pid) {
            // A death by signal is reported the way a shell does: signal 9 gives 128 + 9 = 137.
            ended = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
            // waitpid has collected the child, so its number may be reused. With -1
            // endWineScenario skips the kill and the wait.
            program.pid = -1;
            break;
        }
        usleep(50 * 1000);
    }
    const auto waited = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    char when[32];
    std::snprintf(when, sizeof when, "%.1f s", static_cast<double>(waited.count()) / 1000.0);
    *instead = ended ? "the program ended with code " + std::to_string(*ended) + " after " + when +
                           ", before a window \"" + caption + "\" appeared; "
                     : "no window \"" + caption + "\" within " + when + "; ";
    *instead += describeWineScenario(program, x);
    return std::nullopt;
}

} // namespace windows_testing
