// Recordings made by the program, against the scene drawn here from a slide
// and a slide time: frame for frame, seed for seed.
#include <gtest/gtest.h>

#include "recorder_run.h"
#include "scene_reference.h"
#include "slide_files.h"
#include "video_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>

using namespace testing_support;

namespace {

// Fixed, so that the recorder and referenceFrame draw from the same generator sequence; the frame
// test passes it to both.
constexpr uint32_t seed = 777;

// One recorded frame named twice: by its place in the recording, and by the slide and slide time
// at which referenceFrame draws the same instant. The two are matched by hand; nothing here
// derives one from the other.
struct FrameCase {
    const char* name;
    std::vector<std::string> arguments; // besides --seed and --frames
    int frame;                          // of the recording
    int slide;                          // counted through the cycles
    float slideTime;
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.name;
}

// A frame's time is --from plus its index divided by the rate, and a slide lasts ten seconds. At
// 60 per second from 9.95, frame 3 falls at 9.95 + 3/60 = 10.0, still the end of slide 0, and
// frame 4 is 1/60 into slide 1. From 61, frame 0 is slide 6 at 1.0; at 30 per second from 20,
// frame 2 is 2/30 = 4/60 into slide 2.
const FrameCase frameCases[] = {
    {"FirstFrame", {"--seconds", "0.05"}, 0, 0, 0.0f},
    {"MidRose", {"--from", "5", "--seconds", "0.02"}, 0, 0, 5.0f},
    // Six frames around the first slide change, by three processes, so two
    // of them pass the end of a slide they do not record.
    {"LastOfSlide", {"--from", "9.95", "--seconds", "0.1", "--jobs", "3"}, 3, 0, 10.0f},
    {"FirstOfNextSlide", {"--from", "9.95", "--seconds", "0.1", "--jobs", "3"}, 4, 1, 1.0f / 60},
    {"SecondOfNextSlide", {"--from", "9.95", "--seconds", "0.1", "--jobs", "3"}, 5, 1, 2.0f / 60},
    {"LateStartInTheSecondCycle", {"--from", "61", "--seconds", "0.02"}, 0, 6, 1.0f},
    {"ThirtyPerSecond", {"--from", "20", "--fps", "30", "--seconds", "0.1"}, 2, 2, 4.0f / 60},
};

class RecordedFrame : public ::testing::TestWithParam<FrameCase> {
  protected:
    // Once for the suite, because the reference's context and pictures serve the whole process.
    static void SetUpTestSuite() { ASSERT_TRUE(startSceneReference(samplePictures())); }
};

TEST_P(RecordedFrame, EqualsTheSceneDrawnAtItsSlideTime) {
    const FrameCase& c = GetParam();
    const std::string frames = makeTemporaryDirectory() + "/frames";
    std::vector<std::string> arguments = c.arguments;
    arguments.insert(arguments.end(), {"--seed", std::to_string(seed), "--pictures",
                                       samplePictures(), "--frames", frames});
    const RecorderRun run = runRecorder(arguments);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "seed " + std::to_string(seed) + "\n");
    // Reading stops at the first picture that is missing, so the size check also tells that the
    // frames before this one exist.
    const auto recorded = readNumberedFrames(frames, c.frame + 1);
    ASSERT_EQ(recorded.size(), static_cast<size_t>(c.frame + 1));
    const std::vector<uint8_t> expected = referenceFrame(seed, c.slide, c.slideTime);
    const std::vector<uint8_t>& seen = recorded[static_cast<size_t>(c.frame)];
    ASSERT_EQ(seen.size(), expected.size());
    // Counting makes a failure say how many bytes differ, out of 800 x 600 x 3 = 1,440,000, rather
    // than print the two vectors.
    size_t differing = 0;
    for (size_t i = 0; i < seen.size(); ++i)
        differing += seen[i] != expected[i];
    EXPECT_EQ(differing, 0u);
}

