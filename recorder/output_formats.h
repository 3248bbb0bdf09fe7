// What each kind of output is made of, chosen by the output's extension.
#pragma once

#include <string>

struct OutputFormat {
    const char* extension; // with the dot; empty for numbered PNG files
    const char* muxer;     // FFmpeg's name of the container
    const char* encoder;   // FFmpeg's name of the encoder
    // The encoder's options, "name=value:name=value" as FFmpeg parses them.
    const char* encoderOptions;
    int defaultFps;
    // The container stores frame times in whole 1/timeUnits of a second, so
    // only rates dividing it play as recorded; 0: any rate.
    int timeUnits;
};

// nullptr when the path's extension is none of the known ones.
const OutputFormat* outputFormatForPath(const std::string& path);
const OutputFormat& numberedFramesFormat();
// ".mp4, .webm, ..." for messages.
std::string knownOutputExtensions();
