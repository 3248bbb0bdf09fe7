// The rendering processes' frames read in the recording's order on a thread
// of its own, a few ahead of the encoder: while the encoder works on one
// frame (FFV1's slices and VP9's rows wait for one another inside it), the
// next frames are taken off the pipes, where a frame larger than its pipe
// had held its process back until the encoder was done.
#pragma once

#include "recorder/frame_pipe.h"
#include "recorder/recording_plan.h"

#include <stddef.h>
#include <stdint.h>

#include <condition_variable>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

struct FrameReader {
    std::thread thread;
    std::mutex mutex;
    std::condition_variable changed;
    std::deque<std::vector<uint8_t>> ready; // read, in order, not yet taken
    std::vector<std::vector<uint8_t>> spare;
    bool ended = false;               // the thread has stopped reading
    FrameRead end = FrameRead::Whole; // why: Whole once every frame was read
    bool abandoned = false;           // the recorder wants no more
};

// Starts reading the plan's pieces (frames, or stretches of them), piece n
// from pipes[pieceWorker(plan, n)], at most `ahead` of them waiting; `lines` is the
// thread's until stopFrameReader. A piece a process encoded itself is its
// packet (frame_pipe.h).
void startFrameReader(FrameReader* reader, const RecordingPlan& plan, const std::vector<int>& pipes,
                      RendererLines* lines, bool (*stopped)(), size_t ahead);
// The next frame into `frame`, whose old buffer the reader takes back; false
// when there is none, the reader's `end` saying why.
bool nextFrame(FrameReader* reader, std::vector<uint8_t>* frame);
// Ends the thread (within one of readFrame's waits) and waits for it.
void stopFrameReader(FrameReader* reader);
