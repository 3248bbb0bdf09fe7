// The rendering processes going wrong: one that stops answering does not
// hold the recording (a stop signal still ends it), and a failure every one
// of them meets is one line and leaves the old file.
#include <gtest/gtest.h>

#include "recorder_run.h"
#include "temporary_directory.h"
#include "video_file.h"

#include <signal.h>
#include <unistd.h>

#include <fstream>
#include <sstream>

using namespace testing_support;

namespace {

std::vector<pid_t> childrenOf(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/task/" + std::to_string(pid) +
                       "/children");
    std::vector<pid_t> children;
    for (pid_t child; file >> child;)
        children.push_back(child);
    return children;
}

class StoppedRenderer : public ::testing::TestWithParam<int> {};

// SIGSTOP, as a debugger or a job control slip leaves it.
TEST_P(StoppedRenderer, DoesNotKeepAStopSignalFromEndingTheRecording) {
    const std::string directory = makeTemporaryDirectory();
    const std::string path = directory + "/take.mkv";
    ChildProcess recorder = startRecorder(
        {"--seconds", "50", "--jobs", "2", "--pictures", samplePictures(), path}, directory);
    ASSERT_TRUE(waitUntil([&] { return bytesBeingRecorded(recorder.pid, directory) > 200 * 1000; },
                          std::chrono::seconds(60)))
        << readFile(directory + "/err");
    const std::vector<pid_t> renderers = childrenOf(recorder.pid);
    ASSERT_EQ(renderers.size(), 2u);
    kill(renderers[0], SIGSTOP);
    usleep(300 * 1000);
    kill(recorder.pid, GetParam());
    const auto code = waitForExit(recorder, std::chrono::seconds(30));
    if (!code) {
        kill(renderers[0], SIGKILL);
        stopProcess(recorder);
    }
    ASSERT_TRUE(code.has_value()) << "the stopped renderer held the recording";
    EXPECT_EQ(*code, 128 + GetParam());
    const auto lines = linesOf(readFile(directory + "/err"));
    ASSERT_EQ(lines.size(), 1u) << readFile(directory + "/err");
    long long stoppedAfter = -1;
    ASSERT_EQ(sscanf(lines[0].c_str(), "intro-record: stopped after %lld of", &stoppedAfter), 1)
        << lines[0];
    EXPECT_EQ(readVideoFile(path).frames, stoppedAfter);
    EXPECT_TRUE(childrenOf(recorder.pid).empty());
}

INSTANTIATE_TEST_SUITE_P(Signals, StoppedRenderer, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& caseInfo) {
                             return std::string(caseInfo.param == SIGINT ? "Int" : "Term");
                         });

// No EGL vendor library: every rendering process fails alike.
TEST(FailureOfEveryRenderer, IsOneLineAndLeavesTheOldFile) {
    const std::string directory = makeTemporaryDirectory();
    const std::string path = directory + "/take.mkv";
    std::ofstream(path) << "the user's own file\n";
    const RecorderRun run =
        runRecorder({"-y", "--jobs", "3", "--seconds", "0.1", "--pictures", samplePictures(), path},
                    "", {"__EGL_VENDOR_LIBRARY_FILENAMES=/nonexistent"});
    EXPECT_EQ(run.exitCode, 1);
    EXPECT_EQ(linesOf(run.err).size(), 1u) << run.err;
    EXPECT_NE(run.err.find("intro-record: no off-screen OpenGL context"), std::string::npos)
        << run.err;
    EXPECT_EQ(readFile(path), "the user's own file\n");
}

} // namespace
