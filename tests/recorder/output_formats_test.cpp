// The table of outputs against FFmpeg and against what the manual page says
// of it: every row names a muxer, an encoder and a pixel format FFmpeg has,
// with options they know, and the manual lists the rows the program takes.
#include <gtest/gtest.h>

#include "recorder/output_formats.h"
#include "recorder/scene_clock.h"
#include "shell/display_config.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
}

#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<const OutputFormat*> everyFormat() {
    std::vector<const OutputFormat*> all;
    for (const OutputFormat& format : outputFormats())
        all.push_back(&format);
    all.push_back(&numberedFramesFormat());
    return all;
}

std::string nameOf(const OutputFormat& format) {
    return format.extension[0] ? std::string(format.extension + 1) : std::string("frames");
}

std::vector<std::string> keysOf(const char* options) {
    AVDictionary* dictionary = nullptr;
    EXPECT_GE(av_dict_parse_string(&dictionary, options, "=", ":", 0), 0) << options;
    std::vector<std::string> keys;
    const AVDictionaryEntry* entry = nullptr;
    while ((entry = av_dict_get(dictionary, "", entry, AV_DICT_IGNORE_SUFFIX)))
        keys.push_back(entry->key);
    av_dict_free(&dictionary);
    return keys;
}

} // namespace

// Outside the anonymous namespace, where gtest looks for it beside OutputFormat.
void PrintTo(const OutputFormat* format, std::ostream* os) {
    *os << (format->extension[0] ? format->extension : "numbered frames");
}

