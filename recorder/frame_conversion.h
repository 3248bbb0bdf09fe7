// The framebuffer's RGBA, rows bottom-up, turned into the frames the plan
// writes: its pixel format, the rendered picture scaled into its area of the
// written size, plane after plane with no padding. Done where the frame is
// rendered, so the conversion runs on every core and less crosses to the encoder.
#pragma once

#include "recorder/recording_plan.h"

#include <stdint.h>

struct SwsContext;
struct AVFrame;

struct FrameConversion {
    SwsContext* scaler = nullptr;
    // For a palette (GIF keeps one per frame, made of its own colours): the
    // frame as RGB before it, and after.
    AVFrame* rgb = nullptr;
    AVFrame* paletted = nullptr;
};

// The framebuffer's alpha is left out: on screen the window is opaque.
// False when FFmpeg has no such conversion; stopFrameConversion frees what was made.
bool startFrameConversion(FrameConversion* conversion, const RecordingPlan& plan);
// Into plan.frameBytes at `converted`; false when the palette could not be made.
bool convertFrame(FrameConversion* conversion, const RecordingPlan& plan,
                  const uint8_t* rgbaBottomUp, uint8_t* converted);
void stopFrameConversion(FrameConversion* conversion);
