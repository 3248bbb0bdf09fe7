// The pictures decoded once, before any rendering process starts: a picture
// changed during the run changes no frame, and the private folder they were
// decoded into is gone afterwards. The number of rendering processes is
// bounded by the frames and by memory, and --jobs says so.
#include <gtest/gtest.h>

#include "recorder_run.h"
#include "slide_files.h"
#include "temporary_directory.h"
#include "video_file.h"

#include <dirent.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace testing_support;

namespace {

size_t entriesIn(const std::string& folder) {
    size_t count = 0;
    DIR* dir = opendir(folder.c_str());
    if (!dir)
        return 0;
    while (const dirent* entry = readdir(dir))
        count += entry->d_name[0] != '.';
    closedir(dir);
    return count;
}

// The output a FIFO that nobody reads yet: the recorder has printed its seed
// and waits in its open while the first picture is changed; only then are
// the frames read.
TEST(PictureChangedDuringTheRun, ChangesNoFrame) {
    const std::string pictures = makeTemporaryDirectory();
    const std::string folder = makeTemporaryDirectory();
    const std::string decodedInto = makeTemporaryDirectory();
    ASSERT_TRUE(writeFlatSlides(pictures));
    const std::string fifo = folder + "/take.mkv";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    SpawnOptions options;
    options.stdoutPath = folder + "/out";
    options.stderrPath = folder + "/err";
    options.environment = {"DISPLAY=", "TMPDIR=" + decodedInto};
    ChildProcess recorder = spawnProcess({INTRO_RECORD_PATH, "--from", "2", "--seconds", "0.1",
                                          "--jobs", "2", "--pictures", pictures, fifo},
                                         options);
    ASSERT_TRUE(waitUntil([&] { return readFile(folder + "/out").find('\n') != std::string::npos; },
                          std::chrono::seconds(30)))
        << readFile(folder + "/err");
    const Colour24 white[slideCount] = {
        {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}, {255, 255, 255}};
    ASSERT_TRUE(writeFlatSlides(pictures, white));
    SpawnOptions reading;
    reading.stdoutPath = folder + "/read.mkv";
    ChildProcess reader = spawnProcess({"/bin/cat", fifo}, reading);
    const auto code = waitForExit(recorder, std::chrono::minutes(2));
    if (!code)
        stopProcess(recorder);
    const auto read = waitForExit(reader, std::chrono::seconds(30));
    if (!read)
        stopProcess(reader);
    ASSERT_TRUE(code.has_value());
    EXPECT_EQ(*code, 0) << readFile(folder + "/err");
    const auto frames = readVideoFile(folder + "/read.mkv", true).pictures;
    ASSERT_EQ(frames.size(), 6u);
    const Colour24 first = distinctSlideColours[0];
    for (size_t i = 0; i < frames.size(); ++i) {
        // The corner: the first slide, away from the rose in the middle.
        EXPECT_EQ(frames[i][0], first.r) << "frame " << i;
        EXPECT_EQ(frames[i][1], first.g) << "frame " << i;
        EXPECT_EQ(frames[i][2], first.b) << "frame " << i;
    }
    EXPECT_EQ(entriesIn(decodedInto), 0u);
}

TEST(ManyJobs, AreLoweredToTheFramesAndSaidInOneLine) {
    const std::string path = makeTemporaryDirectory() + "/take.mkv";
    const RecorderRun run =
        runRecorder({"--jobs", "1000", "--seconds", "0.1", "--pictures", samplePictures(), path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    EXPECT_EQ(run.err, "intro-record: --jobs 1000 lowered to 6: the recording has 6 frames\n");
    EXPECT_EQ(readVideoFile(path).frames, 6);
}

} // namespace
