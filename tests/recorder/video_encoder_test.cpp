// Each kind of output read back with FFmpeg's libraries: the presentation's
// size, the frame rate asked for and every frame.
#include <gtest/gtest.h>

#include "recorder_run.h"
#include "slide_files.h"
#include "video_file.h"
#include "webp_file.h"

using namespace testing_support;

namespace {

// The file's extension picks the format; the fields after the arguments are what must be read
// back.
struct FormatCase {
    const char* file;
    std::vector<std::string> arguments;
    const char* codec;
    double frameRate;
    int frames;
};

void PrintTo(const FormatCase& c, std::ostream* os) {
    *os << c.file;
}

// Frames are seconds times rate: 0.5 x 60 = 30, and for GIF 0.5 x 20 = 10. A GIF frame at 20 per
// second lasts 5 hundredths, while one at 60 would need 1.67, which the format cannot store.
const FormatCase formatCases[] = {
    {"take.mp4", {"--seconds", "0.5"}, "h264", 60, 30},
    {"take.mkv", {"--seconds", "0.5"}, "ffv1", 60, 30},
    {"take.mp4", {"--seconds", "1", "--fps", "30"}, "h264", 30, 30},
    {"take.webm", {"--seconds", "0.5"}, "vp9", 60, 30},
    // Hundredths of a second per frame: 20 per second unless asked otherwise.
    {"take.gif", {"--seconds", "0.5"}, "gif", 20, 10},
    {"take.gif", {"--seconds", "1", "--fps", "10"}, "gif", 10, 10},
};

class OutputFormat : public ::testing::TestWithParam<FormatCase> {};

TEST_P(OutputFormat, ReadsBackWithSizeRateAndFrameCount) {
    const FormatCase& c = GetParam();
    const std::string path = makeTemporaryDirectory() + "/" + c.file;
    std::vector<std::string> arguments = c.arguments;
    // The output path goes last, after the options and their values.
    arguments.insert(arguments.end(), {"--pictures", samplePictures(), path});
    const RecorderRun run = runRecorder(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // A successful recording is silent on the error stream, so a stray warning fails the test too.
    EXPECT_EQ(run.err, "");
    const VideoFile file = readVideoFile(path);
    ASSERT_TRUE(file.opened);
    EXPECT_EQ(file.codec, c.codec);
    EXPECT_EQ(file.width, 800);
    EXPECT_EQ(file.height, 600);
    EXPECT_DOUBLE_EQ(file.frameRate, c.frameRate);
    EXPECT_EQ(file.frames, c.frames);
}

INSTANTIATE_TEST_SUITE_P(Formats, OutputFormat, ::testing::ValuesIn(formatCases),
                         [](const auto& caseInfo) {
                             // The codec alone would repeat, as h264 and gif each occur twice, and
                             // test names must be unique. With the rate appended they become
                             // h26460, h26430, gif20 and gif10.
                             std::string name = caseInfo.param.codec;
                             name += std::to_string(static_cast<int>(caseInfo.param.frameRate));
                             return name;
                         });

// The total is kept apart from the frame count because WebP stores a duration per frame and no
// rate.
struct WebpCase {
    const char* name;
    std::vector<std::string> arguments;
    int frames;
    int totalMilliseconds;
};

void PrintTo(const WebpCase& c, std::ostream* os) {
    *os << c.name;
}

const WebpCase webpCases[] = {
    {"Sixty", {"--seconds", "0.5"}, 30, 500},
    {"Thirty", {"--seconds", "1", "--fps", "30"}, 30, 1000},
    // With this seed the slide stands still from 18 to 20 s (the rose's
    // speed is drawn at random): one picture the whole time, which WebP's
    // encoder makes a still picture, not an animation.
    {"StillTwoSeconds", {"--seed", "4242", "--from", "18", "--seconds", "2"}, 1, 2000},
};

class AnimatedWebp : public ::testing::TestWithParam<WebpCase> {};

TEST_P(AnimatedWebp, HasTheCanvasAndAFrameForEachTimeStep) {
    const WebpCase& c = GetParam();
    const std::string path = makeTemporaryDirectory() + "/take.webp";
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--pictures", samplePictures(), path});
    const RecorderRun run = runRecorder(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const WebpAnimation animation = readWebpAnimation(path);
    ASSERT_TRUE(animation.valid);
    EXPECT_EQ(animation.width, 800);
    EXPECT_EQ(animation.height, 600);
    EXPECT_EQ(animation.loops, 0);
    ASSERT_EQ(animation.durations.size(), static_cast<size_t>(c.frames));
    int total = 0;
    // At 60 per second a frame is 500 / 30 = 16.67 ms and at 30 per second 1000 / 30 = 33.33 ms,
    // so either neighbouring whole number passes.
    for (int d : animation.durations) {
        // Milliseconds: a frame of 1/60 s is 16 or 17 of them.
        EXPECT_NEAR(d, 1000.0 * c.totalMilliseconds / 1000 / c.frames, 1.0);
        total += d;
    }
    // Rounding each frame by itself could pass the check above and still drift: 30 frames of 16 ms
    // make 480, which is 20 short of 500 and fails. The 17 allows about one frame at 60 per
    // second.
    EXPECT_NEAR(total, c.totalMilliseconds, 17);
}

INSTANTIATE_TEST_SUITE_P(Rates, AnimatedWebp, ::testing::ValuesIn(webpCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Reads the numbered files by name, so that both the six-digit padding and the start at zero are
// checked.
TEST(NumberedFrames, OnePngPerFrameFromZero) {
    const std::string frames = makeTemporaryDirectory() + "/frames";
    const RecorderRun run =
        runRecorder({"--seconds", "0.1", "--pictures", samplePictures(), "--frames", frames});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    // 0.1 seconds at 60 per second are six frames, numbered 0 to 5.
    for (int i = 0; i < 6; ++i) {
        char name[32];
        snprintf(name, sizeof name, "/frame-%06d.png", i);
        const VideoFile png = readVideoFile(frames + name);
        EXPECT_EQ(png.codec, "png") << name;
        EXPECT_EQ(png.width, 800) << name;
        EXPECT_EQ(png.height, 600) << name;
    }
    // There must be no seventh frame; a file that cannot be opened leaves opened false.
    EXPECT_FALSE(readVideoFile(frames + "/frame-000006.png").opened);
}

} // namespace
