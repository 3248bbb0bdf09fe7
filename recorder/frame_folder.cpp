#include "recorder/frame_folder.h"

#include <dirent.h>
#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <vector>

namespace {

bool fail(std::string* error, const std::string& line) {
    *error = line;
    return false;
}

// The frame files in an open folder, sorted.
bool frameFilesIn(int folder, std::vector<std::string>* names) {
    const int listed = dup(folder);
    if (listed < 0)
        return false;
    DIR* dir = fdopendir(listed);
    if (!dir) {
        close(listed);
        return false;
    }
    rewinddir(dir);
    while (const dirent* entry = readdir(dir))
        if (isFrameFileName(entry->d_name))
            names->push_back(entry->d_name);
    closedir(dir);
    std::sort(names->begin(), names->end());
    return true;
}

std::string frameFileName(int64_t number) {
    char name[40];
    snprintf(name, sizeof name, "frame-%06lld.png", static_cast<long long>(number));
    return name;
}

} // namespace

bool isFrameFileName(const std::string& name) {
    const std::string head = "frame-", tail = ".png";
    if (name.size() < head.size() + 6 + tail.size() || name.compare(0, head.size(), head) != 0 ||
        name.compare(name.size() - tail.size(), tail.size(), tail) != 0)
        return false;
    for (size_t i = head.size(); i < name.size() - tail.size(); ++i)
        if (name[i] < '0' || name[i] > '9')
            return false;
    return true;
}

bool frameFolderIsFree(const RecordingPlan& plan, std::string* error) {
    const int folder = open(plan.output.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        struct stat info;
        if (errno == ENOTDIR || (stat(plan.output.c_str(), &info) == 0 && !S_ISDIR(info.st_mode)))
            return fail(error, "'" + plan.output + "' is not a folder");
        return true; // not there yet, or unreachable: making it says why
    }
    std::vector<std::string> names;
    frameFilesIn(folder, &names);
    close(folder);
    if (!names.empty() && !plan.overwrite)
        return fail(error, "'" + plan.output + "' already holds " + std::to_string(names.size()) +
                               " frame files (" + names.front() +
                               ", ...); --overwrite (-y) removes them first");
    return true;
}

int openFrameFolder(const RecordingPlan& plan, std::string* error) {
    if (mkdir(plan.output.c_str(), 0777) != 0 && errno != EEXIST) {
        fail(error, "cannot make the folder '" + plan.output + "': " + strerror(errno));
        return -1;
    }
    const int folder = open(plan.output.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder < 0) {
        fail(error, "'" + plan.output + "' is not a folder");
        return -1;
    }
    if (faccessat(folder, ".", W_OK | X_OK, 0) != 0) {
        fail(error, "cannot write into '" + plan.output + "': " + strerror(errno));
        close(folder);
        return -1;
    }
    std::vector<std::string> names;
    if (plan.overwrite && frameFilesIn(folder, &names)) {
        // unlinkat removes a symlink of such a name itself, never its target.
        for (const std::string& name : names) {
            if (unlinkat(folder, name.c_str(), 0) != 0 && errno != ENOENT) {
                fail(error, "cannot remove '" + plan.output + "/" + name + "': " + strerror(errno));
                close(folder);
                return -1;
            }
        }
    }
    return folder;
}

bool writeFrameFile(int folder, const RecordingPlan& plan, int64_t number, const uint8_t* bytes,
                    size_t size, std::string* error) {
    const std::string name = frameFileName(number);
    const int fd =
        openat(folder, name.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (fd < 0) {
        if (errno == EEXIST)
            return fail(error, "'" + plan.output + "/" + name +
                                   "' was made by another program while recording");
        return fail(error, "cannot write '" + plan.output + "/" + name + "': " + strerror(errno));
    }
    while (size > 0) {
        const ssize_t written = write(fd, bytes, size);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0) {
            const int cause = written < 0 ? errno : ENOSPC;
            close(fd);
            return fail(error,
                        "cannot write '" + plan.output + "/" + name + "': " + strerror(cause));
        }
        bytes += written;
        size -= static_cast<size_t>(written);
    }
    if (close(fd) != 0)
        return fail(error, "cannot write '" + plan.output + "/" + name + "': " + strerror(errno));
    return true;
}
