#include "recorder/frame_pipe.h"

#include <errno.h>
#include <poll.h>
#include <stdio.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>

namespace {

// Short enough that a stop signal landing just before a wait is not missed for long.
constexpr int sliceMilliseconds = 100;

int64_t nowMilliseconds() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<int64_t>(t.tv_sec) * 1000 + t.tv_nsec / 1000000;
}

void showLine(RendererLines* lines, const std::string& line) {
    if (std::find(lines->shown.begin(), lines->shown.end(), line) != lines->shown.end())
        return;
    lines->shown.push_back(line);
    fprintf(stderr, "%s\n", line.c_str());
}

} // namespace

void passOnLines(RendererLines* lines, bool toTheEnd) {
    if (lines->fd < 0)
        return;
    char buffer[4096];
    while (true) {
        const ssize_t got = read(lines->fd, buffer, sizeof buffer);
        if (got < 0 && errno == EINTR)
            continue;
        if (got == 0) {
            // Every writer gone and everything read: nothing more to wait for.
            close(lines->fd);
            lines->fd = -1;
        }
        if (got <= 0)
            break;
        lines->partial.append(buffer, static_cast<size_t>(got));
        size_t end;
        while ((end = lines->partial.find('\n')) != std::string::npos) {
            // Blank lines (some libraries end their warnings with one) say nothing.
            if (end > 0)
                showLine(lines, lines->partial.substr(0, end));
            lines->partial.erase(0, end + 1);
        }
    }
    if (toTheEnd && !lines->partial.empty()) {
        showLine(lines, lines->partial);
        lines->partial.clear();
    }
}

FrameRead readFrame(int frames, uint8_t* bytes, size_t size, int deadlineMilliseconds,
                    bool (*stopped)(), RendererLines* lines) {
    int64_t deadline = nowMilliseconds() + deadlineMilliseconds;
    while (size > 0) {
        if (stopped())
            return FrameRead::Stopped;
        pollfd waited[2] = {{frames, POLLIN, 0}, {lines->fd, POLLIN, 0}};
        const int64_t left = deadline - nowMilliseconds();
        if (left <= 0)
            return FrameRead::Stalled;
        const int ready = poll(waited, lines->fd >= 0 ? 2 : 1,
                               static_cast<int>(std::min<int64_t>(left, sliceMilliseconds)));
        if (ready < 0 && errno != EINTR)
            return FrameRead::Ended;
        if (ready <= 0)
            continue;
        if (waited[1].revents)
            passOnLines(lines, false);
        if (!waited[0].revents)
            continue;
        const ssize_t got = read(frames, bytes, size);
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            return FrameRead::Ended;
        bytes += got;
        size -= static_cast<size_t>(got);
        deadline = nowMilliseconds() + deadlineMilliseconds;
    }
    return FrameRead::Whole;
}
