#include "temporary_directory.h"

#include <stdlib.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>
#include <vector>

namespace testing_support {

namespace {

// Every directory a test process made goes when the process ends, however the
// test left it; a forked child that exits leaves its parent's alone.
class MadeDirectories {
  public:
    ~MadeDirectories() {
        if (getpid() != owner)
            return;
        for (const std::string& path : paths)
            removeDirectory(path);
    }
    void add(const std::string& path) { paths.push_back(path); }

  private:
    pid_t owner = getpid();
    std::vector<std::string> paths;
};

MadeDirectories& madeDirectories() {
    static MadeDirectories made;
    return made;
}

} // namespace

std::string makeTemporaryDirectory(const std::string& purpose) {
    MadeDirectories& made = madeDirectories();
    std::string pattern = "/tmp/intro-" + purpose + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        throw std::runtime_error("no temporary directory for " + purpose);
    made.add(pattern);
    return pattern;
}

void removeDirectory(const std::string& path) {
    std::error_code ignored;
    if (!path.empty())
        std::filesystem::remove_all(path, ignored);
}

} // namespace testing_support
