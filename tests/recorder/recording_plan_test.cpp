// The plan a command line makes: the sizes drawn and written, the pixels and
// bytes of a frame, and which frames each rendering process draws.
#include <gtest/gtest.h>

#include "recorder/record_options.h"
#include "recorder/recording_plan.h"

#include <string>
#include <vector>

namespace {

RecordingPlan planOf(std::vector<std::string> arguments, int cores = 4) {
    arguments.insert(arguments.begin(), "intro-record");
    std::vector<char*> argv;
    for (std::string& argument : arguments)
        argv.push_back(&argument[0]);
    RecordOptions options;
    std::string error;
    EXPECT_EQ(parseRecordOptions(static_cast<int>(argv.size()), argv.data(), &options, &error),
              ParseOutcome::Record)
        << error;
    RecordingPlan plan{};
    EXPECT_TRUE(makeRecordingPlan(options, 42, cores, &plan, &error)) << error;
    return plan;
}

struct FrameCase {
    const char* output;
    AVPixelFormat pixels;
    size_t bytes; // of one 800 x 600 frame
};

void PrintTo(const FrameCase& c, std::ostream* os) {
    *os << c.output;
}

const FrameCase frameCases[] = {
    // Y at full size, U and V at a quarter each.
    {"take.mp4", AV_PIX_FMT_YUV420P, 800 * 600 * 3 / 2},
    {"take.webm", AV_PIX_FMT_YUV420P, 800 * 600 * 3 / 2},
    {"take.webp", AV_PIX_FMT_YUV420P, 800 * 600 * 3 / 2},
    {"take.mkv", AV_PIX_FMT_0RGB32, 800 * 600 * 4},
    // An index a pixel, then 256 colours of 4 bytes.
    {"take.gif", AV_PIX_FMT_PAL8, 800 * 600 + 1024},
};

class FrameOfFormat : public ::testing::TestWithParam<FrameCase> {};

TEST_P(FrameOfFormat, IsThePresentationsSizeInTheEncodersPixels) {
    const FrameCase& c = GetParam();
    const RecordingPlan plan = planOf({c.output});
    EXPECT_EQ(plan.output, c.output);
    EXPECT_EQ(plan.rendered.width, 800);
    EXPECT_EQ(plan.rendered.height, 600);
    EXPECT_EQ(plan.written.width, 800);
    EXPECT_EQ(plan.written.height, 600);
    EXPECT_EQ(plan.area.x, 0);
    EXPECT_EQ(plan.area.y, 0);
    EXPECT_EQ(plan.area.width, 800);
    EXPECT_EQ(plan.area.height, 600);
    EXPECT_EQ(plan.pixelFormat, c.pixels);
    EXPECT_EQ(plan.frameBytes, c.bytes);
}

INSTANTIATE_TEST_SUITE_P(Formats, FrameOfFormat, ::testing::ValuesIn(frameCases),
                         [](const auto& caseInfo) {
                             return std::string(caseInfo.param.output + 5);
                         });

TEST(RecordingPlan, NumberedFramesAreRgb) {
    const RecordingPlan plan = planOf({"--frames", "shots"});
    EXPECT_EQ(plan.output, "shots");
    EXPECT_EQ(plan.pixelFormat, AV_PIX_FMT_RGB24);
    EXPECT_EQ(plan.frameBytes, 800u * 600 * 3);
}

struct Range {
    int64_t first, stride, count;
};

struct RangeCase {
    const char* name;
    std::vector<std::string> arguments;
    int cores;
    int jobs;
    int rendererThreads;
    Range all;
    std::vector<Range> perWorker;
};

void PrintTo(const RangeCase& c, std::ostream* os) {
    *os << c.name;
}

const RangeCase rangeCases[] = {
    {"OneProcess",
     {"--seconds", "0.1", "--jobs", "1", "take.mp4"},
     4,
     1,
     4,
     {0, 1, 6},
     {{0, 1, 6}}},
    // 9.95 s is frame 597; seven frames dealt out in turn, the first process one more.
    {"ThreeProcesses",
     {"--from", "9.95", "--seconds", "0.12", "--jobs", "3", "take.mp4"},
     8,
     3,
     2,
     {597, 1, 7},
     {{597, 3, 3}, {598, 3, 2}, {599, 3, 2}}},
    // Every second timeline frame at 30 a second.
    {"ThirtyPerSecond",
     {"--from", "1", "--fps", "30", "--seconds", "0.1", "--jobs", "2", "take.mp4"},
     6,
     2,
     3,
     {60, 2, 3},
     {{60, 4, 2}, {62, 4, 1}}},
    // One process a core, but never more than frames.
    {"NoMoreProcessesThanFrames",
     {"--seconds", "0.05", "take.gif"},
     8,
     1,
     8,
     {0, 3, 1},
     {{0, 3, 1}}},
    // A rasteriser thread a process would be one handover more a frame: none.
    {"OneACore",
     {"--seconds", "1", "take.mkv"},
     3,
     3,
     0,
     {0, 1, 60},
     {{0, 3, 20}, {1, 3, 20}, {2, 3, 20}}},
};

class FramesOfWorkers : public ::testing::TestWithParam<RangeCase> {};

TEST_P(FramesOfWorkers, DealTheRecordingsFramesInTurn) {
    const RangeCase& c = GetParam();
    const RecordingPlan plan = planOf(c.arguments, c.cores);
    EXPECT_EQ(plan.jobs, c.jobs);
    EXPECT_EQ(plan.rendererThreads, c.rendererThreads);
    EXPECT_EQ(plan.frames.first, c.all.first);
    EXPECT_EQ(plan.frames.stride, c.all.stride);
    EXPECT_EQ(plan.frames.count, c.all.count);
    ASSERT_EQ(static_cast<size_t>(plan.jobs), c.perWorker.size());
    for (int w = 0; w < plan.jobs; ++w) {
        const FrameRange range = workerFrames(plan, w);
        const Range& expected = c.perWorker[static_cast<size_t>(w)];
        EXPECT_EQ(range.first, expected.first) << "process " << w;
        EXPECT_EQ(range.stride, expected.stride) << "process " << w;
        EXPECT_EQ(range.count, expected.count) << "process " << w;
    }
}

INSTANTIATE_TEST_SUITE_P(Ranges, FramesOfWorkers, ::testing::ValuesIn(rangeCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

struct PieceCase {
    const char* name;
    std::vector<std::string> arguments;
    int cores;
    int64_t framesPerPiece;
    int64_t pieces;
    int jobs;
    Range last; // the last piece's frames of the recording
};

void PrintTo(const PieceCase& c, std::ostream* os) {
    *os << c.name;
}

const PieceCase pieceCases[] = {
    // An animated WebP in stretches of 2 s, the last one shorter.
    {"WebpInStretches", {"--seconds", "5", "take.webp"}, 8, 120, 3, 3, {240, 1, 60}},
    {"WebpAtTwenty", {"--seconds", "5", "--fps", "20", "take.webp"}, 2, 40, 3, 2, {80, 1, 20}},
    {"WebpShorterThanAStretch", {"--seconds", "0.5", "take.webp"}, 4, 120, 1, 1, {0, 1, 30}},
    // Every other format sends frame by frame.
    {"FrameByFrame", {"--seconds", "0.1", "take.mkv"}, 4, 1, 6, 4, {5, 1, 1}},
};

class PiecesOfRecording : public ::testing::TestWithParam<PieceCase> {};

TEST_P(PiecesOfRecording, CoverItsFramesInTurnWithNoMoreProcessesThanPieces) {
    const PieceCase& c = GetParam();
    const RecordingPlan plan = planOf(c.arguments, c.cores);
    EXPECT_EQ(plan.framesPerPiece, c.framesPerPiece);
    EXPECT_EQ(plan.pieces, c.pieces);
    EXPECT_EQ(plan.jobs, c.jobs);
    EXPECT_EQ(plan.piecesEncoded, c.framesPerPiece > 1);
    const FrameRange last = pieceFrames(plan, plan.pieces - 1);
    EXPECT_EQ(last.first, c.last.first);
    EXPECT_EQ(last.stride, c.last.stride);
    EXPECT_EQ(last.count, c.last.count);
}

INSTANTIATE_TEST_SUITE_P(Pieces, PiecesOfRecording, ::testing::ValuesIn(pieceCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// Each piece is made by one process, which comes to it in its round; and in
// stretches, the every-fifth ones (a slide's change, every 10 s of 2 s
// stretches) go to five processes, not all to the first.
TEST(PiecesOfRecording, EachIsOneProcesssInItsRoundAndSlideChangesGoRound) {
    for (const char* output : {"take.webp", "take.mp4"}) {
        for (int cores : {1, 2, 3, 5, 8}) {
            const RecordingPlan plan = planOf({"--seconds", "50", output}, cores);
            std::vector<int> made(static_cast<size_t>(plan.pieces), 0);
            for (int w = 0; w < plan.jobs; ++w)
                for (int64_t round = 0; workerPiece(plan, w, round) < plan.pieces; ++round) {
                    const int64_t piece = workerPiece(plan, w, round);
                    EXPECT_EQ(pieceWorker(plan, piece), w) << output << " piece " << piece;
                    EXPECT_EQ(piece / plan.jobs, round) << output << " piece " << piece;
                    ++made[static_cast<size_t>(piece)];
                }
            for (int64_t piece = 0; piece < plan.pieces; ++piece)
                EXPECT_EQ(made[static_cast<size_t>(piece)], 1)
                    << output << " on " << cores << " cores, piece " << piece;
        }
    }
    const RecordingPlan plan = planOf({"--seconds", "50", "take.webp"}, 5);
    std::vector<int> changes;
    for (int64_t piece = 0; piece < 25; piece += 5)
        changes.push_back(pieceWorker(plan, piece));
    EXPECT_EQ(changes, (std::vector<int>{0, 1, 2, 3, 4}));
    // Frame by frame, frame n is process n % jobs's, as workerFrames deals them.
    const RecordingPlan frames = planOf({"--seconds", "1", "take.mp4"}, 5);
    for (int64_t n : {0, 4, 5, 59})
        EXPECT_EQ(pieceWorker(frames, n), n % 5);
}

TEST(JobsBoundByStretches, SaysTheRecordingHasSoManyStretches) {
    RecordingPlan plan = planOf({"--jobs", "6", "--seconds", "5", "take.webp"}, 8);
    EXPECT_EQ(boundJobsByMemory(&plan, 6, 1, uint64_t{1} << 40),
              "--jobs 6 lowered to 3: the recording has 3 stretches of 2 s to encode");
}

} // namespace

namespace {

constexpr uint64_t mib = uint64_t{1} << 20;

TEST(RendererBytes, AreTheBaseEachPicturesTextureAndTheLargestsCopiesWhileLoaded) {
    const uint32_t widths[] = {800, 8000};
    const uint32_t heights[] = {600, 6000};
    EXPECT_EQ(rendererBytes(widths, heights, 0), rendererBaseBytes);
    EXPECT_EQ(rendererBytes(widths, heights, 1),
              rendererBaseBytes + 800 * 600 * 4 * 4 / 3 + 800 * 600 * 4 * 10 / 3);
    EXPECT_EQ(rendererBytes(widths, heights, 2), rendererBaseBytes + 800 * 600 * 4 * 4 / 3 +
                                                     uint64_t{8000} * 6000 * 4 * 4 / 3 +
                                                     uint64_t{8000} * 6000 * 4 * 10 / 3);
}

struct BoundCase {
    const char* name;
    std::vector<std::string> arguments;
    int cores;
    int jobsAsked;
    uint64_t perRenderer;
    uint64_t available;
    int jobs;
    int rendererThreads;
    const char* line;
};

void PrintTo(const BoundCase& c, std::ostream* os) {
    *os << c.name;
}

const BoundCase boundCases[] = {
    {"DefaultFits", {"take.mp4"}, 15, 0, 100 * mib, 15 * 100 * mib, 15, 0, ""},
    // The default is lowered without a word: nothing was asked.
    {"DefaultByMemory", {"take.mp4"}, 15, 0, 2048 * mib, 5 * 2048 * mib + 1, 5, 3, ""},
    {"AskedByMemory",
     {"--jobs", "8", "take.mp4"},
     4,
     8,
     2048 * mib,
     3 * 2048 * mib,
     3,
     0,
     "--jobs 8 lowered to 3: each rendering process needs about 2048 MiB for these pictures, "
     "and 6144 MiB are free for them"},
    {"AskedByFrames",
     {"--jobs", "1000", "--seconds", "1", "take.mp4"},
     4,
     1000,
     100 * mib,
     uint64_t{1} << 40,
     60,
     0,
     "--jobs 1000 lowered to 60: the recording has 60 frames"},
    {"NeverNone",
     {"--jobs", "2", "take.mp4"},
     4,
     2,
     2048 * mib,
     100 * mib,
     1,
     4,
     "--jobs 2 lowered to 1: each rendering process needs about 2048 MiB for these pictures, "
     "and 100 MiB are free for them"},
};

class JobsBound : public ::testing::TestWithParam<BoundCase> {};

TEST_P(JobsBound, KeepsWhatFitsAndSaysWhyWhenAskedForMore) {
    const BoundCase& c = GetParam();
    RecordingPlan plan = planOf(c.arguments, c.cores);
    EXPECT_EQ(boundJobsByMemory(&plan, c.jobsAsked, c.perRenderer, c.available), c.line);
    EXPECT_EQ(plan.jobs, c.jobs);
    EXPECT_EQ(plan.rendererThreads, c.rendererThreads);
}

INSTANTIATE_TEST_SUITE_P(Cases, JobsBound, ::testing::ValuesIn(boundCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