namespace {

class FormatRow : public ::testing::TestWithParam<const OutputFormat*> {};

TEST_P(FormatRow, NamesAMuxerFFmpegHasWithOptionsItKnows) {
    const OutputFormat& format = *GetParam();
    if (!format.extension[0]) {
        // Numbered frames: the recorder writes each file itself, with no container.
        EXPECT_STREQ(format.muxer, "");
        EXPECT_STREQ(format.muxerOptions, "");
        return;
    }
    const AVOutputFormat* muxer = av_guess_format(format.muxer, nullptr, nullptr);
    ASSERT_NE(muxer, nullptr) << format.muxer;
    EXPECT_STREQ(muxer->name, format.muxer);
    // A muxer's own options are its class's; the search takes a pointer to the class.
    const AVClass* options = muxer->priv_class;
    for (const std::string& key : keysOf(format.muxerOptions))
        EXPECT_NE(av_opt_find(&options, key.c_str(), nullptr, 0, AV_OPT_SEARCH_FAKE_OBJ), nullptr)
            << format.muxer << " has no option " << key;
}

TEST_P(FormatRow, NamesAnEncoderThatOpensWithItsPixelsAndEveryOption) {
    const OutputFormat& format = *GetParam();
    av_log_set_level(AV_LOG_QUIET); // the encoders' banners
    const AVCodec* codec = avcodec_find_encoder_by_name(format.encoder);
    ASSERT_NE(codec, nullptr) << format.encoder;
    const AVPixelFormat pixels = av_get_pix_fmt(format.pixelFormat);
    ASSERT_NE(pixels, AV_PIX_FMT_NONE) << format.pixelFormat;
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    ASSERT_NE(encoder, nullptr);
    encoder->width = displayConfig.width;
    encoder->height = displayConfig.height;
    encoder->time_base = AVRational{1, format.defaultFps};
    encoder->framerate = AVRational{format.defaultFps, 1};
    encoder->pix_fmt = pixels;
    AVDictionary* options = nullptr;
    av_dict_parse_string(&options, format.encoderOptions, "=", ":", 0);
    const int opened = avcodec_open2(encoder, codec, &options);
    EXPECT_GE(opened, 0) << format.encoder << " with " << format.pixelFormat;
    // What the encoder did not take out of the dictionary it ignored.
    const AVDictionaryEntry* unknown = av_dict_get(options, "", nullptr, AV_DICT_IGNORE_SUFFIX);
    EXPECT_EQ(unknown, nullptr) << format.encoder << " has no option " << unknown->key;
    av_dict_free(&options);
    avcodec_free_context(&encoder);
}

// A rendering process sends each frame's packet as soon as it has drawn the
// frame, and another process encodes the next: so an encoder said to keep
// nothing between frames must give a frame's packet at once, and the same
// packet for the same frame whatever came before it.
TEST_P(FormatRow, EncodedApartGivesEachFramesPacketAtOnceWhateverCameBefore) {
    const OutputFormat& format = *GetParam();
    if (!format.encodedApart)
        GTEST_SKIP() << "encoded by the recorder, frame after frame";
    av_log_set_level(AV_LOG_QUIET);
    const AVCodec* codec = avcodec_find_encoder_by_name(format.encoder);
    ASSERT_NE(codec, nullptr) << format.encoder;
    AVCodecContext* encoder = avcodec_alloc_context3(codec);
    ASSERT_NE(encoder, nullptr);
    encoder->width = 64;
    encoder->height = 48;
    encoder->time_base = AVRational{1, format.defaultFps};
    encoder->framerate = AVRational{format.defaultFps, 1};
    encoder->pix_fmt = av_get_pix_fmt(format.pixelFormat);
    AVDictionary* options = nullptr;
    av_dict_parse_string(&options, format.encoderOptions, "=", ":", 0);
    ASSERT_GE(avcodec_open2(encoder, codec, &options), 0) << format.encoder;
    av_dict_free(&options);
    AVFrame* frame = av_frame_alloc();
    AVPacket* packet = av_packet_alloc();
    frame->format = encoder->pix_fmt;
    frame->width = encoder->width;
    frame->height = encoder->height;
    ASSERT_GE(av_frame_get_buffer(frame, 0), 0);
    std::vector<std::string> packets;
    // A gradient, a flat grey, the gradient again.
    for (int pts = 0; pts < 3; ++pts) {
        ASSERT_GE(av_frame_make_writable(frame), 0);
        for (int plane = 0; plane < 4 && frame->data[plane]; ++plane)
            for (int y = 0; y < (plane ? encoder->height / 2 : encoder->height); ++y)
                for (int x = 0; x < frame->linesize[plane]; ++x)
                    frame->data[plane][y * frame->linesize[plane] + x] =
                        static_cast<uint8_t>(pts == 1 ? 128 : x * 3 + y * 5);
        frame->pts = pts;
        ASSERT_GE(avcodec_send_frame(encoder, frame), 0);
        ASSERT_GE(avcodec_receive_packet(encoder, packet), 0)
            << format.encoder << " held frame " << pts << " back";
        packets.emplace_back(reinterpret_cast<const char*>(packet->data),
                             static_cast<size_t>(packet->size));
        av_packet_unref(packet);
    }
    // Compared whole, not printed: they are pictures.
    EXPECT_TRUE(packets[0] != packets[1]);
    EXPECT_TRUE(packets[0] == packets[2])
        << format.encoder << " carried something from one frame on: " << packets[0].size()
        << " bytes the first time, " << packets[2].size() << " the second";
    av_packet_free(&packet);
    av_frame_free(&frame);
    avcodec_free_context(&encoder);
}

TEST_P(FormatRow, PlaysAtItsDefaultRate) {
    const OutputFormat& format = *GetParam();
    EXPECT_GE(format.defaultFps, 1);
    EXPECT_EQ(timelineFrameRate % format.defaultFps, 0);
    if (format.timeUnits) {
        EXPECT_EQ(format.timeUnits % format.defaultFps, 0);
    }
}

INSTANTIATE_TEST_SUITE_P(Table, FormatRow, ::testing::ValuesIn(everyFormat()),
                         [](const auto& caseInfo) { return nameOf(*caseInfo.param); });

TEST(OutputFormats, ManualPageListsEveryExtensionOfTheTable) {
    std::ifstream page(INTRO_RECORD_MANUAL_PAGE);
    ASSERT_TRUE(page) << INTRO_RECORD_MANUAL_PAGE;
    std::stringstream text;
    text << page.rdbuf();
    const std::string list = manualPageOutputExtensions();
    EXPECT_NE(text.str().find("follows from its extension:\n" + list), std::string::npos)
        << INTRO_RECORD_MANUAL_PAGE << " should list, after \"follows from its extension:\",\n"
        << list;
}

// What the help says of an existing file, the exit codes and the seed, the page says too.
TEST(OutputFormats, ManualPageSaysWhatHappensToAnExistingFileAndEveryExitCode) {
    std::ifstream page(INTRO_RECORD_MANUAL_PAGE);
    ASSERT_TRUE(page) << INTRO_RECORD_MANUAL_PAGE;
    std::stringstream text;
    text << page.rdbuf();
    for (const char* words :
         {"millisecond tick count", "\\-\\-overwrite", "129, 130 or 143", "SIGHUP", "SIGTERM",
          ".B \\-\\-\n", "\\-\\-seconds=5", "left as it was"})
        EXPECT_NE(text.str().find(words), std::string::npos) << words;
}

TEST(OutputFormats, ListsForMessagesAndHelp) {
    EXPECT_EQ(knownOutputExtensions(), ".mp4, .webm, .mkv, .webp, .gif");
    EXPECT_EQ(describedOutputExtensions(), ".mp4 (H.264), .webm (VP9), .mkv (FFV1, lossless), "
                                           ".webp (animated WebP) or .gif (animated GIF)");
    EXPECT_EQ(ratesOfRestrictedFormats(), ".gif: 20, and one of 20, 10, 5, 4, 2, 1");
}

TEST(OutputFormats, RatesFittingATimeUnit) {
    EXPECT_EQ(ratesFitting(0), "60, 30, 20, 15, 12, 10, 6, 5, 4, 3, 2, 1");
    EXPECT_EQ(ratesFitting(100), "20, 10, 5, 4, 2, 1");
    EXPECT_EQ(ratesFitting(7), "1");
}

// The recorder's timeline runs at the presentation's own rate.
TEST(OutputFormats, TimelineRateIsThePresentations) {
    EXPECT_EQ(static_cast<float>(timelineFrameRate), displayConfig.targetFrameRate);
}

} // namespace
