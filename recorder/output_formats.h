// Every kind of output the recorder writes, one row each: what FFmpeg makes it
// with, how fast it plays by default, and the words the help text and the
// manual page give it. A new kind of output is one more row.
#pragma once

#include <stddef.h>

#include <string>

struct OutputFormat {
    const char* extension; // with the dot; empty for numbered PNG files
    const char* shownAs;   // what the help text and the manual page say after the extension
    const char* muxer;     // FFmpeg's name of the container; empty: a file a frame
    // Options are "name=value:name=value", as FFmpeg's dictionaries parse them.
    const char* muxerOptions;
    const char* encoder; // FFmpeg's name of the encoder
    const char* encoderOptions;
    // FFmpeg's name of the pixels the encoder is handed: the renderer's RGBA is
    // converted to them where the frame is drawn.
    const char* pixelFormat;
    int defaultFps;
    // The container stores frame times in whole 1/timeUnits of a second, so
    // only rates dividing it play as recorded; 0: any rate.
    int timeUnits;
    // The encoder keeps nothing from one frame to the next, so each rendering
    // process encodes its own frames and the recorder only writes them: the
    // work is spread over every core, and the bytes are the same whoever
    // encodes a frame.
    bool encodedApart;
    // Above 0: the encoder carries what it saw from frame to frame, but a
    // stretch of this many seconds of the recording may start afresh, so
    // each rendering process encodes whole stretches of its own and the
    // recorder strings them together (an animated WebP's frames, each
    // stretch opening with a whole picture).
    int stretchSeconds;
};

// The rows named by an extension, in the order the help text lists them.
struct OutputFormatRows {
    const OutputFormat* first;
    size_t count;
    const OutputFormat* begin() const { return first; }
    const OutputFormat* end() const { return first + count; }
};

OutputFormatRows outputFormats();
// nullptr when the path's extension is none of the known ones.
const OutputFormat* outputFormatForPath(const std::string& path);
const OutputFormat& numberedFramesFormat();

// The rates of the intro's timeline that give frames of whole 1/timeUnits of
// a second (all its divisors for 0), fastest first: "20, 10, 5, 4, 2, 1".
std::string ratesFitting(int timeUnits);
// ".mp4, .webm, ..." for messages.
std::string knownOutputExtensions();
// ".mp4 (H.264), ... or .gif (animated GIF)" for the help text.
std::string describedOutputExtensions();
// The same list as the manual page's source spells it, one troff line a word.
std::string manualPageOutputExtensions();
// The formats whose default rate or time unit differs from the timeline's:
// ".gif: 20, and one of 20, 10, 5, 4, 2, 1"; empty when there are none.
std::string ratesOfRestrictedFormats();
