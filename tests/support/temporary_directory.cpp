#include "temporary_directory.h"

#include <gtest/gtest.h>

#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <mutex>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace testing_support {

namespace {

const char keepVariable[] = "INTRO_TEST_KEEP_TEMP";

bool keepingFailed() {
    const char* keep = std::getenv(keepVariable);
    return keep && std::strcmp(keep, "1") == 0;
}

std::string rootDirectory() {
    const char* chosen = std::getenv("TMPDIR");
    std::string root = chosen ? chosen : "";
    while (root.size() > 1 && root.back() == '/')
        root.pop_back();
    struct stat status;
    if (root.empty() || root[0] != '/' || stat(root.c_str(), &status) != 0 ||
        !S_ISDIR(status.st_mode))
        return "/tmp";
    return root;
}

// The watcher, run by sh outside the test's process tree (ctest's timeout
// kills the whole tree): it reads what the test process says on a pipe until
// the pipe ends, which is when the test process and every process forked from
// it are gone, then removes what carries the process's PID. "kept PATH" spares
// a failed test's directory; "done" says the process ended by itself, so that
// with INTRO_TEST_KEEP_TEMP=1 only the directories of one that died are kept;
// "display N PID" names an X server's lock and socket, removed once PID and
// the lock's process are gone and nothing listens on the socket.
const char watcherScript[] = R"sh(trap '' HUP INT
gone() {
  [ ! -e "/proc/$1" ] || [ "$(sed -n 's/.*) \(.\).*/\1/p' "/proc/$1/stat" 2>/dev/null)" = Z ]
}
listening() {
  grep -q " /tmp/.X11-unix/X$1\$" /proc/net/unix
}
watch() {
  kept='
' finished= displays=
  while IFS= read -r line; do
    case $line in
    done) finished=1 ;;
    kept\ *) kept="$kept${line#kept }
" ;;
    display\ *) displays="$displays ${line#display }" ;;
    esac
  done
  for path in "$root/intro-$tag-"*; do
    [ -e "$path" ] || continue
    case $kept in *"
$path
"*) continue ;; esac
    if [ "$keep" = 1 ] && [ -z "$finished" ]; then
      echo "$variable: kept $path: process $tag ended before its test did" >&2
    else
      rm -rf -- "$path"
    fi
  done
  for display in $displays; do
    number=${display%:*} server=${display#*:} lock=/tmp/.X${display%:*}-lock waited=0
    # stderr first: a lock the server never made is no line on the test's stderr
    while [ $waited -lt 50 ]; do
      holder=$(tr -d ' \n' 2>/dev/null <"$lock")
      gone "$server" && { [ -z "$holder" ] || gone "$holder"; } && ! listening "$number" && break
      sleep 0.1
      waited=$((waited + 1))
    done
    holder=$(tr -d ' \n' 2>/dev/null <"$lock")
    if [ -n "$holder" ] && gone "$holder"; then rm -f "$lock"; fi
    listening "$number" || rm -f "/tmp/.X11-unix/X$number"
  done
}
root=$1 tag=$2 keep=$3 variable=$4
watch <&3 3<&- >/dev/null &)sh";

enum class Scope { Test, Suite, Program };

struct MadeDirectory {
    std::string path;
    pid_t maker;
    Scope scope;
    const void* owner; // the TestInfo or TestSuite it belongs to
};

class MadeDirectories {
  public:
    static MadeDirectories& instance() {
        // Never destroyed: the listener and exit handlers may still call it.
        static MadeDirectories* made = new MadeDirectories;
        return *made;
    }

    std::string name(const std::string& purpose) {
        std::lock_guard<std::mutex> lock(mutex);
        startWatcher();
        return root + "/intro-" + std::to_string(tag) + "-" + purpose + "-XXXXXX";
    }

    std::string make(const std::string& purpose, Scope scope) {
        std::string path = name(purpose);
        if (!mkdtemp(path.data()))
            throw std::runtime_error("no temporary directory for " + purpose + " in " + root +
                                     ": " + std::strerror(errno));
        std::lock_guard<std::mutex> lock(mutex);
        listenToTheTests();
        const void* owner = nullptr;
        ::testing::UnitTest* tests = ::testing::UnitTest::GetInstance();
        if (scope == Scope::Test) {
            if (const ::testing::TestInfo* test = tests->current_test_info())
                owner = test;
            else if (const ::testing::TestSuite* suite = tests->current_test_suite())
                owner = suite, scope = Scope::Suite;
            else
                scope = Scope::Program;
        }
        made.push_back({path, getpid(), scope, owner});
        // Said now too: a test that ctest's timeout kills says nothing after.
        if (keep)
            std::fprintf(stderr, "%s: %s is kept if its test fails\n", keepVariable, path.c_str());
        return path;
    }

