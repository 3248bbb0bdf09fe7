// --frames into a folder that holds files already: an earlier run's frames
// are refused, or with --overwrite removed (those alone) so that none stays
// among the new ones, and a symlink named like a frame is never written through.
#include <gtest/gtest.h>

#include "recorder/frame_folder.h"
#include "recorder_run.h"
#include "temporary_directory.h"
#include "video_file.h"

#include <sys/stat.h>
#include <unistd.h>

#include <fstream>

using namespace testing_support;

namespace {

RecorderRun recordFrames(const std::string& folder, const char* seconds,
                         std::vector<std::string> extra = {}) {
    std::vector<std::string> arguments = {"--seconds",      seconds,    "--pictures",
                                          samplePictures(), "--frames", folder};
    arguments.insert(arguments.begin(), extra.begin(), extra.end());
    return runRecorder(arguments);
}

struct NameCase {
    const char* name;
    bool isFrame;
};

const NameCase nameCases[] = {
    {"frame-000000.png", true},   {"frame-123456.png", true},   {"frame-1234567.png", true},
    {"frame-00000.png", false},   {"frame-00000a.png", false},  {"frame-000000.PNG", false},
    {"frame-000000.png~", false}, {"xframe-000000.png", false}, {"frame-.png", false},
    {"notes.txt", false},
};

TEST(FrameFileName, IsFrameDashSixDigitsOrMoreDotPng) {
    for (const NameCase& c : nameCases)
        EXPECT_EQ(isFrameFileName(c.name), c.isFrame) << c.name;
}

TEST(EarlierFrames, AreRefusedAndWithOverwriteRemovedAloneBeforeTheNewOnes) {
    const std::string folder = makeTemporaryDirectory() + "/frames";
    const RecorderRun first = recordFrames(folder, "0.1");
    ASSERT_EQ(first.exitCode, 0) << first.err;
    ASSERT_EQ(namesIn(folder).size(), 6u);
    std::ofstream(folder + "/notes.txt") << "kept\n";
    std::ofstream(folder + "/frame-1.png") << "not of the pattern\n";

    const RecorderRun refused = recordFrames(folder, "0.05");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_EQ(refused.out, "");
    EXPECT_EQ(refused.err, "intro-record: '" + folder +
                               "' already holds 6 frame files (frame-000000.png, ...); "
                               "--overwrite (-y) removes them first\n");
    EXPECT_EQ(namesIn(folder).size(), 8u);

    const RecorderRun replaced = recordFrames(folder, "0.05", {"-y"});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
    EXPECT_EQ(namesIn(folder),
              (std::vector<std::string>{"frame-000000.png", "frame-000001.png", "frame-000002.png",
                                        "frame-1.png", "notes.txt"}));
    EXPECT_EQ(readNumberedFrames(folder, 3).size(), 3u);
}

// A folder's name is the user's, never a pattern: a '%' in it (as FFmpeg's
// numbered-file writer would read one) names just that folder.
TEST(FramesFolderNamedWithPercent, IsMadeAndHoldsTheFramesUnderThatName) {
    const std::string parent = makeTemporaryDirectory();
    for (const char* name : {"100%", "take %06d", "%s%%"}) {
        const std::string folder = parent + "/" + name;
        const RecorderRun run = recordFrames(folder, "0.05");
        EXPECT_EQ(run.exitCode, 0) << name << ": " << run.err;
        EXPECT_EQ(namesIn(folder), (std::vector<std::string>{"frame-000000.png", "frame-000001.png",
                                                             "frame-000002.png"}))
            << name;
        EXPECT_EQ(readNumberedFrames(folder, 3).size(), 3u) << name;
    }
    EXPECT_EQ(namesIn(parent), (std::vector<std::string>{"%s%%", "100%", "take %06d"}));
}

// The link's target lies outside the folder, where it must stay untouched.
TEST(SymlinkNamedLikeAFrame, IsRefusedAndWithOverwriteRemovedNeverFollowed) {
    const std::string outside = makeTemporaryDirectory();
    const std::string folder = makeTemporaryDirectory();
    std::ofstream(outside + "/precious") << "the user's own file\n";
    ASSERT_EQ(symlink((outside + "/precious").c_str(), (folder + "/frame-000001.png").c_str()), 0);

    const RecorderRun refused = recordFrames(folder, "0.05");
    EXPECT_EQ(refused.exitCode, 2);
    EXPECT_NE(refused.err.find("already holds 1 frame files (frame-000001.png, ...)"),
              std::string::npos)
        << refused.err;

    const RecorderRun replaced = recordFrames(folder, "0.05", {"--overwrite"});
    ASSERT_EQ(replaced.exitCode, 0) << replaced.err;
    struct stat info;
    ASSERT_EQ(lstat((folder + "/frame-000001.png").c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
    EXPECT_EQ(readVideoFile(folder + "/frame-000001.png").width, 800);
    EXPECT_EQ(readFile(outside + "/precious"), "the user's own file\n");
}

} // namespace
