// Limits the layer can see coming. Mesa's software renderer starts threads of
// its own when its first screen and context are made, and waits for ever for
// one it could not start (or crashes on a failed allocation); a limit on the
// user's processes, or on the address space, that leaves room for fewer
// threads than it wants is found out before, and the renderer asked for no
// more than fit, through LP_NUM_THREADS, which it reads as its screen is made.
#pragma once

#include <cstddef>

namespace layer {

// glibc reserves 64 MB of address space for each thread's own allocations, a
// limit on it is then used up by the renderer's threads: under one they all
// share the process's. Before any thread starts.
void shareMallocArenasUnderAddressLimit() noexcept;

// What the limits leave now.
struct LimitsRoom {
    // Threads that could be started beside the process's own, up to the number
    // asked, each with the default stack, while the renderer's address space
    // is held.
    int threads = 0;
    // The renderer's own address space (its driver and context) could be had.
    bool rendererFits = false;
};

// Tries it: holds `rendererBytes` of address space and starts up to
// `wantedThreads` threads at once, then lets all of them go.
LimitsRoom probeLimitsRoom(int wantedThreads, std::size_t rendererBytes) noexcept;

// The rasteriser threads to ask the renderer for: it makes two per thread (its
// rasterisers and its compute pool), `reserved` are kept for the layer's own
// (the display-mode guard, the bus workers), and never more than `wanted`.
int rendererThreadsThatFit(int threadsRoom, int reserved, int wanted) noexcept;

// What the renderer leaves of a limited address space may be too little for
// a library to make what the layer needs later (fontconfig matching the
// message box's font, which tells of a picture that failed after it): `make`
// is called under such a limit while there is room, just before the renderer
// is fitted. Set at the layer's start.
void makeBeforeTheRendererUnderAddressLimit(void (*make)()) noexcept;

// Once, before the first GLX call and before the display mode is changed:
// sizes the renderer's threads to what the limits leave. False, said on
// stderr, when not even a renderer without threads of its own fits in the
// address space; the display mode is then better left alone.
bool fitRendererToLimits() noexcept;

} // namespace layer
