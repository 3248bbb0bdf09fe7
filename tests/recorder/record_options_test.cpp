// Bad command lines and outputs: one line on stderr, its exit code, no file
// made and nothing rendered.
#include <gtest/gtest.h>

#include "recorder_run.h"
#include "slide_files.h"
#include "video_file.h"

#include <sys/stat.h>

using namespace testing_support;

namespace {

struct BadInput {
    const char* name;
    std::vector<std::string> arguments;
    int exitCode;
    const char* line;
};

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
    const std::string directory = makeTemporaryDirectory();
    const auto started = std::chrono::steady_clock::now();
    const RecorderRun run = runRecorder(c.arguments, directory);
    EXPECT_EQ(run.exitCode, c.exitCode);
    const auto lines = linesOf(run.err);
    ASSERT_EQ(lines.size(), 1u) << run.err;
    EXPECT_EQ(lines[0].rfind("intro-record: ", 0), 0u) << lines[0];
    EXPECT_NE(lines[0].find(c.line), std::string::npos) << lines[0];
    // Refused before the first frame: no file, and no time spent rendering.
    struct stat info;
    EXPECT_NE(stat((directory + "/take.mp4").c_str(), &info), 0);
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
}

INSTANTIATE_TEST_SUITE_P(Inputs, BadCommandLine, ::testing::ValuesIn(badInputs),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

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