    void remove(const std::string& path) {
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto entry = made.begin(); entry != made.end(); ++entry) {
                if (entry->path != path)
                    continue;
                // Left for the scope's end, which keeps it if the test failed.
                if (keep)
                    return;
                made.erase(entry);
                break;
            }
        }
        std::error_code ignored;
        std::filesystem::remove_all(path, ignored);
    }

    void watchDisplay(int display, pid_t holder) {
        std::lock_guard<std::mutex> lock(mutex);
        startWatcher();
        tellWatcher("display " + std::to_string(display) + ":" + std::to_string(holder));
    }

    // The end of a test, suite or the program: what it made goes, or is kept
    // and named where it failed and INTRO_TEST_KEEP_TEMP=1.
    void end(Scope scope, const void* owner, bool failed, const std::string& what) {
        std::vector<std::string> ending;
        {
            std::lock_guard<std::mutex> lock(mutex);
            for (auto entry = made.begin(); entry != made.end();) {
                if (entry->scope == scope && entry->owner == owner && entry->maker == getpid()) {
                    ending.push_back(entry->path);
                    entry = made.erase(entry);
                } else {
                    ++entry;
                }
            }
        }
        for (const std::string& path : ending) {
            if (failed && keep) {
                std::fprintf(stderr, "%s: kept %s (%s failed)\n", keepVariable, path.c_str(),
                             what.c_str());
                tellWatcher("kept " + path);
            } else {
                std::error_code ignored;
                std::filesystem::remove_all(path, ignored);
            }
        }
    }

  private:
    MadeDirectories() : root(rootDirectory()), keep(keepingFailed()) {}

    void startWatcher() {
        if (watcherPipe >= 0)
            return;
        int fds[2];
        if (pipe2(fds, O_CLOEXEC) != 0)
            throw std::runtime_error("no pipe for the temporary directories' watcher");
        const std::string owner = std::to_string(getpid());
        const char* keepArgument = keep ? "1" : "0";
        const pid_t starter = fork();
        if (starter < 0)
            throw std::runtime_error("cannot fork the temporary directories' watcher");
        if (starter == 0) {
            // Only what is safe between fork and exec in a threaded process.
            if (fds[0] == 3)
                fcntl(3, F_SETFD, 0);
            else
                dup2(fds[0], 3);
            const int nothing = open("/dev/null", O_RDWR);
            dup2(nothing, 0);
            dup2(nothing, 1);
            // Nothing else of the test's: a pipe it waits to see end must end.
            if (syscall(SYS_close_range, 4u, ~0u, 0u) != 0)
                for (int fd = 4; fd < 4096; ++fd)
                    close(fd);
            // Out of the test's session and process group: what is sent to
            // them does not reach the watcher.
            setsid();
            execl("/bin/sh", "sh", "-c", watcherScript, "intro-temporary-watcher", root.c_str(),
                  owner.c_str(), keepArgument, keepVariable, static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[0]);
        // The starter leaves the watcher running and ends at once.
        int status = 0;
        while (waitpid(starter, &status, 0) < 0 && errno == EINTR) {
        }
        watcherPipe = fds[1];
        tag = getpid();
        std::atexit([] { instance().exited(); });
    }

    void tellWatcher(const std::string& line) {
        const std::string text = line + "\n";
        if (watcherPipe >= 0 && write(watcherPipe, text.data(), text.size()) < 0) {
        }
    }

    // A process that ends by itself, rather than a forked child leaving.
    void exited() {
        if (getpid() == tag)
            tellWatcher("done");
    }

    void listenToTheTests();

    std::mutex mutex;
    const std::string root;
    const bool keep;
    int watcherPipe = -1;
    pid_t tag = 0;
    bool listening = false;
    std::vector<MadeDirectory> made;
};

class ScopeEnds : public ::testing::EmptyTestEventListener {
    void OnTestEnd(const ::testing::TestInfo& test) override {
        MadeDirectories::instance().end(Scope::Test, &test, test.result()->Failed(),
                                        std::string(test.test_suite_name()) + "." + test.name());
    }
    void OnTestSuiteEnd(const ::testing::TestSuite& suite) override {
        MadeDirectories::instance().end(Scope::Suite, &suite, suite.Failed(), suite.name());
    }
    void OnTestProgramEnd(const ::testing::UnitTest& tests) override {
        MadeDirectories::instance().end(Scope::Program, nullptr, tests.Failed(),
                                        "the test program");
    }
};

// Registered with the first directory: only programs that make one listen.
void MadeDirectories::listenToTheTests() {
    if (listening)
        return;
    listening = true;
    ::testing::UnitTest::GetInstance()->listeners().Append(new ScopeEnds);
}

} // namespace

std::string makeTemporaryDirectory(const std::string& purpose) {
    return MadeDirectories::instance().make(purpose, Scope::Test);
}

std::string makeProcessTemporaryDirectory(const std::string& purpose) {
    return MadeDirectories::instance().make(purpose, Scope::Program);
}

std::string temporaryFileTemplate(const std::string& purpose) {
    return MadeDirectories::instance().name(purpose);
}

void removeDisplayFilesWhenGone(int display, pid_t holder) {
    MadeDirectories::instance().watchDisplay(display, holder);
}

void removeDirectory(const std::string& path) {
    if (!path.empty())
        MadeDirectories::instance().remove(path);
}

} // namespace testing_support
