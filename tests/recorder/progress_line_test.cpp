// The progress line, on a terminal only: `script` gives the recorder one.
#include <gtest/gtest.h>

#include "recorder_run.h"
#include "slide_files.h"

using namespace testing_support;

namespace {

TEST(ProgressLine, OnATerminalCountsUpToTheLastFrame) {
    const std::string path = makeTemporaryDirectory() + "/take.mkv";
    // script hands the command to a shell as one string, so the words are joined with spaces and
    // no path may contain one.
    const std::string command = std::string("env -u DISPLAY ") + INTRO_RECORD_PATH +
                                " --seed 1 --seconds 0.5 --pictures " + samplePictures() + " " +
                                path;
    std::string terminal;
    // The -e option makes script return the recorder's own exit code, and /dev/null takes the
    // typescript. Half a second makes 30 frames, that is 60 per second without --fps.
    ASSERT_EQ(
        runCommand({"script", "-qefc", command, "/dev/null"}, std::chrono::minutes(2), &terminal),
        0)
        << terminal;
    // Rewritten in place, and left standing at the end.
    EXPECT_NE(terminal.find("\rframe 30 of 30, "), std::string::npos) << terminal;
    EXPECT_NE(terminal.find(" frames/s, 0:00 left"), std::string::npos) << terminal;
    // The count must not run past the total.
    EXPECT_EQ(terminal.find("frame 31"), std::string::npos) << terminal;
}

// The line is of stderr alone: with one stream on the terminal and the other
// in a file, it shows when stderr is the terminal, and the file is the other
// stream's text as it would be without a terminal. At the end the cursor is
// below it, where the shell's prompt comes.
struct StreamCase {
    const char* name;
    const char* redirection; // the stream in a file
    bool shown;
    const char* inFile;
};

void PrintTo(const StreamCase& c, std::ostream* os) {
    *os << c.name;
}

const StreamCase streamCases[] = {
    {"StdoutInAFile", ">", true, "seed 1\n"},
    {"StderrInAFile", "2>", false, ""},
};

class ProgressWithOneStreamOnTheTerminal : public ::testing::TestWithParam<StreamCase> {};

TEST_P(ProgressWithOneStreamOnTheTerminal, FollowsStderr) {
    const StreamCase& c = GetParam();
    const std::string directory = makeTemporaryDirectory();
    const std::string command = std::string("env -u DISPLAY ") + INTRO_RECORD_PATH +
                                " --seed 1 --seconds 0.5 --pictures " + samplePictures() + " " +
                                directory + "/take.mkv " + c.redirection + " " + directory +
                                "/stream";
    std::string terminal;
    ASSERT_EQ(
        runCommand({"script", "-qefc", command, "/dev/null"}, std::chrono::minutes(2), &terminal),
        0)
        << terminal;
    EXPECT_EQ(readFile(directory + "/stream"), c.inFile);
    if (!c.shown) {
        // The terminal's newline is a carriage return and a line feed.
        EXPECT_EQ(terminal, "seed 1\r\n");
        return;
    }
    const size_t last = terminal.rfind("\rframe 30 of 30, ");
    ASSERT_NE(last, std::string::npos) << terminal;
    const size_t left = terminal.find(" 0:00 left\033[K", last);
    ASSERT_NE(left, std::string::npos) << terminal;
    EXPECT_EQ(terminal.substr(left), " 0:00 left\033[K\r\n");
}

INSTANTIATE_TEST_SUITE_P(Streams, ProgressWithOneStreamOnTheTerminal,
                         ::testing::ValuesIn(streamCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

// runRecorder sends stderr to a file, so the recorder finds no terminal there. Stdout is compared
// whole.
TEST(ProgressLine, NothingOfItWhenStderrIsNoTerminal) {
    const std::string path = makeTemporaryDirectory() + "/take.mkv";
    const RecorderRun run =
        runRecorder({"--seed", "1", "--seconds", "0.5", "--pictures", samplePictures(), path});
    ASSERT_EQ(run.exitCode, 0);
    EXPECT_EQ(run.err, "");
    EXPECT_EQ(run.out, "seed 1\n");
}

} // namespace
