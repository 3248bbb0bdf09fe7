// Standard streams a launcher left closed are opened on /dev/null; the open
// ones keep where they lead. Each case runs in a child, whose streams it may close.
#include <gtest/gtest.h>

#include "start/standard_streams.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <ostream>
#include <string>
#include <vector>

namespace {

bool isDevNull(int fd) {
    struct stat seen, devNull;
    return fstat(fd, &seen) == 0 && stat("/dev/null", &devNull) == 0 && S_ISCHR(seen.st_mode) &&
           seen.st_rdev == devNull.st_rdev;
}

struct Case {
    const char* name;
    std::vector<int> closed;
};

void PrintTo(const Case& c, std::ostream* out) {
    *out << c.name;
}

class StandardStreams : public ::testing::TestWithParam<Case> {};

// The child reports through a pipe of its own, on a number above the streams:
// one letter per stream, 'n' for /dev/null, 'p' for the pipe it was left on.
TEST_P(StandardStreams, ClosedOnesLeadToDevNullAndOpenOnesStay) {
    int report[2], kept[2];
    ASSERT_EQ(pipe(report), 0);
    ASSERT_EQ(pipe(kept), 0);
    const pid_t child = fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        const int out = fcntl(report[1], F_DUPFD, 10);
        for (int stream = 0; stream <= 2; ++stream)
            dup2(kept[1], stream);
        for (int fd : GetParam().closed)
            close(fd);
        layer::openClosedStandardStreams();
        char seen[4] = "???";
        struct stat keptPipe, stream;
        fstat(kept[1], &keptPipe);
        for (int i = 0; i <= 2; ++i) {
            if (isDevNull(i))
                seen[i] = 'n';
            else if (fstat(i, &stream) == 0 && stream.st_ino == keptPipe.st_ino)
                seen[i] = 'p';
        }
        _exit(write(out, seen, 3) == 3 ? 0 : 1);
    }
    close(report[1]);
    close(kept[0]);
    close(kept[1]);
    char seen[4] = {};
    EXPECT_EQ(read(report[0], seen, 3), 3);
    close(report[0]);
    int status = 0;
    waitpid(child, &status, 0);
    EXPECT_TRUE(WIFEXITED(status) && WEXITSTATUS(status) == 0);
    std::string expected = "ppp";
    for (int fd : GetParam().closed)
        expected[static_cast<size_t>(fd)] = 'n';
    EXPECT_EQ(std::string(seen), expected);
}

INSTANTIATE_TEST_SUITE_P(Closed, StandardStreams,
                         ::testing::Values(Case{"none", {}}, Case{"stdin", {0}},
                                           Case{"stderr", {2}}, Case{"stdoutAndStderr", {1, 2}},
                                           Case{"allThree", {0, 1, 2}}),
                         [](const auto& testCase) { return std::string(testCase.param.name); });

} // namespace
