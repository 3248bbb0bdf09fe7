// The colours of every kind of recording against the pictures' own: five
// flat pictures of known colours, each output decoded by FFmpeg's decoders
// and, for YUV, turned back into RGB here with the matrix and range the file
// says it holds, as a player does. The corners early in a slide show the
// current slide, away from the rose in the middle.
#include <gtest/gtest.h>

#include "recorder_run.h"
#include "slide_files.h"
#include "temporary_directory.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/pixdesc.h>
}

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <fstream>
#include <functional>
#include <iterator>

using namespace testing_support;

namespace {

// Saturated: BT.601 and BT.709 tell each of the first four, which go
// through YUV below, apart by 15 levels or more; red and blue differ in
// every one, and none is black, the key colour.
const Colour24 slideColours[slideCount] = {
    {220, 30, 30}, {30, 200, 40}, {180, 30, 190}, {20, 190, 200}, {230, 120, 20},
};

struct Rgb3 {
    double r, g, b;
};

// Y'CbCr's luma weights of red and blue for a matrix FFmpeg names; false for
// an untagged or unknown one.
bool lumaWeights(AVColorSpace space, double* kr, double* kb) {
    switch (space) {
    case AVCOL_SPC_BT709:
        *kr = 0.2126, *kb = 0.0722;
        return true;
    case AVCOL_SPC_BT470BG:
    case AVCOL_SPC_SMPTE170M:
        *kr = 0.299, *kb = 0.114;
        return true;
    case AVCOL_SPC_BT2020_NCL:
        *kr = 0.2627, *kb = 0.0593;
        return true;
    default:
        return false;
    }
}

// What a player shows at (x, y) of a decoded frame, in 0..255.
Rgb3 pixelAt(const AVFrame* frame, int x, int y, std::string* problem) {
    const uint8_t* row = frame->data[0] + static_cast<ptrdiff_t>(y) * frame->linesize[0];
    switch (frame->format) {
    case AV_PIX_FMT_RGB24:
        return {double(row[x * 3]), double(row[x * 3 + 1]), double(row[x * 3 + 2])};
    case AV_PIX_FMT_RGBA:
        if (row[x * 4 + 3] != 255)
            *problem = "alpha " + std::to_string(row[x * 4 + 3]) + ", not opaque";
        return {double(row[x * 4]), double(row[x * 4 + 1]), double(row[x * 4 + 2])};
    case AV_PIX_FMT_BGR0: // FFV1's 32-bit words, on this little-endian machine
    case AV_PIX_FMT_BGRA:
        return {double(row[x * 4 + 2]), double(row[x * 4 + 1]), double(row[x * 4])};
    case AV_PIX_FMT_PAL8: {
        uint32_t entry; // 0xAARRGGBB
        memcpy(&entry, frame->data[1] + row[x] * 4, 4);
        return {double((entry >> 16) & 255), double((entry >> 8) & 255), double(entry & 255)};
    }
    case AV_PIX_FMT_YUV420P: {
        double kr, kb;
        if (!lumaWeights(frame->colorspace, &kr, &kb)) {
            *problem = std::string("no colour matrix tagged (") +
                       av_color_space_name(frame->colorspace) + ")";
            return {};
        }
        const double luma = row[x];
        const double cb = frame->data[1][(y / 2) * frame->linesize[1] + x / 2] - 128.0;
        const double cr = frame->data[2][(y / 2) * frame->linesize[2] + x / 2] - 128.0;
        const bool full = frame->color_range == AVCOL_RANGE_JPEG;
        const double yn = full ? luma / 255 : (luma - 16) / 219;
        const double pb = full ? cb / 255 : cb / 224;
        const double pr = full ? cr / 255 : cr / 224;
        const double r = yn + 2 * (1 - kr) * pr;
        const double b = yn + 2 * (1 - kb) * pb;
        const double g = (yn - kr * r - kb * b) / (1 - kr - kb);
        return {r * 255, g * 255, b * 255};
    }
    default:
        *problem = std::string("pixel format ") + av_get_pix_fmt_name(AVPixelFormat(frame->format));
        return {};
    }
}

struct Corner {
    int x, y;
};

// Every frame of `path` decoded, handed to `look` in order; false when the
// file could not be opened or decoded.
bool decodeFrames(const std::string& path, const std::function<void(const AVFrame*)>& look) {
    AVFormatContext* container = nullptr;
    // One file, even where a '%' in its folder's name looks like a pattern.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "pattern_type", "none", 0);
    const int opened = avformat_open_input(&container, path.c_str(), nullptr, &options);
    av_dict_free(&options);
    if (opened < 0)
        return false;
    const AVCodec* codec = nullptr;
    int index = -1;
    if (avformat_find_stream_info(container, nullptr) >= 0)
        index = av_find_best_stream(container, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    AVCodecContext* decoder = nullptr;
    AVPacket* packet = av_packet_alloc();
    AVFrame* frame = av_frame_alloc();
    const bool decoding =
        index >= 0 && codec && (decoder = avcodec_alloc_context3(codec)) &&
        avcodec_parameters_to_context(decoder, container->streams[index]->codecpar) >= 0 &&
        avcodec_open2(decoder, codec, nullptr) >= 0;
    if (decoding) {
        auto drain = [&] {
            while (avcodec_receive_frame(decoder, frame) >= 0) {
                look(frame);
                av_frame_unref(frame);
            }
        };
        while (av_read_frame(container, packet) >= 0) {
            if (packet->stream_index == index && avcodec_send_packet(decoder, packet) >= 0)
                drain();
            av_packet_unref(packet);
        }
        avcodec_send_packet(decoder, nullptr);
        drain();
    }
    avcodec_free_context(&decoder);
    av_frame_free(&frame);
    av_packet_free(&packet);
    avformat_close_input(&container);
    return decoding;
}

// Each frame's corners against `expected`: one message per corner that
// differs by more than `tolerance`, or why it could not be read. `frames`
// counts the frames decoded.
std::vector<std::string> cornersAgainst(const std::string& path, Colour24 expected,
                                        double tolerance, int* frames) {
    std::vector<std::string> problems;
    *frames = 0;
    const bool decoded = decodeFrames(path, [&](const AVFrame* frame) {
        const int w = frame->width, h = frame->height;
        for (const Corner c :
             {Corner{8, 8}, Corner{w - 9, 8}, Corner{8, h - 9}, Corner{w - 9, h - 9}}) {
            std::string problem;
            const Rgb3 seen = pixelAt(frame, c.x, c.y, &problem);
            const double off =
                std::max({std::fabs(seen.r - expected.r), std::fabs(seen.g - expected.g),
                          std::fabs(seen.b - expected.b)});
            if (problem.empty() && off > tolerance) {
                char text[160];
                snprintf(text, sizeof text, "(%.0f, %.0f, %.0f), off by %.1f", seen.r, seen.g,
                         seen.b, off);
                problem = text;
            }
            if (!problem.empty())
                problems.push_back("frame " + std::to_string(*frames) + " at (" +
                                   std::to_string(c.x) + ", " + std::to_string(c.y) +
                                   "): " + problem);
        }
        ++*frames;
    });
    if (!decoded)
        problems.push_back("cannot decode " + path);
    return problems;
}

struct ColourCase {
    const char* name;
    const char* output; // a file name, or "" for --frames
    int slide;          // recorded from its start
    double tolerance;   // of the codec, in levels
    int frames;
};

void PrintTo(const ColourCase& c, std::ostream* os) {
    *os << c.name;
}

// Each slide in one kind of output, so that a slide's colour cannot pass as
// another's. H.264 and VP9 keep a flat area within a few levels; the
// lossless ones keep it exactly, GIF's palette too with so few colours.
const ColourCase colourCases[] = {
    {"Mp4", "take.mp4", 0, 4, 3},           {"WebmSecondSlide", "take.webm", 1, 4, 3},
    {"Mp4ThirdSlide", "take.mp4", 2, 4, 3}, {"WebmFourthSlide", "take.webm", 3, 4, 3},
    {"Mkv", "take.mkv", 4, 0, 3},           {"Gif", "take.gif", 1, 0, 1},
    {"NumberedFrames", "", 2, 0, 3},
};

class RecordedColours : public ::testing::TestWithParam<ColourCase> {};

TEST_P(RecordedColours, AreThePicturesOwnAsAPlayerShowsThem) {
    const ColourCase& c = GetParam();
    const std::string pictures = makeTemporaryDirectory();
    ASSERT_TRUE(writeFlatSlides(pictures, slideColours));
    const std::string folder = makeTemporaryDirectory();
    const std::string output = folder + "/" + (*c.output ? c.output : "frames");
    std::vector<std::string> arguments = {
        "--seed",    "1",    "--from",     std::to_string(c.slide * 10),
        "--seconds", "0.05", "--pictures", pictures};
    if (!*c.output)
        arguments.push_back("--frames");
    arguments.push_back(output);
    const RecorderRun run = runRecorder(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const Colour24 expected = slideColours[c.slide];
    std::vector<std::string> problems;
    int frames = 0;
    if (*c.output) {
        problems = cornersAgainst(output, expected, c.tolerance, &frames);
    } else {
        for (int i = 0; i < c.frames; ++i) {
            char name[32];
            snprintf(name, sizeof name, "/frame-%06d.png", i);
            int one = 0;
            for (const std::string& p : cornersAgainst(output + name, expected, c.tolerance, &one))
                problems.push_back(name + 1 + (": " + p));
            frames += one;
        }
    }
    EXPECT_EQ(frames, c.frames);
    std::string all;
    for (const std::string& p : problems)
        all += p + "\n";
    EXPECT_TRUE(problems.empty()) << "expected (" << int(expected.r) << ", " << int(expected.g)
                                  << ", " << int(expected.b) << "):\n"
                                  << all;
}

INSTANTIATE_TEST_SUITE_P(Outputs, RecordedColours, ::testing::ValuesIn(colourCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// PNG's colour types (ISO/IEC 15948, 11.2.2): 2 is RGB; 6, RGB with alpha,
// would let a viewer see through where the framebuffer's alpha is not 255.
// The byte after the bit depth in IHDR, the first chunk, at offset 25.
TEST(NumberedFrames, ArePngOfColourTypeRgbOrWithOpaqueAlpha) {
    const std::string pictures = makeTemporaryDirectory();
    ASSERT_TRUE(writeFlatSlides(pictures, slideColours));
    const std::string frames = makeTemporaryDirectory() + "/frames";
    // Half a second in: the rose is open, where the capture's alpha is 0.
    const RecorderRun run = runRecorder({"--seed", "1", "--from", "0.5", "--seconds", "0.02",
                                         "--pictures", pictures, "--frames", frames});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::ifstream file(frames + "/frame-000000.png", std::ios::binary);
    const std::string bytes((std::istreambuf_iterator<char>(file)), {});
    ASSERT_GE(bytes.size(), 33u);
    EXPECT_EQ(bytes.substr(0, 8), "\x89PNG\r\n\x1a\n");
    EXPECT_EQ(bytes.substr(12, 4), "IHDR");
    EXPECT_EQ(int(uint8_t(bytes[24])), 8) << "bit depth";
    const int colourType = uint8_t(bytes[25]);
    ASSERT_TRUE(colourType == 2 || colourType == 6) << "colour type " << colourType;
    if (colourType == 2)
        return;
    // With alpha, every pixel must be opaque.
    long long seeThrough = 0;
    ASSERT_TRUE(decodeFrames(frames + "/frame-000000.png", [&](const AVFrame* frame) {
        for (int y = 0; y < frame->height; ++y)
            for (int x = 0; x < frame->width; ++x)
                seeThrough += frame->data[0][y * frame->linesize[0] + x * 4 + 3] != 255;
    }));
    EXPECT_EQ(seeThrough, 0) << "pixels with alpha below 255";
}

} // namespace
