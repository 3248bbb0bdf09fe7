#include "recorder/output_file.h"

#include <errno.h>
#include <fcntl.h>
#include <stdio.h>
#include <string.h>
#include <sys/stat.h>
#include <unistd.h>

namespace {

bool fail(std::string* error, const std::string& line) {
    *error = line;
    return false;
}

std::string folderOf(const std::string& path) {
    const size_t slash = path.find_last_of('/');
    if (slash == std::string::npos)
        return ".";
    return slash == 0 ? "/" : path.substr(0, slash);
}

// Written to as it is, not through a temporary file: what a rename cannot replace.
bool isWrittenDirectly(const std::string& path) {
    struct stat info;
    return stat(path.c_str(), &info) == 0 && (S_ISFIFO(info.st_mode) || S_ISCHR(info.st_mode));
}

std::string descriptorPath(int fd) {
    return "/proc/self/fd/" + std::to_string(fd);
}

std::string appearedMeanwhile(const RecordingPlan& plan) {
    return "'" + plan.output +
           "' was made by another program while recording; it is left as it is and this "
           "recording is not kept (--overwrite replaces it)";
}

// The named temporary file at the output's name, not replacing what is there.
int renameNoReplace(const std::string& from, const std::string& to) {
    if (renameat2(AT_FDCWD, from.c_str(), AT_FDCWD, to.c_str(), RENAME_NOREPLACE) == 0)
        return 0;
    if (errno != EINVAL && errno != ENOSYS)
        return -1;
    // A filesystem without the flag: a second name made only where none is, then the first one
    // gone.
    if (link(from.c_str(), to.c_str()) != 0)
        return -1;
    unlink(from.c_str());
    return 0;
}

} // namespace

bool outputPlaceIsFree(const RecordingPlan& plan, std::string* error) {
    struct stat info;
    if (lstat(plan.output.c_str(), &info) != 0)
        return true; // nothing there, or an unreachable folder the opening reports
    if (isWrittenDirectly(plan.output))
        return true;
    if (S_ISDIR(info.st_mode))
        return fail(error, "'" + plan.output + "' is a folder");
    if (!plan.overwrite)
        return fail(error, "'" + plan.output + "' exists; --overwrite (-y) replaces it");
    return true;
}

OutputOpening openOutputFile(OutputFile* file, const RecordingPlan& plan, bool (*stopped)(),
                             std::string* error) {
    if (isWrittenDirectly(plan.output)) {
        // A FIFO waits here for its reader; a stop signal interrupts the wait.
        while ((file->fd = open(plan.output.c_str(), O_WRONLY | O_CLOEXEC)) < 0 && errno == EINTR &&
               !stopped()) {
        }
        if (file->fd < 0 && errno == EINTR)
            return OutputOpening::Stopped;
        if (file->fd < 0) {
            fail(error, "cannot write '" + plan.output + "': " + strerror(errno));
            return OutputOpening::Failed;
        }
        file->direct = true;
        file->writtenAt = descriptorPath(file->fd);
        return OutputOpening::Opened;
    }
    // Unnamed, it needs /proc to be reopened by FFmpeg and linked at the end.
    if (access("/proc/self/fd", X_OK) == 0)
        file->fd = open(folderOf(plan.output).c_str(), O_TMPFILE | O_WRONLY | O_CLOEXEC, 0666);
    if (file->fd >= 0) {
        file->unnamed = true;
        file->writtenAt = descriptorPath(file->fd);
        return OutputOpening::Opened;
    }
    file->fd = open(plan.temporaryPath.c_str(),
                    O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0666);
    if (file->fd < 0) {
        // Told of the output: the temporary file is the recorder's business.
        fail(error, "cannot write '" + plan.output + "': " + strerror(errno));
        return OutputOpening::Failed;
    }
    file->leftBehind = plan.temporaryPath;
    file->writtenAt = plan.temporaryPath;
    return OutputOpening::Opened;
}

bool deliverOutputFile(OutputFile* file, const RecordingPlan& plan, std::string* error) {
    if (file->direct)
        return true;
    // A file replaced keeps its permissions, as one rewritten in place would;
    // a symlink replaced leaves the new file a new file's.
    struct stat old;
    if (plan.overwrite && lstat(plan.output.c_str(), &old) == 0 && S_ISREG(old.st_mode) &&
        fchmod(file->fd, old.st_mode & 07777) != 0)
        return fail(error, "cannot write '" + plan.output + "': " + strerror(errno));
    // On the disk before it has the name, so that a crash leaves the old file or the whole new one.
    if (fsync(file->fd) != 0)
        return fail(error, "cannot write '" + plan.output + "': " + strerror(errno));
    if (file->unnamed) {
        if (!plan.overwrite) {
            // linkat makes the name only where there is none.
            if (linkat(AT_FDCWD, descriptorPath(file->fd).c_str(), AT_FDCWD, plan.output.c_str(),
                       AT_SYMLINK_FOLLOW) == 0)
                return true;
            if (errno == EEXIST)
                return fail(error, appearedMeanwhile(plan));
            return fail(error, "cannot write '" + plan.output + "': " + strerror(errno));
        }
        // A link cannot replace a name; a rename of a named file can.
        if (linkat(AT_FDCWD, descriptorPath(file->fd).c_str(), AT_FDCWD, plan.temporaryPath.c_str(),
                   AT_SYMLINK_FOLLOW) != 0)
            return fail(error, "cannot write '" + plan.output + "': " + strerror(errno));
        file->leftBehind = plan.temporaryPath;
    }
    // rename replaces a symlink at the name itself, never what it points to.
    const int renamed = plan.overwrite ? rename(plan.temporaryPath.c_str(), plan.output.c_str())
                                       : renameNoReplace(plan.temporaryPath, plan.output);
    if (renamed != 0) {
        if (errno == EEXIST)
            return fail(error, appearedMeanwhile(plan));
        return fail(error, "cannot write '" + plan.output + "': " + strerror(errno));
    }
    file->leftBehind.clear();
    return true;
}

void closeOutputFile(OutputFile* file) {
    if (file->fd >= 0)
        close(file->fd);
    if (!file->leftBehind.empty())
        unlink(file->leftBehind.c_str());
    *file = OutputFile{};
}
