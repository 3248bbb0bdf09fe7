// libFuzzer target: any command line through the recorder's parser, its
// arguments the input's NUL-separated pieces. An error is one line and leaves
// the options alone; a command line that records gives options within the
// bounds the usage states, which, written as a command line again, parse to
// the same.
#include "fuzz_check.h"
#include "recorder/output_formats.h"
#include "recorder/record_options.h"

#include <math.h>
#include <stdint.h>
#include <stdio.h>
#include <string.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

constexpr double longestSeconds = 24 * 3600.0;

bool operator==(const RecordOptions& a, const RecordOptions& b) {
    return a.output == b.output && a.numberedFrames == b.numberedFrames && a.format == b.format &&
           a.pictures == b.pictures && a.seconds == b.seconds && a.from == b.from &&
           a.seedGiven == b.seedGiven && a.seed == b.seed && a.fps == b.fps && a.jobs == b.jobs &&
           a.overwrite == b.overwrite && a.firstFrame == b.firstFrame &&
           a.frameCount == b.frameCount;
}

RecordOptions sentinel() {
    RecordOptions options;
    options.output = "sentinel";
    options.fps = -7;
    return options;
}

ParseOutcome parse(std::vector<std::string> arguments, RecordOptions* options, std::string* error) {
    arguments.insert(arguments.begin(), "intro-record");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    argv.push_back(nullptr);
    return parseRecordOptions(static_cast<int>(arguments.size()), argv.data(), options, error);
}

void checkRecording(const RecordOptions& o) {
    fuzzCheck(!o.output.empty(), "an output");
    fuzzCheck(o.format != nullptr, "a kind of output");
    if (o.numberedFrames)
        fuzzCheck(o.format == &numberedFramesFormat(), "--frames makes numbered PNG files");
    else
        fuzzCheck(o.format == outputFormatForPath(o.output), "the output's extension is its kind");
    fuzzCheck(o.fps >= 1 && o.fps <= 60 && 60 % o.fps == 0, "frames per second divide 60");
    fuzzCheck(o.format->timeUnits == 0 || o.format->timeUnits % o.fps == 0,
              "frame times fit the container's units");
    fuzzCheck(o.seconds > 0 && o.seconds <= longestSeconds, "a length above 0, up to a day");
    fuzzCheck(o.from >= 0 && o.from <= longestSeconds, "a start from 0 to a day");
    fuzzCheck(o.frameCount >= 1 && o.frameCount == llround(o.seconds * o.fps),
              "the frames of the length, at least one");
    fuzzCheck(o.firstFrame == llround(o.from * 60), "the start on the 60-per-second timeline");
    fuzzCheck(o.jobs >= 0 && o.jobs <= 1024, "0 to 1024 rendering processes");
    fuzzCheck(o.seedGiven || o.seed == 0, "a seed only when given");
}

std::string exactly(double value) {
    char text[40];
    snprintf(text, sizeof text, "%.17g", value);
    return text;
}

// The options as a command line, each one spelled out.
std::vector<std::string> commandLineOf(const RecordOptions& o) {
    std::vector<std::string> arguments = {
        "--seconds", exactly(o.seconds), "--from", exactly(o.from), "--fps", std::to_string(o.fps)};
    if (o.jobs)
        arguments.insert(arguments.end(), {"--jobs", std::to_string(o.jobs)});
    if (o.seedGiven)
        arguments.insert(arguments.end(), {"--seed", std::to_string(o.seed)});
    if (!o.pictures.empty())
        arguments.insert(arguments.end(), {"--pictures", o.pictures});
    if (o.overwrite)
        arguments.push_back("--overwrite");
    // An option's value is taken as it is; a lone output needs "--" before it
    // where it begins with '-'.
    if (o.numberedFrames)
        arguments.insert(arguments.end(), {"--frames", o.output});
    else
        arguments.insert(arguments.end(), {"--", o.output});
    return arguments;
}

} // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    std::vector<std::string> arguments;
    const char* text = reinterpret_cast<const char*>(data);
    for (size_t start = 0; start <= size;) {
        const void* nul = memchr(text + start, 0, size - start);
        const size_t end = nul ? static_cast<size_t>(static_cast<const char*>(nul) - text) : size;
        arguments.emplace_back(text + start, end - start);
        start = end + 1;
    }

    RecordOptions options = sentinel();
    std::string error;
    switch (parse(arguments, &options, &error)) {
    case ParseOutcome::Help:
        fuzzCheck(options == sentinel() && error.empty(), "help leaves the options alone");
        return 0;
    case ParseOutcome::Error:
        fuzzCheck(options == sentinel(), "an error leaves the options alone");
        fuzzCheck(!error.empty() && error.find('\n') == std::string::npos, "an error is one line");
        return 0;
    case ParseOutcome::Record:
        break;
    }
    fuzzCheck(error.empty(), "no error when recording");
    checkRecording(options);

    RecordOptions again = sentinel();
    fuzzCheck(parse(commandLineOf(options), &again, &error) == ParseOutcome::Record &&
                  again == options,
              "the options written as a command line parse to the same");
    // After "--" a --help is a name, not an option.
    if (std::find(arguments.begin(), arguments.end(), "--") != arguments.end())
        return 0;
    arguments.push_back("--help");
    fuzzCheck(parse(arguments, &again, &error) == ParseOutcome::Help,
              "--help after a whole command line asks for help");
    return 0;
}
