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
// Frees all of it; on every path.
void stopFrameApartEncoder(FrameApartEncoder* encoder);
