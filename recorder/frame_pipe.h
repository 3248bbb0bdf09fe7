// What the rendering processes send the recorder: each its frames on a pipe
// of its own, and all their lines on stderr through one pipe they share, so
// that a failure every process meets is shown once.
#pragma once

#include <stddef.h>
#include <stdint.h>

#include <string>
#include <vector>

// A piece the rendering process encoded itself (a frame's packet, or a
// stretch's) goes as its size in bytes, this many bytes in the machine's own
// order, then the bytes; any other frame as plan.frameBytes of pixels alone.
using EncodedFrameSize = uint64_t;

struct RendererLines {
    int fd = -1; // the read end, non-blocking
    std::string partial;
    std::vector<std::string> shown;
};

enum class FrameRead {
    Whole,
    Ended,   // the process closed its pipe first: it ended
    Stopped, // `stopped` held
    Stalled, // nothing came for deadlineMilliseconds
};

// One frame of `size` bytes from `frames`, passing on the processes' lines
// meanwhile. A stop signal interrupts the wait; the wait is in slices, so
// one that comes just before it is seen within one.
FrameRead readFrame(int frames, uint8_t* bytes, size_t size, int deadlineMilliseconds,
                    bool (*stopped)(), RendererLines* lines);
// The lines waiting in the pipe, each new one on stderr; the same line from
// several processes once. `toTheEnd`: with the writers gone, the last of them too.
void passOnLines(RendererLines* lines, bool toTheEnd);
