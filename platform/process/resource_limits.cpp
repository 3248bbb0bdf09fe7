#include "process/resource_limits.h"

#include <errno.h>
#include <fcntl.h>
#include <malloc.h>
#include <pthread.h>
#include <sys/mman.h>
#include <sys/resource.h>
#include <unistd.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace layer {

namespace {

// Mesa's software renderer (llvmpipe), measured with the threads' allocations
// shared and no rasteriser threads, after this probe, to its first frame drawn
// fullscreen: 22.3 needs 240 MB more than the presentation holds here (18 MB),
// 25.0 needs 264 MB (over 15 MB) and dies in its first draw with less; the
// larger, with 8 MB to spare, since one release cannot be told from the other
// before the first GLX call. Each rasteriser thread (two threads) adds about
// 16 MB, their stacks, which the probe's own threads hold.
const std::size_t rendererAddressSpace = std::size_t{272} << 20;
// The display-mode guard and the bus workers, which start after the renderer.
const int reservedForTheLayer = 3;
// More than any core count asks for; the probe's threads live on its stack.
const int mostThreadsTried = 256;

void* waitForRelease(void* gate) {
    const int fd = *static_cast<int*>(gate);
    char byte = 0;
    while (read(fd, &byte, 1) < 0 && errno == EINTR) {
    }
    return nullptr;
}

// Mesa's own choice without LP_NUM_THREADS: one rasteriser per core, none on one.
int renderersDefaultThreads() {
    const long cores = sysconf(_SC_NPROCESSORS_ONLN);
    return cores > 1 ? static_cast<int>(std::min<long>(cores, mostThreadsTried / 2)) : 0;
}

// The user's LP_NUM_THREADS where it is a number, else -1.
int askedThreads() {
    const char* asked = std::getenv("LP_NUM_THREADS");
    if (!asked || !*asked)
        return -1;
    char* end = nullptr;
    const long value = std::strtol(asked, &end, 10);
    if (*end || value < 0)
        return -1;
    return static_cast<int>(std::min<long>(value, mostThreadsTried / 2));
}

bool addressSpaceLimited() {
    struct rlimit limit;
    return getrlimit(RLIMIT_AS, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY;
}

} // namespace

void shareMallocArenasUnderAddressLimit() noexcept {
    if (addressSpaceLimited())
        mallopt(M_ARENA_MAX, 1);
}

LimitsRoom probeLimitsRoom(int wantedThreads, std::size_t rendererBytes) noexcept {
    LimitsRoom room;
    void* held = MAP_FAILED;
    if (rendererBytes > 0)
        held = mmap(nullptr, rendererBytes, PROT_NONE, MAP_PRIVATE | MAP_ANONYMOUS | MAP_NORESERVE,
                    -1, 0);
    room.rendererFits = rendererBytes == 0 || held != MAP_FAILED;
    int gate[2];
    if (pipe2(gate, O_CLOEXEC) != 0) {
        if (held != MAP_FAILED)
            munmap(held, rendererBytes);
        return room;
    }
    pthread_t threads[mostThreadsTried];
    const int wanted = std::clamp(wantedThreads, 0, mostThreadsTried);
    int started = 0;
    while (started < wanted &&
           pthread_create(&threads[started], nullptr, waitForRelease, &gate[0]) == 0)
        ++started;
    // Every waiting read ends once the writing end is gone.
    close(gate[1]);
    for (int i = 0; i < started; ++i)
        pthread_join(threads[i], nullptr);
    close(gate[0]);
    if (held != MAP_FAILED)
        munmap(held, rendererBytes);
    room.threads = started;
    return room;
}

int rendererThreadsThatFit(int threadsRoom, int reserved, int wanted) noexcept {
    const int left = threadsRoom - reserved;
    return std::clamp(left / 2, 0, std::max(wanted, 0));
}

namespace {
void (*madeBeforeTheRenderer)() = nullptr;
} // namespace

void makeBeforeTheRendererUnderAddressLimit(void (*make)()) noexcept {
    madeBeforeTheRenderer = make;
}

bool fitRendererToLimits() noexcept {
    static bool fitted = false;
    static bool fits = true;
    if (fitted)
        return fits;
    fitted = true;
    if (addressSpaceLimited() && madeBeforeTheRenderer)
        madeBeforeTheRenderer();
    const int asked = askedThreads();
    const int wanted = asked >= 0 ? asked : renderersDefaultThreads();
    const LimitsRoom room = probeLimitsRoom(2 * wanted + reservedForTheLayer, rendererAddressSpace);
    fits = room.rendererFits;
    const int threads =
        fits ? rendererThreadsThatFit(room.threads, reservedForTheLayer, wanted) : 0;
    if (threads < wanted) {
        char value[16];
        std::snprintf(value, sizeof value, "%d", threads);
        setenv("LP_NUM_THREADS", value, 1);
    }
    if (!fits)
        std::fprintf(stderr,
                     "intro: the address-space limit leaves too little for the OpenGL renderer "
                     "(it needs about %zu MB)\n",
                     rendererAddressSpace >> 20);
    return fits;
}

} // namespace layer
