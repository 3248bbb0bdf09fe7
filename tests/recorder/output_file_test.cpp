// What the recorder does with the files already at its output's name: an
// existing file or a symlink is refused unless replacing is asked for, a
// failed run leaves the old file whole, a FIFO or a device is written as it
// is, and of two recorders on one name one wins and the other says so.
#include <gtest/gtest.h>

#include "recorder_run.h"
#include "temporary_directory.h"
#include "video_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdio>
#include <fstream>

using namespace testing_support;

namespace {

const std::string oldContent = "the user's own file\n";

void writeText(const std::string& path, const std::string& text) {
    std::ofstream(path, std::ios::binary) << text;
}

std::vector<std::string> record(const std::string& output, std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"--seconds", "0.1", "--pictures", samplePictures()};
    arguments.insert(arguments.end(), extra.begin(), extra.end());
    arguments.push_back(output);
    return arguments;
}

std::string linkTarget(const std::string& path) {
    char target[4096];
    const ssize_t size = readlink(path.c_str(), target, sizeof target);
    return size < 0 ? "" : std::string(target, static_cast<size_t>(size));
}

TEST(ExistingOutput, IsRefusedInOneLineBeforeAnythingIsRendered) {
    const std::string folder = makeTemporaryDirectory();
    writeText(folder + "/take.mp4", oldContent);
    const auto started = std::chrono::steady_clock::now();
    const RecorderRun run = runRecorder(record(folder + "/take.mp4"));
    EXPECT_EQ(run.exitCode, 2);
    EXPECT_EQ(run.out, "");
    EXPECT_EQ(run.err,
              "intro-record: '" + folder + "/take.mp4' exists; --overwrite (-y) replaces it\n");
    EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
    EXPECT_EQ(readFile(folder + "/take.mp4"), oldContent);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"take.mp4"});
}

class Overwrite : public ::testing::TestWithParam<const char*> {};

TEST_P(Overwrite, ReplacesTheFileWithTheWholeRecording) {
    const std::string folder = makeTemporaryDirectory();
    writeText(folder + "/take.mkv", oldContent);
    // Not what a new file gets: the replaced file's own permissions.
    ASSERT_EQ(chmod((folder + "/take.mkv").c_str(), 0640), 0);
    const RecorderRun run = runRecorder(record(folder + "/take.mkv", {GetParam()}));
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(readVideoFile(folder + "/take.mkv").frames, 6);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"take.mkv"});
    struct stat replaced;
    ASSERT_EQ(stat((folder + "/take.mkv").c_str(), &replaced), 0);
    EXPECT_EQ(replaced.st_mode & 07777, 0640u) << "the replaced file's permissions were not kept";
}

INSTANTIATE_TEST_SUITE_P(Spellings, Overwrite, ::testing::Values("-y", "--overwrite"),
                         [](const auto& caseInfo) {
                             return std::string(caseInfo.param[1] == 'y' ? "Short" : "Long");
                         });

// The link's target lies outside the output's folder, where it must stay untouched.
TEST(SymlinkAtTheOutput, IsRefusedAndWithOverwriteReplacedNeverFollowed) {
    const std::string outside = makeTemporaryDirectory();
    const std::string folder = makeTemporaryDirectory();
    writeText(outside + "/precious.mkv", oldContent);
    ASSERT_EQ(symlink((outside + "/precious.mkv").c_str(), (folder + "/take.mkv").c_str()), 0);

    const RecorderRun refused = runRecorder(record(folder + "/take.mkv"));
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("exists; --overwrite (-y) replaces it"), std::string::npos)
        << refused.err;
    EXPECT_EQ(linkTarget(folder + "/take.mkv"), outside + "/precious.mkv");

    const RecorderRun replaced = runRecorder(record(folder + "/take.mkv", {"--overwrite"}));
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
    struct stat info;
    ASSERT_EQ(lstat((folder + "/take.mkv").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(readVideoFile(folder + "/take.mkv").frames, 6);
    EXPECT_EQ(readFile(outside + "/precious.mkv"), oldContent);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"take.mkv"});
}

