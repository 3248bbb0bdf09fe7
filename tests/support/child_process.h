// Starts programs for tests and waits for them with a bound.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct ChildProcess {
    pid_t pid = -1;
};

struct SpawnOptions {
    std::string workingDirectory;         // empty: the test's own
    std::vector<std::string> environment; // "NAME=value" added or replaced
    std::string stdoutPath;               // empty: inherit
    std::string stderrPath;               // empty: inherit
    // Killed when the test process ends, however it ends (servers, window managers).
    bool dieWithParent = false;
    // Leads a process group of its own, as a shell job does, so that a signal to
    // its group does not reach the test.
    bool ownProcessGroup = false;
    // Closed in the child before it starts, as launchers may leave 0, 1 or 2.
    std::vector<int> closedDescriptors;
    // RLIMIT_AS for the child in bytes; 0 keeps the test's own.
    unsigned long long addressSpaceLimit = 0;
};

ChildProcess spawnProcess(const std::vector<std::string>& argv, const SpawnOptions& options = {});

// The exit code, or 128 + signal; nullopt when the process is still running at the deadline.
std::optional<int> waitForExit(ChildProcess& child, std::chrono::milliseconds timeout);
bool isRunning(const ChildProcess& child);
void killProcess(ChildProcess& child, int signal);
// Kills (SIGKILL) and reaps the process if it still runs.
void stopProcess(ChildProcess& child);

// Runs a command to its end (bounded) and returns its exit code, or -1 on timeout.
int runCommand(const std::vector<std::string>& argv, std::chrono::milliseconds timeout,
               std::string* output = nullptr, const SpawnOptions& options = {});

// Repeats `condition` every 20 ms until it holds or the timeout passes.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        struct timespec pause = {0, 20 * 1000 * 1000};
        nanosleep(&pause, nullptr);
    }
}

std::string readFile(const std::string& path);

} // namespace testing_support
