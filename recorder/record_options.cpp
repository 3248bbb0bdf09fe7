#include "recorder/record_options.h"

#include "recorder/scene_clock.h"

#include <errno.h>
#include <math.h>
#include <stdio.h>
#include <stdlib.h>
#include <string.h>

namespace {

// A paragraph broken into lines of at most `width` columns, each after `indent`
// spaces but the first, which follows what stands before it.
std::string wrapped(const std::string& text, size_t firstColumn, size_t indent) {
    constexpr size_t width = 78;
    std::string lines;
    size_t column = firstColumn;
    size_t start = 0;
    while (start < text.size()) {
        size_t space = text.find(' ', start);
        if (space == std::string::npos)
            space = text.size();
        const std::string word = text.substr(start, space - start);
        const bool firstOfLine = column == firstColumn && lines.empty();
        if (!firstOfLine && column + 1 + word.size() > width) {
            lines += "\n" + std::string(indent, ' ');
            column = indent;
        } else if (!firstOfLine) {
            lines += ' ';
            ++column;
        }
        lines += word;
        column += word.size();
        start = space + 1;
    }
    return lines + "\n";
}

// An option's line: its name and value in the first 17 columns, then what it does.
std::string optionLine(const char* option, const std::string& text) {
    std::string line = std::string("  ") + option;
    line.resize(17, ' ');
    return line + wrapped(text, line.size(), line.size());
}

std::string usageText() {
    const std::string rate = std::to_string(timelineFrameRate);
    const std::string restricted = ratesOfRestrictedFormats();
    return "Usage: intro-record [OPTION]... OUTPUT\n"
           "       intro-record [OPTION]... --frames DIR\n" +
           wrapped("Renders the intro frame by frame, with no display, into OUTPUT: a video or "
                   "an animated picture chosen by its extension, " +
                       describedOutputExtensions() + "; or numbered PNG files in DIR.",
                   0, 0) +
           "\n"
           "  --seconds S    length of the recording (default 50, one whole cycle)\n"
           "  --from S       start S seconds into the intro, as if it had run until then\n"
           "  --seed N       the seed of the roses' random petals (default: the system's\n"
           "                 millisecond tick count, as the intro seeds them); the seed\n"
           "                 used is printed, so a recording can be made again\n" +
           optionLine("--fps N", "frames per second, a divisor of " + rate + " (default " + rate +
                                     (restricted.empty() ? "" : "; " + restricted) + ")") +
           "  --pictures DIR the folder of the five pictures (default: the current one)\n"
           "  --frames DIR   numbered PNG files frame-000000.png, ... in DIR instead\n"
           "  --jobs N       rendering processes (default: one per core); never more than\n"
           "                 the frames, nor than the free memory holds for the pictures\n"
           "  -y, --overwrite\n" +
           optionLine("", "replace an existing OUTPUT, or the frame-NNNNNN.png files already "
                          "in DIR; without it an existing one is refused") +
           "  --help         this text\n"
           "  --             ends the options: OUTPUT may then begin with '-'\n"
           "Options take their value as --seconds 5 or --seconds=5.\n"
           "\n"
           "Frame n is the picture the intro draws n / fps seconds after --from.\n"
           "\n" +
           wrapped("OUTPUT is written to a new hidden file beside it and takes its name only "
                   "once the recording is whole: a run that fails leaves an existing file as it "
                   "was. An existing OUTPUT is refused, before anything is rendered, unless "
                   "--overwrite; so is a file that appears at its name while recording. A FIFO "
                   "or a device is written directly.",
                   0, 0) +
           "\n"
           "Exit status:\n"
           "  0    the recording is complete\n"
           "  1    it could not be written or rendered; an existing OUTPUT is left as it was\n"
           "  2    a bad command line, or an existing OUTPUT or frame files without -y\n"
           "  129, 130, 143\n"
           "       stopped by SIGHUP, SIGINT (Ctrl+C) or SIGTERM: the recording ends at the\n"
           "       last whole frame; stopped before the first, nothing is written\n";
}

// The longest recording and the latest start: a day, far past any use, and
// frame numbers that stay exact.
constexpr double longestSeconds = 24 * 3600.0;

// Takes the text only if all of it is a number: "5s" and "" are refused, and so are "inf" and
// "nan", which strtod accepts. The range checks of the callers can therefore rely on a finite
// value.
bool parseSeconds(const char* text, double* value) {
    // strtod sets errno on a range error but doesn't clear it on success, so an older error would
    // look like a new one.
    errno = 0;
    char* end = nullptr;
    *value = strtod(text, &end);
    return errno == 0 && end != text && *end == '\0' && isfinite(*value);
}

// Both limits are included. The value is written even when the result is false, so a caller must
// not use it then. A number too long for long long is refused through errno.
bool parseWhole(const char* text, long long low, long long high, long long* value) {
    errno = 0;
    char* end = nullptr;
    *value = strtoll(text, &end, 10);
    return errno == 0 && end != text && *end == '\0' && *value >= low && *value <= high;
}

// An argument as an error's line shows it: control characters, a newline among
// them, as \xHH, so that the line stays one line.
std::string shown(const std::string& argument) {
    std::string text;
    for (const char c : argument) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7f) {
            char escaped[5];
            snprintf(escaped, sizeof escaped, "\\x%02x", byte);
            text += escaped;
        } else {
            text += c;
        }
    }
    return text;
}

