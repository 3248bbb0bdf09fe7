// A rendering process's own encoder, for the formats whose frames are encoded
// apart (OutputFormat::encodedApart): each frame in, its one packet out, sent
// to the recorder in place of the frame's pixels.
#pragma once

#include "recorder/recording_plan.h"

#include <stdint.h>

#include <string>
#include <vector>

struct AVCodecContext;
struct AVFrame;
struct AVPacket;

struct FrameApartEncoder {
    AVCodecContext* encoder = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
};

bool startFrameApartEncoder(FrameApartEncoder* encoder, const RecordingPlan& plan,
                            std::string* error);
// Frame `number` of the recording, plan.frameBytes as frame_conversion made
// them, into `encoded` (its bytes replaced).
bool encodeFrameApart(FrameApartEncoder* encoder, const RecordingPlan& plan,
                      const uint8_t* converted, int64_t number, std::vector<uint8_t>* encoded,
                      std::string* error);
// A stretch of frames (OutputFormat::stretchSeconds) into one packet: begun
// with an encoder of its own, so it owes nothing to the stretch before.
bool beginStretch(FrameApartEncoder* encoder, const RecordingPlan& plan, std::string* error);
// Frame `number` of the recording into the stretch.
bool addStretchFrame(FrameApartEncoder* encoder, const RecordingPlan& plan,
                     const uint8_t* converted, int64_t number, std::string* error);
// The stretch's one packet into `encoded` (its bytes replaced).
bool endStretch(FrameApartEncoder* encoder, const RecordingPlan& plan,
                std::vector<uint8_t>* encoded, std::string* error);
// Frees all of it; on every path.
void stopFrameApartEncoder(FrameApartEncoder* encoder);
