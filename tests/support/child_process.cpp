#include "child_process.h"

#include "temporary_directory.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/prctl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <time.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <stdexcept>

extern char** environ;

namespace testing_support {

namespace {

// Entries are keyed by the text before '=', so an override "A=2" replaces an inherited "A=1"
// instead of standing beside it.
std::vector<std::string> mergedEnvironment(const std::vector<std::string>& overrides) {
    std::map<std::string, std::string> entries;
    for (char** e = environ; *e; ++e) {
        std::string entry(*e);
        entries[entry.substr(0, entry.find('='))] = entry;
    }
    for (const auto& entry : overrides)
        entries[entry.substr(0, entry.find('='))] = entry;
    std::vector<std::string> merged;
    for (auto& [name, entry] : entries)
        merged.push_back(entry);
    return merged;
}

// The result points into `strings`, which must outlive it unchanged. The closing null is the end
// mark that exec and posix_spawn look for.
std::vector<char*> pointers(std::vector<std::string>& strings) {
    std::vector<char*> result;
    for (auto& s : strings)
        result.push_back(s.data());
    result.push_back(nullptr);
    return result;
}

} // namespace

namespace {

// fork and exec, so the child can ask to die with its parent and take a
// resource limit (posix_spawn can do neither).
ChildProcess forkAndExec(std::vector<std::string> args, std::vector<std::string> env,
                         const SpawnOptions& options) {
    auto argp = pointers(args);
    auto envp = pointers(env);
    const pid_t parent = getpid();
    ChildProcess child;
    child.pid = fork();
    if (child.pid < 0)
        throw std::runtime_error("cannot fork");
    if (child.pid == 0) {
        if (options.dieWithParent) {
            prctl(PR_SET_PDEATHSIG, SIGKILL);
            // The parent may have ended between fork and prctl, and then the death signal would
            // never come. A changed parent pid gives that away.
            if (getppid() != parent)
                _exit(127);
        }
        if (options.addressSpaceLimit) {
            const rlim_t bytes = static_cast<rlim_t>(options.addressSpaceLimit);
            const struct rlimit limit = {bytes, bytes};
            if (setrlimit(RLIMIT_AS, &limit) != 0)
                _exit(127);
        }
        if (options.ownProcessGroup)
            setpgid(0, 0);
        auto redirect = [](const std::string& path, int fd) {
            if (path.empty())
                return;
            int f = open(path.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
            if (f >= 0) {
                dup2(f, fd);
                close(f);
            }
        };
        redirect(options.stdoutPath, 1);
        // One file for both streams is one open file, or each would write over the other.
        if (!options.stderrPath.empty() && options.stderrPath == options.stdoutPath)
            dup2(1, 2);
        else
            redirect(options.stderrPath, 2);
        for (int fd : options.closedDescriptors)
            close(fd);
        // Changed after the redirections, so relative output paths are resolved against the test's
        // directory and not the child's. The other route keeps the same order in its file actions.
        if (!options.workingDirectory.empty() && chdir(options.workingDirectory.c_str()) != 0)
            _exit(127);
        execvpe(argp[0], argp.data(), envp.data());
        // Reached only when exec fails. _exit skips the exit handlers and stdio buffers inherited
        // from the test. On this route a missing program therefore shows up as exit code 127,
        // while posix_spawnp's error becomes an exception.
        _exit(127);
    }
    return child;
}

} // namespace

ChildProcess spawnProcess(const std::vector<std::string>& argv, const SpawnOptions& options) {
    if (options.dieWithParent || options.addressSpaceLimit)
        return forkAndExec(argv, mergedEnvironment(options.environment), options);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (!options.stdoutPath.empty())
        posix_spawn_file_actions_addopen(&actions, 1, options.stdoutPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    if (!options.stderrPath.empty() && options.stderrPath == options.stdoutPath)
        posix_spawn_file_actions_adddup2(&actions, 1, 2);
    else if (!options.stderrPath.empty())
        posix_spawn_file_actions_addopen(&actions, 2, options.stderrPath.c_str(),
                                         O_WRONLY | O_CREAT | O_TRUNC, 0644);
    for (int fd : options.closedDescriptors)
        posix_spawn_file_actions_addclose(&actions, fd);
    if (!options.workingDirectory.empty())
        posix_spawn_file_actions_addchdir_np(&actions, options.workingDirectory.c_str());

    std::vector<std::string> args = argv;
    std::vector<std::string> env = mergedEnvironment(options.environment);
    auto argp = pointers(args);
    auto envp = pointers(env);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    if (options.ownProcessGroup) {
        // Group 0 stands for the child's own pid. Without the flag below the attribute would be
        // ignored.
        posix_spawnattr_setpgroup(&attributes, 0);
        posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP);
    }
    ChildProcess child;
    int rc =
        posix_spawnp(&child.pid, args[0].c_str(), &actions, &attributes, argp.data(), envp.data());
    // Released before the result is looked at, so the throw leaves nothing behind.
    posix_spawn_file_actions_destroy(&actions);
    posix_spawnattr_destroy(&attributes);
    if (rc != 0)
        throw std::runtime_error("cannot start " + args[0] + ": " + std::strerror(rc));
    return child;
}

std::optional<int> waitForExit(ChildProcess& child, std::chrono::milliseconds timeout) {
    if (child.pid <= 0)
        return std::nullopt;
    std::optional<int> result;
    waitUntil(
        [&] {
            int status = 0;
            pid_t r = waitpid(child.pid, &status, WNOHANG);
            if (r == child.pid) {
                // Exit code 3 is returned as 3, an end by SIGKILL (9) as 128 + 9 = 137.
                result = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                child.pid = -1;
                return true;
            }
            // 0 means still running, so polling goes on. A negative result, such as for a child
            // already reaped elsewhere, ends the wait at once with no exit code.
            return r < 0;
        },
        timeout);
    return result;
}

bool isRunning(const ChildProcess& child) {
    if (child.pid <= 0)
        return false;
    // WNOWAIT: looking leaves the exit status for waitForExit, and the pid
    // taken until it is reaped.
    siginfo_t info{};
    // With WNOHANG, waitid also returns 0 when the child has not ended, and only si_pid tells the
    // two apart: it stays 0 while the child runs.
    return waitid(P_PID, static_cast<id_t>(child.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

void killProcess(ChildProcess& child, int signal) {
    if (child.pid > 0)
        kill(child.pid, signal);
}

void stopProcess(ChildProcess& child) {
    if (child.pid <= 0)
        return;
    kill(child.pid, SIGKILL);
    // The wait is needed even after SIGKILL: it reaps the zombie and clears the pid.
    waitForExit(child, std::chrono::seconds(10));
}

int runCommand(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
               std::string* output, const SpawnOptions& options) {
    SpawnOptions withOutput = options;
    std::string path = temporaryFileTemplate("output");
    // The output's file goes however this ends, a program that cannot be
    // started (which throws) too.
    struct OutputFile {
        int fd = -1;
        std::string path;
        ~OutputFile() {
            if (fd < 0)
                return;
            close(fd);
            unlink(path.c_str());
        }
    } file;
    if (output) {
        file.fd = mkstemp(path.data());
        file.path = path;
        withOutput.stdoutPath = path;
    }
    ChildProcess child = spawnProcess(argv, withOutput);
    auto code = waitForExit(child, timeout);
    if (!code)
        stopProcess(child);
    if (output)
        *output = readFile(path);
    return code ? *code : -1;
}

std::string readFile(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::ostringstream text;
    // A file that is missing or empty comes back as an empty string.
    text << in.rdbuf();
    return text.str();
}

} // namespace testing_support