INSTANTIATE_TEST_SUITE_P(Times, RecordedFrame, ::testing::ValuesIn(frameCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The .mkv output is FFV1, which is lossless, so recordings can be compared byte for byte. A
// failed run is reported without stopping here, since a function that returns a value cannot use
// ASSERT_EQ; the caller's size checks stop the test before it indexes frames.
std::vector<std::vector<uint8_t>> losslessRecording(const std::string& seedText) {
    const std::string path = makeTemporaryDirectory() + "/take.mkv";
    // The second slide's rose, half grown: its parameters are the generator's
    // second pair, which every rendering process reaches past the first slide.
    const RecorderRun run = runRecorder({"--seed", seedText, "--from", "12.9", "--seconds", "0.2",
                                         "--pictures", samplePictures(), path});
    EXPECT_EQ(run.exitCode, 0) << run.err;
    return readVideoFile(path, true).pictures;
}

TEST(Recording, SameSeedGivesIdenticalFramesAndAnotherSeedOtherOnes) {
    const auto first = losslessRecording("4242");
    const auto second = losslessRecording("4242");
    const auto other = losslessRecording("1000000");
    // 0.2 seconds at 60 per second are 12 frames. Equal sizes keep the loops below inside all
    // three recordings.
    ASSERT_EQ(first.size(), 12u);
    ASSERT_EQ(second.size(), first.size());
    ASSERT_EQ(other.size(), first.size());
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_TRUE(first[i] == second[i]) << "frame " << i;
    // One matching frame is enough to fail: the other seed has to show throughout the take.
    for (size_t i = 0; i < first.size(); ++i)
        EXPECT_FALSE(first[i] == other[i]) << "the seed did not reach the rose of frame " << i;
}

TEST(Recording, SeedDefaultsToTheTimeAndIsPrinted) {
    const std::string path = makeTemporaryDirectory() + "/take.mkv";
    const RecorderRun run =
        runRecorder({"--seconds", "0.02", "--pictures", samplePictures(), path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lines = linesOf(run.out);
    ASSERT_EQ(lines.size(), 1u);
    // Searching backwards from position 0 can match only at the start, so this is a prefix test.
    // It also makes substr(5) below valid, which leaves what follows "seed ".
    ASSERT_EQ(lines[0].rfind("seed ", 0), 0u) << lines[0];
    const std::string again = makeTemporaryDirectory() + "/again.mkv";
    const RecorderRun repeat = runRecorder(
        {"--seconds", "0.02", "--pictures", samplePictures(), "--seed", lines[0].substr(5), again});
    ASSERT_EQ(repeat.exitCode, 0) << repeat.err;
    // The default seed cannot be known beforehand, so it is checked by use: recording again with
    // the printed value has to give the same pictures.
    EXPECT_TRUE(readVideoFile(path, true).pictures == readVideoFile(again, true).pictures);
}

TEST(Recording, PictureThatCannotBeLoadedIsOneWarningAndWhiteSlides) {
    const std::string directory = makeTemporaryDirectory();
    const bool present[slideCount] = {true, true, false, true, true};
    ASSERT_TRUE(writeFlatSlides(directory, distinctSlideColours, present));
    const std::string frames = directory + "/frames";
    // Slide 2 over slide 3, both white: the later pictures are not loaded either.
    const RecorderRun run = runRecorder({"--from", "25", "--seconds", "0.05", "--pictures",
                                         directory, "--frames", frames, "--jobs", "2"});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    const auto lines = linesOf(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_NE(lines[0].find("warning: cannot load the picture '" + directory + "/Lumbrith.bmp'"),
              std::string::npos)
        << lines[0];
    const auto recorded = readNumberedFrames(frames, 1);
    ASSERT_EQ(recorded.size(), 1u);
    // White but for the rose's outline, where filtering mixes in its
    // transparent black: grey, never a slide's colour.
    size_t white = 0, coloured = 0;
    for (size_t i = 0; i + 2 < recorded[0].size(); i += 3) {
        const uint8_t r = recorded[0][i], g = recorded[0][i + 1], b = recorded[0][i + 2];
        white += r == 255 && g == 255 && b == 255;
        coloured += r != g || g != b;
    }
    EXPECT_EQ(coloured, 0u);
    EXPECT_GT(white, recorded[0].size() / 3 * 9 / 10);
}

struct StopCase {
    const char* name;
    int signal;
    const char* extension;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

// Every stop signal, and every kind of file whose end the container must
// write for it to play (an MP4's index, a Matroska's lengths, a WebM's cues).
const StopCase stopCases[] = {
    {"IntMp4", SIGINT, ".mp4"},
    {"TermMkv", SIGTERM, ".mkv"},
    {"HupMp4", SIGHUP, ".mp4"},
    {"HupWebm", SIGHUP, ".webm"},
};

class Interrupted : public ::testing::TestWithParam<StopCase> {};

// The signal reaches the recorder's whole process group, as a terminal sends
// Ctrl+C or its hangup.
TEST_P(Interrupted, StopsAtTheLastWholeFrameAndLeavesAFileThatPlays) {
    const StopCase& c = GetParam();
    const std::string directory = makeTemporaryDirectory();
    const std::string path = directory + "/take" + c.extension;
    ChildProcess recorder =
        startRecorder({"--seconds", "50", "--pictures", samplePictures(), path}, directory);
    ASSERT_TRUE(waitUntil([&] { return bytesBeingRecorded(recorder.pid, directory) > 200 * 1000; },
                          std::chrono::seconds(60)))
        << readFile(directory + "/err");
    kill(-recorder.pid, c.signal);
    const auto code = waitForExit(recorder, std::chrono::seconds(30));
    if (!code)
        stopProcess(recorder);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 128 + c.signal);
    const auto lines = linesOf(readFile(directory + "/err"));
    ASSERT_EQ(lines.size(), 1u) << readFile(directory + "/err");
    long long stoppedAfter = -1, total = -1;
    ASSERT_EQ(sscanf(lines[0].c_str(), "intro-record: stopped after %lld of %lld frames",
                     &stoppedAfter, &total),
              2)
        << lines[0];
    EXPECT_EQ(total, 3000);
    EXPECT_GT(stoppedAfter, 0);
    EXPECT_LT(stoppedAfter, total);
    const VideoFile file = readVideoFile(path);
    ASSERT_TRUE(file.opened);
    EXPECT_EQ(file.width, 800);
    EXPECT_EQ(file.frames, stoppedAfter);
}

INSTANTIATE_TEST_SUITE_P(Signals, Interrupted, ::testing::ValuesIn(stopCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// A late start keeps the rendering processes passing slides for seconds
// before the first frame; a stop then delivers nothing.
TEST(InterruptedBeforeTheFirstFrame, LeavesTheOldFileAsItWas) {
    const std::string directory = makeTemporaryDirectory();
    const std::string path = directory + "/take.mp4";
    {
        std::FILE* old = std::fopen(path.c_str(), "w");
        ASSERT_NE(old, nullptr);
        std::fputs("the user's own file\n", old);
        std::fclose(old);
    }
    ChildProcess recorder = startRecorder(
        {"-y", "--from", "86000", "--seconds", "1", "--pictures", samplePictures(), path},
        directory);
    ASSERT_TRUE(
        waitUntil([&] { return readFile(directory + "/out").find('\n') != std::string::npos; },
                  std::chrono::seconds(30)));
    usleep(300 * 1000);
    kill(-recorder.pid, SIGINT);
    const auto code = waitForExit(recorder, std::chrono::seconds(30));
    if (!code)
        stopProcess(recorder);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 130);
    EXPECT_EQ(linesOf(readFile(directory + "/err")),
              std::vector<std::string>{"intro-record: stopped before the first frame; '" + path +
                                       "' is left as it was"});
    EXPECT_EQ(readFile(path), "the user's own file\n");
}

// stdout a pipe whose reader is gone, as `intro-record ... | head -0`: the
// seed's line is lost, the recording is not.
TEST(ClosedStdout, DoesNotStopTheRecording) {
    const std::string directory = makeTemporaryDirectory();
    const std::string path = directory + "/take.mkv";
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    close(ends[0]);
    SpawnOptions options;
    options.stderrPath = directory + "/err";
    const std::string shell = "exec 1>&" + std::to_string(ends[1]) + " " + std::to_string(ends[1]) +
                              ">&-; exec env -u DISPLAY \"$@\"";
    ChildProcess recorder = spawnProcess({"/bin/sh", "-c", shell, "sh", INTRO_RECORD_PATH,
                                          "--seconds", "0.1", "--pictures", samplePictures(), path},
                                         options);
    close(ends[1]);
    const auto code = waitForExit(recorder, std::chrono::minutes(2));
    if (!code)
        stopProcess(recorder);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << readFile(directory + "/err");
    EXPECT_EQ(readFile(directory + "/err"), "");
    EXPECT_EQ(readVideoFile(path).frames, 6);
}

// Nothing of it needs an X server: not with DISPLAY unset, nor with one named
// that does not exist.
class WithoutDisplay : public ::testing::TestWithParam<std::vector<std::string>> {};

TEST_P(WithoutDisplay, RecordsEveryFrame) {
    const std::string path = makeTemporaryDirectory() + "/take.mp4";
    const RecorderRun run =
        runRecorder({"--seconds", "0.1", "--pictures", samplePictures(), path}, "", GetParam());
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "");
    // 0.1 seconds at 60 per second.
    EXPECT_EQ(readVideoFile(path).frames, 6);
}

INSTANTIATE_TEST_SUITE_P(Displays, WithoutDisplay,
                         ::testing::Values(std::vector<std::string>{},
                                           std::vector<std::string>{"DISPLAY=:9876"}),
                         [](const auto& caseInfo) {
                             return std::string(caseInfo.param.empty() ? "Unset" : "Absent");
                         });

} // namespace
