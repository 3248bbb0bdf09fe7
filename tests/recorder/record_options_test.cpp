// Bad command lines and outputs: one line on stderr, its exit code, no file
// made and nothing rendered.
#include <gtest/gtest.h>

#include "recorder/record_options.h"
#include "recorder_run.h"
#include "slide_files.h"
#include "video_file.h"

#include <sys/stat.h>

using namespace testing_support;

namespace {

struct BadInput {
    // Becomes part of the gtest name, so it must be unique and hold only letters, digits and
    // underscores.
    const char* name;
    std::vector<std::string> arguments;
    // 2 for a command line that is refused, 1 for an output that can't be made.
    int exitCode;
    // A part of the one line expected on stderr, not necessarily all of it.
    const char* line;
};

// gtest finds this through the argument's namespace, so it must stay beside BadInput; without it a
// failure would print the struct's raw bytes.
void PrintTo(const BadInput& c, std::ostream* os) {
    *os << c.name;
}

const BadInput badInputs[] = {
    {"UnknownExtension",
     {"take.avi"},
     2,
     "intro-record: unknown kind of output 'take.avi': the known extensions are .mp4, .webm, "
     ".mkv, .webp, .gif"},
    {"NoExtension", {"take"}, 2, "intro-record: unknown kind of output 'take'"},
    {"NoOutput", {"--seconds", "3"}, 2, "intro-record: no output given (see --help)"},
    {"TwoOutputs", {"a.mp4", "b.mp4"}, 2, "intro-record: one output only, not also 'b.mp4'"},
    // Control characters are shown escaped, so the line stays one.
    {"NewlineInOutput", {"take\n.avi"}, 2, "intro-record: unknown kind of output 'take\\x0a.avi'"},
    {"NewlineInValue", {"--fps", "6\n0", "take.mp4"}, 2, "not '6\\x0a0'"},
    {"UnknownOption", {"--speed", "2", "take.mp4"}, 2, "intro-record: unknown option --speed"},
    {"MissingValue", {"take.mp4", "--seconds"}, 2, "intro-record: --seconds needs a value"},
    {"SecondsNotANumber",
     {"--seconds", "ten", "take.mp4"},
     2,
     "intro-record: --seconds takes a number of seconds above 0"},
    {"SecondsTrailingText", {"--seconds", "3s", "take.mp4"}, 2, "not '3s'"},
    {"SecondsZero", {"--seconds", "0", "take.mp4"}, 2, "not '0'"},
    {"SecondsNotFinite", {"--seconds", "inf", "take.mp4"}, 2, "not 'inf'"},
    {"LessThanOneFrame", {"--seconds", "0.001", "take.mp4"}, 2, "is less than one frame"},
    {"FromNegative", {"--from", "-1", "take.mp4"}, 2, "intro-record: --from takes a number"},
    {"SeedNegative", {"--seed", "-1", "take.mp4"}, 2, "intro-record: --seed takes a whole number"},
    {"SeedTooLarge", {"--seed", "4294967296", "take.mp4"}, 2, "not '4294967296'"},
    {"FpsNotDividingSixty",
     {"--fps", "25", "take.mp4"},
     2,
     "intro-record: --fps takes a divisor of 60 (60, 30, 20, 15, 12, 10, 6, 5, 4, 3, 2, 1), not "
     "'25'"},
    {"FpsZero", {"--fps", "0", "take.mp4"}, 2, "not '0'"},
    {"GifAtSixty",
     {"--fps", "60", "take.gif"},
     2,
     "intro-record: .gif stores frame times in 1/100 s, so --fps must be one of 20, 10, 5, 4, 2, "
     "1, not 60"},
    {"GifAtThirty", {"--fps", "30", "take.gif"}, 2, "must be one of 20, 10, 5, 4, 2, 1, not 30"},
    {"JobsZero", {"--jobs", "0", "take.mp4"}, 2, "intro-record: --jobs takes a whole number"},
    {"AttachedValueChecked", {"--seconds=ten", "take.mp4"}, 2, "not 'ten'"},
    {"AttachedEmptyValue", {"--fps=", "take.mp4"}, 2, "--fps takes a divisor of 60"},
    {"ValueGivenToAFlag",
     {"--overwrite=yes", "take.mp4"},
     2,
     "intro-record: --overwrite takes no value"},
    // After --, an option's name is an output's.
    {"OptionAfterDoubleDash", {"--", "--seconds"}, 2, "unknown kind of output '--seconds'"},
    {"OutputAndDoubleDash", {"take.mp4", "--", "b.mp4"}, 2, "one output only, not also 'b.mp4'"},
    {"NoPictureFolder",
     {"--pictures", "/nonexistent/pictures", "take.mp4"},
     2,
     "intro-record: no folder '/nonexistent/pictures' for the pictures"},
    {"UnwritableOutput",
     {"/nonexistent/folder/take.mp4"},
     1,
     "intro-record: cannot write '/nonexistent/folder/take.mp4': No such file or directory"},
    {"FramesFolderUnmakeable",
     {"--frames", "/nonexistent/folder/frames"},
     1,
     "intro-record: cannot make the folder '/nonexistent/folder/frames'"},
};

class BadCommandLine : public ::testing::TestWithParam<BadInput> {};

TEST_P(BadCommandLine, SaysSoInOneLine) {
    const BadInput& c = GetParam();
    // A fresh working directory, so a relative name such as take.mp4 can't meet a file left by
    // another case.
    const std::string directory = makeTemporaryDirectory();
    const auto started = std::chrono::steady_clock::now();
    const RecorderRun run = runRecorder(c.arguments, directory);
    EXPECT_EQ(run.exitCode, c.exitCode);
    const auto lines = linesOf(run.err);
    // Fatal, because the checks below read lines[0].
    ASSERT_EQ(lines.size(), 1u) << run.err;
    // rfind with position 0 can match only at the start, so this tests for a prefix.
    EXPECT_EQ(lines[0].rfind("intro-record: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    // Refused before the first frame: no file, and no time spent rendering.
    struct stat info;
    EXPECT_NE(stat((directory + "/take.mp4").c_str(), &info), 0);
    // The limit includes starting the process, as the clock was read before it.
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadCommandLine, ::testing::ValuesIn(badInputs),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// The ends of each range the help and the manual page give are accepted:
// --from from 0, --seed the whole of 0 to 4294967295 (a tick count past
// 2^31 ms, 24.8 days of uptime, is printed and must be given back).
struct AcceptedEdge {
    const char* name;
    std::vector<std::string> arguments;
    double from;
    int64_t firstFrame;
    uint32_t seed; // with --seed given, else 0
    int jobs;
    int fps;
};

void PrintTo(const AcceptedEdge& c, std::ostream* os) {
    *os << c.name;
}

const AcceptedEdge acceptedEdges[] = {
    {"FromZero", {"--from", "0"}, 0.0, 0, 0, 0, 60},
    {"FromADay", {"--from", "86400", "--seconds", "1"}, 86400.0, 5184000, 0, 0, 60},
    {"SeedZero", {"--seed", "0"}, 0.0, 0, 0, 0, 60},
    {"SeedPastTwoToTheThirtyOne", {"--seed", "2147483648"}, 0.0, 0, 2147483648u, 0, 60},
    {"SeedLargest", {"--seed", "4294967295"}, 0.0, 0, 4294967295u, 0, 60},
    {"OneJob", {"--jobs", "1"}, 0.0, 0, 0, 1, 60},
    {"MostJobs", {"--jobs", "1024"}, 0.0, 0, 0, 1024, 60},
    {"OneFramePerSecond", {"--fps", "1"}, 0.0, 0, 0, 0, 1},
};

class AcceptedCommandLine : public ::testing::TestWithParam<AcceptedEdge> {};

TEST_P(AcceptedCommandLine, TakesTheValueAtTheEdgeOfItsRange) {
    const AcceptedEdge& c = GetParam();
    std::vector<std::string> words = {"intro-record"};
    words.insert(words.end(), c.arguments.begin(), c.arguments.end());
    words.push_back("take.mp4");
    std::vector<char*> argv;
    for (std::string& word : words)
        argv.push_back(&word[0]);
    RecordOptions options;
    std::string error;
    ASSERT_EQ(parseRecordOptions(static_cast<int>(argv.size()), argv.data(), &options, &error),
              ParseOutcome::Record)
        << error;
    EXPECT_EQ(options.from, c.from);
    EXPECT_EQ(options.firstFrame, c.firstFrame);
    EXPECT_EQ(options.seed, c.seed);
    EXPECT_EQ(options.seedGiven, c.arguments[0] == "--seed");
    EXPECT_EQ(options.jobs, c.jobs);
    EXPECT_EQ(options.fps, c.fps);
}

INSTANTIATE_TEST_SUITE_P(Edges, AcceptedCommandLine, ::testing::ValuesIn(acceptedEdges),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// As a user gives them: the recording starts at the first frame with the
// largest seed, and says so.
TEST(EdgeValues, RecordFromZeroWithTheLargestSeed) {
    const std::string directory = makeTemporaryDirectory();
    const RecorderRun run = runRecorder({"--from", "0", "--seed", "4294967295", "--seconds", "0.02",
                                         "--pictures", samplePictures(), "take.mkv"},
                                        directory);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.out, "seed 4294967295\n");
    EXPECT_EQ(readVideoFile(directory + "/take.mkv").frames, 1);
}

TEST(Help, DescribesTheOptionsOnStdout) {
    const RecorderRun run = runRecorder({"--help"});
    EXPECT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    for (const char* option : {"--seconds", "--from", "--seed", "--fps", "--pictures", "--frames",
                               "--overwrite", ".mp4", ".webm", ".mkv", ".webp", ".gif"})
        EXPECT_NE(run.out.find(option), std::string::npos) << option;
}

// What a user reads there of an existing file, the exit codes and the seed.
TEST(Help, SaysWhatHappensToAnExistingFileAndEveryExitCode) {
    const RecorderRun run = runRecorder({"--help"});
    for (const char* words : {"millisecond tick count", "unless --overwrite", "129", "130", "143",
                              "SIGHUP", "SIGTERM", "--seconds=5", "  --  "})
        EXPECT_NE(run.out.find(words), std::string::npos) << words;
}

TEST(DoubleDash, LetsTheOutputBeginWithADashAndValuesFollowAnEqualsSign) {
    const std::string directory = makeTemporaryDirectory();
    const RecorderRun run = runRecorder(
        {"--seconds=0.05", "--pictures=" + samplePictures(), "--", "-take.mkv"}, directory);
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readVideoFile(directory + "/-take.mkv").frames, 3);
}

} // namespace
