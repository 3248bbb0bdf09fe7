// What a test makes in the temporary directory goes however the test ends:
// this binary runs itself as the test, in a temporary directory of its own,
// and looks at what is left there once that process and its watcher are gone.
#include "child_process.h"
#include "temporary_directory.h"
#include "x_server.h"

#include <gtest/gtest.h>

#include <dirent.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <vector>

namespace {

using namespace std::chrono_literals;
using namespace testing_support;

const char childVariable[] = "TEMPORARY_DIRECTORY_TEST_CHILD";

std::string childMode() {
    const char* mode = std::getenv(childVariable);
    return mode ? mode : "";
}

bool exists(const std::string& path) {
    struct stat status;
    return lstat(path.c_str(), &status) == 0;
}

// The cases the ones below run as their child, each in a process of its own.
class Child : public ::testing::Test {
  protected:
    void SetUp() override {
        if (childMode().empty())
            GTEST_SKIP() << "run by the TemporaryDirectories cases as their child";
    }
};

// "pass", "fail", or "killed": then it also starts an X server and a forked
// child that makes a directory too, says so and waits to be killed.
TEST_F(Child, MakesADirectoryAndEnds) {
    const std::string mode = childMode();
    const std::string made = makeTemporaryDirectory("child");
    std::ofstream(made + "/evidence.txt") << mode << "\n";
    std::printf("made %s\n", made.c_str());
    std::fflush(stdout);
    if (mode == "fail")
        ADD_FAILURE() << "failing on purpose";
    if (mode != "killed")
        return;
    XServer server = startXvfb(320, 240);
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    // Ready once the forked child's directory is made too, not merely forked.
    int forkedMade[2];
    ASSERT_EQ(pipe(forkedMade), 0);
    const pid_t forked = fork();
    if (forked == 0) {
        makeTemporaryDirectory("forked");
        const char byte = 1;
        (void)!write(forkedMade[1], &byte, 1);
        sleep(60);
        _exit(0);
    }
    close(forkedMade[1]);
    char byte = 0;
    ASSERT_EQ(read(forkedMade[0], &byte, 1), 1) << "the forked child made no directory";
    close(forkedMade[0]);
    std::printf("display %s\nready\n", server.display.c_str());
    std::fflush(stdout);
    // The case that started this one kills it well before.
    sleep(60);
}

std::string testsDirectory, processDirectory;

// "two": these two in one process.
TEST_F(Child, MakesOneForItselfAndOneForTheProcess) {
    testsDirectory = makeTemporaryDirectory("own");
    processDirectory = makeProcessTemporaryDirectory("shared");
}

TEST_F(Child, FindsTheFirstTestsGoneAndTheProcessesThere) {
    ASSERT_FALSE(testsDirectory.empty());
    EXPECT_FALSE(exists(testsDirectory)) << testsDirectory;
    EXPECT_TRUE(exists(processDirectory)) << processDirectory;
}

struct Ending {
    const char* name;
    const char* mode;
    bool keep; // INTRO_TEST_KEEP_TEMP=1
    int exitCode;
    size_t left;        // folders of the child's left in its temporary directory
    const char* saying; // in its stderr, before the folder's path
};

class TemporaryDirectories : public ::testing::TestWithParam<Ending> {};

std::vector<std::string> namesIn(const std::string& directory) {
    std::vector<std::string> names;
    if (DIR* listing = opendir(directory.c_str())) {
        while (dirent* entry = readdir(listing))
            if (std::string(entry->d_name).rfind("intro-", 0) == 0)
                names.push_back(entry->d_name);
        closedir(listing);
    }
    return names;
}

// The child's watcher, known by its arguments: its name, then the child's root.
bool watcherRuns(const std::string& root) {
    const std::string wanted = std::string("intro-temporary-watcher") + '\0' + root + '\0';
    bool found = false;
    if (DIR* proc = opendir("/proc")) {
        while (dirent* entry = readdir(proc))
            if (entry->d_name[0] >= '1' && entry->d_name[0] <= '9' &&
                readFile("/proc/" + std::string(entry->d_name) + "/cmdline").find(wanted) !=
                    std::string::npos)
                found = true;
        closedir(proc);
    }
    return found;
}

TEST_P(TemporaryDirectories, LeaveOnlyWhatIsKept) {
    const Ending& ending = GetParam();
    const std::string here = makeTemporaryDirectory("ending");
    const std::string root = here + "/root";
    ASSERT_EQ(mkdir(root.c_str(), 0755), 0);
    char self[4096];
    const ssize_t length = readlink("/proc/self/exe", self, sizeof self - 1);
    ASSERT_GT(length, 0);
    self[length] = '\0';
    const std::string filter = std::string(ending.mode) == "two"
                                   ? "Child.MakesOneForItselfAndOneForTheProcess:"
                                     "Child.FindsTheFirstTestsGoneAndTheProcessesThere"
                                   : "Child.MakesADirectoryAndEnds";
    SpawnOptions options;
    options.environment = {std::string(childVariable) + "=" + ending.mode, "TMPDIR=" + root,
                           std::string("INTRO_TEST_KEEP_TEMP=") + (ending.keep ? "1" : "")};
    options.stdoutPath = here + "/stdout.txt";
    options.stderrPath = here + "/stderr.txt";
    // Killed as ctest's timeout kills a test: the whole group, with SIGKILL.
    options.ownProcessGroup = true;
    ChildProcess child = spawnProcess({self, "--gtest_filter=" + filter}, options);
    std::string display;
    if (std::string(ending.mode) == "killed") {
        ASSERT_TRUE(waitUntil(
            [&] { return readFile(here + "/stdout.txt").find("ready\n") != std::string::npos; },
            30s))
            << readFile(here + "/stdout.txt") << readFile(here + "/stderr.txt");
        const std::string said = readFile(here + "/stdout.txt");
        const size_t at = said.find("display ");
        display = said.substr(at + 8, said.find('\n', at) - at - 8);
        kill(-child.pid, SIGKILL);
    }
    const std::optional<int> code = waitForExit(child, 60s);
    if (!code)
        stopProcess(child);
    EXPECT_EQ(code, ending.exitCode) << readFile(here + "/stdout.txt");
    if (std::string(ending.mode) != "two") {
        EXPECT_NE(readFile(here + "/stdout.txt").find("made " + root + "/intro-"),
                  std::string::npos)
            << "not made in $TMPDIR: " << readFile(here + "/stdout.txt");
    }
    EXPECT_TRUE(waitUntil([&] { return !watcherRuns(root); }, 20s)) << "the watcher never ended";
    const std::vector<std::string> left = namesIn(root);
    EXPECT_EQ(left.size(), ending.left) << (left.empty() ? "" : left.front());
    const std::string said = readFile(here + "/stderr.txt");
    if (*ending.saying) {
        EXPECT_NE(said.find(std::string(ending.saying) + root + "/intro-"), std::string::npos)
            << said;
    } else {
        EXPECT_EQ(said.find("INTRO_TEST_KEEP_TEMP"), std::string::npos) << said;
    }
    if (!display.empty()) {
        // Gone, or another server's by now, which listens on it.
        const std::string socket = "/tmp/.X11-unix/X" + display.substr(1);
        EXPECT_TRUE(!exists(socket) ||
                    readFile("/proc/net/unix").find(" " + socket + "\n") != std::string::npos)
            << socket << " is left";
    }
}

INSTANTIATE_TEST_SUITE_P(
    Endings, TemporaryDirectories,
    ::testing::Values(Ending{"passed", "pass", false, 0, 0, ""},
                      Ending{"failed", "fail", false, 1, 0, ""},
                      Ending{"failedAndKept", "fail", true, 1, 1, "INTRO_TEST_KEEP_TEMP: kept "},
                      Ending{"killed", "killed", false, 128 + SIGKILL, 0, ""},
                      // The test's and its forked child's, named as they were made.
                      Ending{"killedAndKept", "killed", true, 128 + SIGKILL, 2,
                             "INTRO_TEST_KEEP_TEMP: "},
                      Ending{"testAndProcessInOneProcess", "two", false, 0, 0, ""}),
    [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
