// One recording settled before anything is opened: what is drawn, what is
// written and which frames. Made once from the command line and handed to
// the encoder and to every rendering process, which take nothing else from it.
#pragma once

#include "recorder/output_formats.h"
#include "recorder/record_options.h"
#include "recorder/stop_signals.h"

#include <stddef.h>
#include <stdint.h>

#include <string>

extern "C" {
#include <libavutil/pixfmt.h>
}

struct PictureSize {
    int width;
    int height;
};

// Where the rendered picture is put in a written frame; the rest is black.
struct PictureArea {
    int x;
    int y;
    int width;
    int height;
};

// Frames of the intro's timeline (timelineFrameRate a second).
struct FrameRange {
    int64_t first;
    int64_t stride; // from one frame of the range to the next
    int64_t count;
};

struct RecordingPlan {
    std::string output; // the file, or the folder of numbered PNG files
    const OutputFormat* format;
    // An existing output (or frame files) may be replaced; without it, refused.
    bool overwrite;
    // The hidden file beside the output, named after it and this process,
    // that the recording is written to where the folder cannot hold an
    // unnamed one (O_TMPFILE), and that the output takes the place of.
    std::string temporaryPath;
    StopSignalRows stopSignals; // caught by the recorder, ignored by its rendering processes
    // A rendering process that sends nothing for so long has stopped answering.
    int rendererDeadlineMilliseconds;
    std::string pictures; // folder of the five pictures; empty: the current one
    // The private folder of the pictures decoded once, which the rendering
    // processes load instead (picture_snapshot.h); empty: `pictures` itself.
    std::string picturesDecoded;
    uint32_t seed;
    int fps;
    FrameRange frames; // the whole recording, in the order it is written
    // What a rendering process sends at a time, in turn: a frame, or for a
    // format encoded in stretches a stretch of this many frames (the last
    // one shorter).
    int64_t framesPerPiece;
    int64_t pieces;
    // Each piece is sent encoded, its size first (frame_pipe.h), where
    // otherwise a frame goes as frameBytes of pixels.
    bool piecesEncoded;
    int cores;                 // those this process may run on
    int jobs;                  // rendering processes, each drawing every jobs-th frame
    int rendererThreads;       // Mesa's rasteriser threads in each of them; 0: none beside it
    PictureSize rendered;      // the framebuffer the scene draws into
    PictureSize written;       // the frames of the file
    PictureArea area;          // the rendered picture's place in a written frame
    AVPixelFormat pixelFormat; // what the encoder is handed
    // One written frame in that pixel format, planes after one another with no
    // padding: what a rendering process sends and the recorder reads.
    size_t frameBytes;
};

// `cores`: those this process may run on. False, with the one line to show,
// when FFmpeg does not know the format's pixel format.
bool makeRecordingPlan(const RecordOptions& options, uint32_t seed, int cores, RecordingPlan* plan,
                       std::string* error);
// What one rendering process needs beside the pictures (its context, Mesa,
// the scene's buffers), measured with the sample pictures.
constexpr uint64_t rendererBaseBytes = uint64_t{80} << 20;
// What one rendering process needs with pictures of these sizes: each one's
// texture with its mipmaps held, and while the largest is loaded, its
// layer's copy, the scene's and the mipmaps GLU builds (measured: 4.5 GB for
// one picture of 16384 x 16384, 1.9 GB for five of 8000 x 6000).
uint64_t rendererBytes(const uint32_t* widths, const uint32_t* heights, int pictures);
// Lowers plan->jobs to as many rendering processes as `availableBytes` holds
// at `bytesPerRenderer` each (at least one). The line to show when --jobs
// asked for more (`jobsAsked`, 0 for the default) than the plan then has,
// saying why; empty otherwise.
std::string boundJobsByMemory(RecordingPlan* plan, int jobsAsked, uint64_t bytesPerRenderer,
                              uint64_t availableBytes);
// The frames rendering process `worker` (0 to jobs - 1) draws where a piece
// is a frame: the recording's worker-th, then every jobs-th after it.
FrameRange workerFrames(const RecordingPlan& plan, int worker);
// The recording's frames in piece `piece`: its first, and how many.
FrameRange pieceFrames(const RecordingPlan& plan, int64_t piece);
// The rendering process that makes piece `piece`. The pieces go out in
// rounds, one a process; where a piece is a frame, piece n is process
// n % jobs's. Stretches go round one process further each round: the
// slides change every 10 s, and in stretches of 2 s on 5 processes the
// first process had made every stretch of a slide change, the costliest.
int pieceWorker(const RecordingPlan& plan, int64_t piece);
// Of process `worker`'s pieces, the one of round `round`; plan.pieces or
// more past its last.
int64_t workerPiece(const RecordingPlan& plan, int worker, int64_t round);
