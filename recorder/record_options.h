// The recorder's command line.
#pragma once

#include "recorder/output_formats.h"

#include <stdint.h>
#include <string>

struct RecordOptions {
    std::string output; // the video or animated picture, or the folder for --frames
    bool numberedFrames = false;
    const OutputFormat* format = nullptr;
    std::string pictures;  // empty: the current directory
    double seconds = 50.0; // one whole cycle
    double from = 0.0;     // where on the intro's timeline the recording starts
    bool seedGiven = false;
    uint32_t seed = 0;
    int fps = 0;            // 0 until parsed: the format's default
    int jobs = 0;           // rendering processes; 0: one per core
    bool overwrite = false; // an existing output (or frame files in the folder) may be replaced
    int64_t firstFrame = 0; // of the 60-per-second timeline
    int64_t frameCount = 0; // of the recording
};

enum class ParseOutcome { Record, Help, Error };

// Checks everything that can be checked before a file is touched; on Error,
// `error` is the one line to show.
ParseOutcome parseRecordOptions(int argc, char** argv, RecordOptions* options, std::string* error);
std::string recordUsage();
