// Frames into a file through FFmpeg's libraries: the container and the
// encoder of the one output open.
#pragma once

#include "recorder/output_formats.h"

#include <stdint.h>
#include <string>

struct VideoOutputRequest {
    std::string path; // the file, or the folder of numbered PNG files
    const OutputFormat* format;
    int width;
    int height;
    int fps;
};

// Creates the file (or the folder) so that an output that cannot be written
// is known before anything is rendered.
bool openVideoOutput(const VideoOutputRequest& request, std::string* error);
// The encoder and the container's header.
bool startVideoEncoding(std::string* error);
// The next frame in time, as frame_conversion made it.
bool writeVideoFrame(const uint8_t* converted, std::string* error);
// The frames still in the encoder, and the container's end, so the file plays.
bool finishVideoOutput(std::string* error);
// Frees all of it; on every path, after finishing or instead of it.
void closeVideoOutput();
