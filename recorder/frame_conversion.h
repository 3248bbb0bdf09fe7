// The framebuffer's RGBA, rows bottom-up, turned into the pixels an output's
// encoder takes, plane after plane with no padding. Done where the frame is
// rendered, so the conversion runs on every core and less crosses to the encoder.
#pragma once

#include "recorder/output_formats.h"

#include <stddef.h>
#include <stdint.h>

extern "C" {
#include <libavutil/pixfmt.h>
}

// What the encoder of `format` is handed: the formats players take for the
// lossy videos, the framebuffer's own RGB for the lossless and picture ones,
// and for GIF a palette of the frame's own colours with the frame in it.
// The framebuffer's alpha is left out: on screen the window is opaque.
AVPixelFormat framePixelFormat(const OutputFormat& format);
size_t convertedFrameBytes(int width, int height, const OutputFormat& format);

bool startFrameConversion(int width, int height, const OutputFormat& format);
// False when the palette could not be made.
bool convertFrame(const uint8_t* rgbaBottomUp, uint8_t* converted);
void stopFrameConversion();