ParseOutcome bad(std::string* error, const std::string& line) {
    *error = line;
    return ParseOutcome::Error;
}

} // namespace

std::string recordUsage() {
    return usageText();
}

ParseOutcome parseRecordOptions(int argc, char** argv, RecordOptions* options, std::string* error) {
    RecordOptions o;
    bool outputGiven = false;
    bool optionsEnded = false;
    for (int i = 1; i < argc; ++i) {
        std::string arg = argv[i];
        if (!optionsEnded && arg == "--") {
            // What follows is the output, even a name that begins with '-'.
            optionsEnded = true;
            continue;
        }
        const bool isOption = !optionsEnded && arg.size() > 1 && arg[0] == '-';
        // --name=value, as GNU tools take it, beside --name value.
        const size_t equals = arg.find('=');
        const bool valueAttached =
            isOption && arg.compare(0, 2, "--") == 0 && equals != std::string::npos;
        std::string attached;
        if (valueAttached) {
            attached = arg.substr(equals + 1);
            arg.erase(equals);
        }
        if (isOption && (arg == "--help" || arg == "-h" || arg == "--overwrite" || arg == "-y")) {
            if (valueAttached)
                return bad(error, arg + " takes no value");
            if (arg == "--help" || arg == "-h")
                return ParseOutcome::Help;
            o.overwrite = true;
            continue;
        }
        if (isOption) {
            if (arg != "--seconds" && arg != "--from" && arg != "--seed" && arg != "--fps" &&
                arg != "--pictures" && arg != "--frames" && arg != "--jobs")
                return bad(error, "unknown option " + shown(arg) + " (see --help)");
            if (!valueAttached && i + 1 >= argc)
                return bad(error, arg + " needs a value");
            const std::string valueText = valueAttached ? attached : std::string(argv[++i]);
            const char* value = valueText.c_str();
            long long whole = 0;
            if (arg == "--seconds") {
                if (!parseSeconds(value, &o.seconds) || o.seconds <= 0 ||
                    o.seconds > longestSeconds)
                    return bad(error, "--seconds takes a number of seconds above 0 and up to " +
                                          std::to_string(static_cast<int>(longestSeconds)) +
                                          ", not '" + shown(value) + "'");
            } else if (arg == "--from") {
                if (!parseSeconds(value, &o.from) || o.from < 0 || o.from > longestSeconds)
                    return bad(error, "--from takes a number of seconds from 0 to " +
                                          std::to_string(static_cast<int>(longestSeconds)) +
                                          ", not '" + shown(value) + "'");
            } else if (arg == "--seed") {
                if (!parseWhole(value, 0, 0xffffffffLL, &whole))
                    return bad(error, std::string("--seed takes a whole number from 0 to "
                                                  "4294967295, not '") +
                                          shown(value) + "'");
                o.seedGiven = true;
                o.seed = static_cast<uint32_t>(whole);
            } else if (arg == "--fps") {
                if (!parseWhole(value, 1, timelineFrameRate, &whole) ||
                    timelineFrameRate % whole != 0)
                    return bad(error, "--fps takes a divisor of " +
                                          std::to_string(timelineFrameRate) + " (" +
                                          ratesFitting(0) + "), not '" + shown(value) + "'");
                o.fps = static_cast<int>(whole);
            } else if (arg == "--jobs") {
                if (!parseWhole(value, 1, 1024, &whole))
                    return bad(error,
                               std::string("--jobs takes a whole number from 1 to 1024, not '") +
                                   shown(value) + "'");
                o.jobs = static_cast<int>(whole);
            } else if (arg == "--pictures") {
                o.pictures = value;
            } else if (arg == "--frames") {
                if (outputGiven)
                    return bad(error, "give either an output file or --frames DIR, not both");
                o.output = value;
                o.numberedFrames = true;
                outputGiven = true;
            }
            continue;
        }
        if (outputGiven)
            return bad(error, o.numberedFrames
                                  ? "give either an output file or --frames DIR, not both"
                                  : "one output only, not also '" + shown(arg) + "'");
        o.output = arg;
        outputGiven = true;
    }
    if (!outputGiven || o.output.empty())
        return bad(error, "no output given (see --help)");
    if (o.numberedFrames) {
        o.format = &numberedFramesFormat();
    } else {
        o.format = outputFormatForPath(o.output);
        if (!o.format)
            return bad(error, "unknown kind of output '" + shown(o.output) +
                                  "': the known extensions are " + knownOutputExtensions());
    }
    if (o.fps == 0)
        o.fps = o.format->defaultFps;
    if (o.format->timeUnits && o.format->timeUnits % o.fps != 0)
        return bad(error, std::string(o.format->extension) + " stores frame times in 1/" +
                              std::to_string(o.format->timeUnits) + " s, so --fps must be one of " +
                              ratesFitting(o.format->timeUnits) + ", not " + std::to_string(o.fps));
    o.firstFrame = llround(o.from * timelineFrameRate);
    o.frameCount = llround(o.seconds * o.fps);
    if (o.frameCount < 1)
        return bad(error, "--seconds " + std::to_string(o.seconds) + " is less than one frame");
    *options = o;
    return ParseOutcome::Record;
}
