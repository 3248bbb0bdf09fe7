// Reading a rendering process's frame: whole, ended early, stopped by a
// signal or stalled past the deadline; and the processes' lines passed on
// once each.
#include <gtest/gtest.h>

#include "recorder/frame_pipe.h"

#include <fcntl.h>
#include <unistd.h>

#include <string>
#include <vector>

namespace {

bool never() {
    return false;
}

bool always() {
    return true;
}

struct ReadCase {
    const char* name;
    size_t sent;       // bytes written before the read
    bool writerCloses; // then the write end is closed
    bool (*stopped)();
    FrameRead expected;
};

void PrintTo(const ReadCase& c, std::ostream* os) {
    *os << c.name;
}

constexpr size_t frameBytes = 1000;

const ReadCase readCases[] = {
    {"Whole", frameBytes, false, never, FrameRead::Whole},
    {"EndedBeforeAnyByte", 0, true, never, FrameRead::Ended},
    {"EndedMidFrame", frameBytes / 2, true, never, FrameRead::Ended},
    {"Stopped", frameBytes / 2, false, always, FrameRead::Stopped},
    // A process that stopped answering: its pipe open, nothing coming.
    {"StalledBeforeAnyByte", 0, false, never, FrameRead::Stalled},
    {"StalledMidFrame", frameBytes / 2, false, never, FrameRead::Stalled},
};

class FrameReading : public ::testing::TestWithParam<ReadCase> {};

TEST_P(FrameReading, EndsAsTheProcessDid) {
    const ReadCase& c = GetParam();
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    const std::vector<uint8_t> sent(c.sent, 7);
    ASSERT_EQ(write(ends[1], sent.data(), sent.size()), static_cast<ssize_t>(sent.size()));
    if (c.writerCloses)
        close(ends[1]);
    std::vector<uint8_t> frame(frameBytes);
    RendererLines lines;
    EXPECT_EQ(readFrame(ends[0], frame.data(), frame.size(), 200, c.stopped, &lines), c.expected);
    close(ends[0]);
    if (!c.writerCloses)
        close(ends[1]);
}

INSTANTIATE_TEST_SUITE_P(Cases, FrameReading, ::testing::ValuesIn(readCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

TEST(RendererLines, AreShownOnceWhateverNumberOfProcessesWroteThem) {
    int ends[2];
    ASSERT_EQ(pipe(ends), 0);
    fcntl(ends[0], F_SETFL, O_NONBLOCK);
    const std::string written = "intro-record: no context\n\nintro-record: no context\n"
                                "intro-record: another\nintro-record: no context\nunended";
    ASSERT_EQ(write(ends[1], written.data(), written.size()), static_cast<ssize_t>(written.size()));
    close(ends[1]);
    RendererLines lines;
    lines.fd = ends[0];
    testing::internal::CaptureStderr();
    passOnLines(&lines, true);
    EXPECT_EQ(testing::internal::GetCapturedStderr(),
              "intro-record: no context\nintro-record: another\nunended\n");
    if (lines.fd >= 0)
        close(lines.fd);
}

} // namespace
