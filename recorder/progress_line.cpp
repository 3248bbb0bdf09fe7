#include "recorder/progress_line.h"

#include <stdio.h>
#include <time.h>
#include <unistd.h>

namespace {

double now() {
    timespec t;
    clock_gettime(CLOCK_MONOTONIC, &t);
    return static_cast<double>(t.tv_sec) + static_cast<double>(t.tv_nsec) / 1e9;
}

} // namespace

ProgressLine startProgressLine(int64_t totalFrames) {
    return {isatty(STDERR_FILENO) == 1, totalFrames, now(), 0.0};
}

void showProgress(ProgressLine* progress, int64_t framesDone) {
    if (!progress->shown)
        return;
    const double t = now();
    // A few times a second is enough to read, and costs nothing.
    if (framesDone < progress->total && t - progress->lastShown < 0.25)
        return;
    progress->lastShown = t;
    const double elapsed = t - progress->started;
    const double rate = elapsed > 0 ? static_cast<double>(framesDone) / elapsed : 0.0;
    const long left =
        rate > 0 ? static_cast<long>(static_cast<double>(progress->total - framesDone) / rate + 0.5)
                 : 0;
    fprintf(stderr, "\rframe %lld of %lld, %.1f frames/s, %ld:%02ld left\033[K",
            static_cast<long long>(framesDone), static_cast<long long>(progress->total), rate,
            left / 60, left % 60);
    fflush(stderr);
}

void endProgressLine(ProgressLine* progress) {
    if (progress->shown)
        fputc('\n', stderr);
    progress->shown = false;
}