// A write past the file size limit fails (ulimit -f), as on a full disk: one
// line, not a silent death of SIGXFSZ, and the old file as it was.
TEST(FailedRun, LeavesTheOldFileAsItWasAndNothingElse) {
    const std::string folder = makeTemporaryDirectory();
    const std::string streams = makeTemporaryDirectory();
    writeText(folder + "/take.mkv", oldContent);
    // Room for the decoded pictures (1.9 MB each), not for half a second of FFV1 (8 MB).
    std::vector<std::string> argv = {"/usr/bin/prlimit", "--fsize=2500000", INTRO_RECORD_PATH};
    for (const std::string& argument : record(folder + "/take.mkv", {"-y", "--seconds", "0.5"}))
        argv.push_back(argument);
    SpawnOptions options;
    options.stdoutPath = streams + "/out";
    options.stderrPath = streams + "/err";
    options.environment = {"DISPLAY="};
    ChildProcess child = spawnProcess(argv, options);
    const auto code = waitForExit(child, std::chrono::minutes(2));
    if (!code)
        stopProcess(child);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 1);
    const auto lines = linesOf(readFile(streams + "/err"));
    ASSERT_EQ(lines.size(), 1u) << readFile(streams + "/err");
    EXPECT_EQ(lines[0], "intro-record: cannot write '" + folder + "/take.mkv': File too large");
    EXPECT_EQ(readFile(folder + "/take.mkv"), oldContent);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"take.mkv"});
}

TEST(NotARegularFile, IsWrittenAsItIsWithoutAsking) {
    const std::string folder = makeTemporaryDirectory();
    ASSERT_EQ(symlink("/dev/null", (folder + "/take.mp4").c_str()), 0);
    const RecorderRun run = runRecorder(record(folder + "/take.mp4"));
    EXPECT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(linkTarget(folder + "/take.mp4"), "/dev/null");
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"take.mp4"});
}

class FifoWithoutReader : public ::testing::TestWithParam<int> {};

// The open of a FIFO waits for a reader; the stop signals still end it.
TEST_P(FifoWithoutReader, EndsOnAStopSignal) {
    const std::string folder = makeTemporaryDirectory();
    ASSERT_EQ(mkfifo((folder + "/take.mkv").c_str(), 0600), 0);
    const std::string streams = makeTemporaryDirectory();
    ChildProcess recorder = startRecorder(record(folder + "/take.mkv"), streams);
    // Past the start, into the open.
    ASSERT_TRUE(
        waitUntil([&] { return readFile(streams + "/out").find('\n') != std::string::npos; },
                  std::chrono::seconds(30)));
    usleep(200 * 1000);
    kill(recorder.pid, GetParam());
    const auto code = waitForExit(recorder, std::chrono::seconds(10));
    if (!code)
        stopProcess(recorder);
    ASSERT_TRUE(code.has_value()) << "still waiting for a reader";
    EXPECT_EQ(*code, 128 + GetParam());
    EXPECT_EQ(linesOf(readFile(streams + "/err")),
              std::vector<std::string>{"intro-record: stopped before the first frame; '" + folder +
                                       "/take.mkv' is left as it was"});
}

INSTANTIATE_TEST_SUITE_P(Signals, FifoWithoutReader, ::testing::Values(SIGINT, SIGTERM),
                         [](const auto& caseInfo) {
                             return std::string(caseInfo.param == SIGINT ? "Int" : "Term");
                         });

TEST(TwoRecorders, OnOneNameOneWinsAndTheOtherSaysSo) {
    const std::string folder = makeTemporaryDirectory();
    const std::string first = makeTemporaryDirectory();
    const std::string second = makeTemporaryDirectory();
    const std::vector<std::string> arguments = {"--seconds", "0.5", "--pictures", samplePictures(),
                                                folder + "/take.mkv"};
    ChildProcess a = startRecorder(arguments, first);
    ChildProcess b = startRecorder(arguments, second);
    const auto codeA = waitForExit(a, std::chrono::minutes(2));
    const auto codeB = waitForExit(b, std::chrono::minutes(2));
    if (!codeA)
        stopProcess(a);
    if (!codeB)
        stopProcess(b);
    ASSERT_TRUE(codeA && codeB);
    const bool aWon = *codeA == 0;
    // The loser meets the winner's file at the end (1), or, started late, at its start (2).
    const int loserCode = aWon ? *codeB : *codeA;
    EXPECT_TRUE((*codeA == 0 || *codeB == 0) && (loserCode == 1 || loserCode == 2))
        << "exit codes " << *codeA << " and " << *codeB;
    const std::string loserErr = readFile((aWon ? second : first) + "/err");
    EXPECT_EQ(linesOf(loserErr).size(), 1u) << loserErr;
    EXPECT_TRUE(loserErr.find("was made by another program while recording") != std::string::npos ||
                loserErr.find("exists; --overwrite (-y) replaces it") != std::string::npos)
        << loserErr;
    EXPECT_EQ(readVideoFile(folder + "/take.mkv").frames, 30);
    EXPECT_EQ(namesIn(folder), std::vector<std::string>{"take.mkv"});
}

} // namespace
