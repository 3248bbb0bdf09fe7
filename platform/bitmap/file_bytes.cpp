#include "bitmap/file_bytes.h"

#include <errno.h>
#include <fcntl.h>
#include <stdlib.h>
#include <sys/stat.h>
#include <unistd.h>

uint8_t* readFileBytes(const char* path, uint64_t maxBytes, size_t* size) {
    *size = 0;
    // Without O_NONBLOCK, opening a FIFO waits for a writer that may never come.
    const int fd = open(path, O_RDONLY | O_CLOEXEC | O_NONBLOCK);
    if (fd < 0)
        return nullptr;
    struct stat info;
    if (fstat(fd, &info) != 0 || !S_ISREG(info.st_mode) || info.st_size <= 0 ||
        static_cast<uint64_t>(info.st_size) > maxBytes) {
        close(fd);
        return nullptr;
    }
    // A regular file from here on: read it the ordinary, blocking way.
    const int flags = fcntl(fd, F_GETFL);
    if (flags < 0 || fcntl(fd, F_SETFL, flags & ~O_NONBLOCK) != 0) {
        close(fd);
        return nullptr;
    }
    const size_t expected = static_cast<size_t>(info.st_size);
    auto* bytes = static_cast<uint8_t*>(malloc(expected));
    if (!bytes) {
        close(fd);
        return nullptr;
    }
    // A file that shrinks while being read yields what was there.
    size_t got = 0;
    while (got < expected) {
        const ssize_t n = read(fd, bytes + got, expected - got);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            break;
        got += static_cast<size_t>(n);
    }
    close(fd);
    if (got == 0) {
        free(bytes);
        return nullptr;
    }
    *size = got;
    return bytes;
}
