#include "unprivileged_user.h"

#include "temporary_directory.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

#include <filesystem>
#include <stdexcept>
#include <system_error>

namespace testing_support {

namespace {

bool userRunsProcesses(uid_t user) {
    DIR* proc = opendir("/proc");
    if (!proc)
        return true;
    bool found = false;
    while (dirent* entry = readdir(proc)) {
        if (entry->d_name[0] < '0' || entry->d_name[0] > '9')
            continue;
        struct stat status;
        const std::string path = std::string("/proc/") + entry->d_name;
        if (stat(path.c_str(), &status) == 0 && status.st_uid == user)
            found = true;
    }
    closedir(proc);
    return found;
}

} // namespace

uid_t unusedUser() {
    uid_t user = 40000 + static_cast<uid_t>(getpid()) % 20000;
    while (userRunsProcesses(user))
        ++user;
    return user;
}

bool reachableByAnyUser(const std::string& path) {
    std::error_code failed;
    std::filesystem::path step = std::filesystem::absolute(path, failed);
    if (failed)
        return false;
    while (true) {
        struct stat status;
        if (stat(step.c_str(), &status) != 0 || !(status.st_mode & S_IXOTH))
            return false;
        if (step == step.root_path())
            return true;
        step = step.parent_path();
    }
}

std::string runnableByAnyUser(const std::string& executable) {
    const std::string directory = makeTemporaryDirectory("runnable");
    const std::string copy =
        directory + "/" + std::filesystem::path(executable).filename().string();
    std::error_code failed;
    std::filesystem::copy_file(executable, copy, failed);
    if (failed || chmod(directory.c_str(), 0755) != 0 || chmod(copy.c_str(), 0755) != 0)
        throw std::runtime_error("no copy of " + executable +
                                 " for another user: " + failed.message());
    if (!reachableByAnyUser(copy))
        throw std::runtime_error(copy + " cannot be reached by another user");
    return copy;
}

} // namespace testing_support
