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
