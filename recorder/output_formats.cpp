#include "recorder/output_formats.h"

#include "recorder/scene_clock.h"

#include <strings.h>

namespace {

// Players take H.264 and VP9 as YUV 4:2:0; the lossless and picture formats
// keep the framebuffer's RGB (FFV1 as 32-bit words, which on a little-endian
// machine are B, G, R, 0 in memory); GIF gets a palette of each frame's own colours.
// H.264's faststart lets a web player begin an .mp4 before it has all of it.
// VP9 at libvpx's real-time speed: 0.6 dB less and a third more bytes for three
// times the speed. FFV1 level 3 with slices encodes on every core and checks
// each slice. FFmpeg's animated-WebP encoder runs on one thread, which on 5
// cores had held the recording to twice the time of its floor: each
// rendering process encodes stretches of 2 s of its own, each opening with a
// whole picture, and the recorder strings them together itself (FFmpeg's
// WebP writer takes one animation); 6.5 % more bytes for a whole cycle, 10 %
// for the README's preview (1 s stretches: 13 and 19 %). Animated pictures
// loop for ever, as the intro does. GIF counts frame times in hundredths of a
// second; 60 frames per second is not among them, so its default is the
// nearest rate that is.
// Every encoder's thread count (and x264's frame threads, VP9's tile columns,
// FFV1's slices) is fixed here, never taken from the cores: x264 and libvpx
// make other bytes with other counts, and the same seed and options must give
// the same file on any machine. Four threads keep a two-core machine busy
// beside the rendering processes and are all an encoder of these sizes uses
// on many; FFV1's threads share out its slices without changing them.
const OutputFormat formats[] = {
    {".mp4", "H.264", "mp4", "movflags=+faststart", "libx264",
     "preset=veryfast:crf=18:threads=4:x264-params=sliced-threads=0", "yuv420p", timelineFrameRate,
     0, false, 0},
    {".webm", "VP9", "webm", "", "libvpx-vp9",
     "crf=30:b=0:deadline=realtime:cpu-used=8:row-mt=1:tile-columns=1:threads=4", "yuv420p",
     timelineFrameRate, 0, false, 0},
    {".mkv", "FFV1, lossless", "matroska", "", "ffv1", "level=3:slices=16:slicecrc=1:threads=8",
     "bgr0", timelineFrameRate, 0, false, 0},
    {".webp", "animated WebP", "webp", "", "libwebp_anim", "quality=80:threads=1", "yuv420p",
     timelineFrameRate, 0, false, 2},
    {".gif", "animated GIF", "gif", "loop=0", "gif", "threads=1", "pal8", 20, 100, false, 0},
};

// No container: the recorder writes each PNG packet as a file of its own,
// numbered from 0 as the frames of the timeline are. Each pixel as its
// difference from the one to its left (PNG's sub filter), at zlib's fastest
// level: half the CPU of no filter at zlib's default level, and 7 % fewer
// bytes (Paeth's filter at the default level: 20 % fewer again for 5 times
// the CPU). Measured on 360 frames of the intro.
const char* const pngOptions = "pred=sub:compression_level=1:threads=1";
const OutputFormat numberedFrames = {
    "", "", "", "", "png", pngOptions, "rgb24", timelineFrameRate, 0, true, 0};

std::string joined(const std::string& list, const std::string& item) {
    return list.empty() ? item : list + ", " + item;
}

} // namespace

OutputFormatRows outputFormats() {
    return {formats, sizeof formats / sizeof formats[0]};
}

const OutputFormat* outputFormatForPath(const std::string& path) {
    const size_t dot = path.find_last_of("./");
    if (dot == std::string::npos || path[dot] != '.')
        return nullptr;
    const std::string extension = path.substr(dot);
    for (const OutputFormat& format : outputFormats())
        if (strcasecmp(extension.c_str(), format.extension) == 0)
            return &format;
    return nullptr;
}

const OutputFormat& numberedFramesFormat() {
    return numberedFrames;
}

std::string ratesFitting(int timeUnits) {
    std::string rates;
    for (int fps = timelineFrameRate; fps >= 1; --fps)
        if (timelineFrameRate % fps == 0 && (timeUnits == 0 || timeUnits % fps == 0))
            rates = joined(rates, std::to_string(fps));
    return rates;
}

std::string knownOutputExtensions() {
    std::string list;
    for (const OutputFormat& format : outputFormats())
        list = joined(list, format.extension);
    return list;
}

std::string describedOutputExtensions() {
    std::string list;
    const OutputFormatRows rows = outputFormats();
    for (const OutputFormat& format : rows) {
        if (&format != rows.begin())
            list += &format == rows.end() - 1 ? " or " : ", ";
        list += std::string(format.extension) + " (" + format.shownAs + ")";
    }
    return list;
}

std::string manualPageOutputExtensions() {
    std::string page;
    const OutputFormatRows rows = outputFormats();
    for (const OutputFormat& format : rows) {
        const bool last = &format == rows.end() - 1;
        const bool nextToLast = &format == rows.end() - 2;
        page += std::string(".B ") + format.extension + "\n(" + format.shownAs + ")" +
                (last         ? "."
                 : nextToLast ? " or"
                              : ",") +
                "\n";
    }
    return page;
}

std::string ratesOfRestrictedFormats() {
    std::string text;
    for (const OutputFormat& format : outputFormats()) {
        if (format.defaultFps == timelineFrameRate && format.timeUnits == 0)
            continue;
        text += (text.empty() ? "" : "; ") + std::string(format.extension) + ": " +
                std::to_string(format.defaultFps);
        if (format.timeUnits)
            text += ", and one of " + ratesFitting(format.timeUnits);
    }
    return text;
}
