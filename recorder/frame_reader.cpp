#include "recorder/frame_reader.h"

#include <atomic>

namespace {

// readFrame asks a plain function whether to give up: the user's stop, or
// the recorder's own once it wants no more frames.
bool (*userStopped)() = nullptr;
std::atomic<bool> readingAbandoned{false};

bool stoppedOrAbandoned() {
    return readingAbandoned.load() || userStopped();
}

FrameRead readOne(const RecordingPlan& plan, int from, std::vector<uint8_t>* frame,
                  RendererLines* lines) {
    const int deadline = plan.rendererDeadlineMilliseconds;
    if (!plan.piecesEncoded) {
        frame->resize(plan.frameBytes);
        return readFrame(from, frame->data(), frame->size(), deadline, stoppedOrAbandoned, lines);
    }
    EncodedFrameSize size = 0;
    FrameRead read = readFrame(from, reinterpret_cast<uint8_t*>(&size), sizeof size, deadline,
                               stoppedOrAbandoned, lines);
    // A process sends no more than its pixels would take, and PNG's worst
    // case (no prediction, nothing compressed) little more.
    if (read == FrameRead::Whole &&
        size > static_cast<uint64_t>(plan.framesPerPiece) * 2 * plan.frameBytes + 65536)
        return FrameRead::Ended;
    if (read == FrameRead::Whole) {
        frame->resize(size);
        read = readFrame(from, frame->data(), frame->size(), deadline, stoppedOrAbandoned, lines);
    }
    return read;
}

void readAll(FrameReader* reader, const RecordingPlan& plan, std::vector<int> pipes,
             RendererLines* lines) {
    FrameRead read = FrameRead::Whole;
    for (int64_t n = 0; n < plan.pieces; ++n) {
        std::vector<uint8_t> frame;
        {
            std::unique_lock<std::mutex> lock(reader->mutex);
            reader->changed.wait(lock,
                                 [reader] { return !reader->spare.empty() || reader->abandoned; });
            if (reader->abandoned)
                break;
            frame.swap(reader->spare.back());
            reader->spare.pop_back();
        }
        read = readOne(plan, pipes[static_cast<size_t>(pieceWorker(plan, n))], &frame, lines);
        if (read != FrameRead::Whole)
            break;
        std::lock_guard<std::mutex> lock(reader->mutex);
        reader->ready.push_back(std::move(frame));
        reader->changed.notify_all();
    }
    std::lock_guard<std::mutex> lock(reader->mutex);
    reader->ended = true;
    reader->end = read;
    reader->changed.notify_all();
}

} // namespace

void startFrameReader(FrameReader* reader, const RecordingPlan& plan, const std::vector<int>& pipes,
                      RendererLines* lines, bool (*stopped)(), size_t ahead) {
    userStopped = stopped;
    readingAbandoned = false;
    reader->spare.resize(ahead);
    reader->thread = std::thread(readAll, reader, plan, pipes, lines);
}

bool nextFrame(FrameReader* reader, std::vector<uint8_t>* frame) {
    std::unique_lock<std::mutex> lock(reader->mutex);
    reader->changed.wait(lock, [reader] { return !reader->ready.empty() || reader->ended; });
    if (reader->ready.empty())
        return false;
    // The caller's last frame is done with: its buffer is read into again.
    reader->spare.push_back(std::move(*frame));
    *frame = std::move(reader->ready.front());
    reader->ready.pop_front();
    reader->changed.notify_all();
    return true;
}

void stopFrameReader(FrameReader* reader) {
    {
        std::lock_guard<std::mutex> lock(reader->mutex);
        reader->abandoned = true;
        readingAbandoned = true;
        reader->changed.notify_all();
    }
    if (reader->thread.joinable())
        reader->thread.join();
}
