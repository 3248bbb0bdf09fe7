// Frames into a file through FFmpeg's libraries: the container and the encoder
// of one output, as the plan describes them, held in a VideoOutput that every
// call is handed.
#pragma once

#include "recorder/recording_plan.h"

#include <stdint.h>
#include <string>

struct AVFormatContext;
struct AVStream;
struct AVCodecContext;
struct AVFrame;
struct AVPacket;
struct AVIOContext;

struct VideoOutput {
    AVFormatContext* container = nullptr; // none for numbered frames
    int frameFolder = -1;                 // theirs, instead
    // A format encoded in stretches: the file they are strung into, instead.
    AVIOContext* stretchFile = nullptr;
    int64_t stretchesWritten = 0;
    AVStream* stream = nullptr;
    AVCodecContext* encoder = nullptr;
    AVFrame* frame = nullptr; // the next frame's planes, for the encoder
    AVPacket* packet = nullptr;
    int64_t nextPts = 0; // in the encoder's time base, 1/fps: the frame's number
};

// Opens the file at `writtenAt`, where the output file put it (or makes and
// opens the folder of numbered frames), so that an output that cannot be written is known before
// anything is rendered.
bool openVideoOutput(VideoOutput* output, const RecordingPlan& plan, const std::string& writtenAt,
                     std::string* error);
// The plan's encoder, opened with the format's options; `globalHeader`: its
// headers in extradata, for the container. Freed by the caller, also when it failed.
bool openFrameEncoder(const RecordingPlan& plan, bool globalHeader, AVCodecContext** encoder,
                      std::string* error);
// The encoder and the container's header.
bool startVideoEncoding(VideoOutput* output, const RecordingPlan& plan, std::string* error);
// The next frame in time, plan.frameBytes as frame_conversion made them.
bool writeVideoFrame(VideoOutput* output, const RecordingPlan& plan, const uint8_t* converted,
                     std::string* error);
// The next piece in time, encoded by a rendering process: `size` bytes of
// one packet, a frame's (plan.format's encodedApart) or a stretch's.
bool writeEncodedPiece(VideoOutput* output, const RecordingPlan& plan, const uint8_t* encoded,
                       size_t size, std::string* error);
// The frames still in the encoder, and the container's end, so the file plays.
bool finishVideoOutput(VideoOutput* output, const RecordingPlan& plan, std::string* error);
// Frees all of it; on every path, after finishing or instead of it.
void closeVideoOutput(VideoOutput* output);
