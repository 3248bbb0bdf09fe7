// The stop signals and what a stop says: a recording with every frame is
// complete whenever the signal came, one with none delivers nothing.
#include <gtest/gtest.h>

#include "recorder/stop_signals.h"

#include <signal.h>

#include <algorithm>
#include <vector>

namespace {

TEST(StopSignals, AreCtrlCKillsDefaultAndAHangup) {
    const StopSignalRows rows = stopSignals();
    std::vector<int> numbers(rows.begin(), rows.end());
    std::sort(numbers.begin(), numbers.end());
    EXPECT_EQ(numbers, (std::vector<int>{SIGHUP, SIGINT, SIGTERM}));
}

struct StopCase {
    const char* name;
    int64_t done;
    int64_t total;
    int signal;
    int exitCode;
    const char* line;
};

void PrintTo(const StopCase& c, std::ostream* os) {
    *os << c.name;
}

const StopCase stopCases[] = {
    {"NoSignal", 300, 300, 0, 0, ""},
    {"AfterTheLastFrame", 300, 300, SIGINT, 0, ""},
    {"Midway", 120, 300, SIGINT, 130, "stopped after 120 of 300 frames; 'take.mp4' ends there"},
    {"Terminated", 1, 300, SIGTERM, 143, "stopped after 1 of 300 frames; 'take.mp4' ends there"},
    {"HungUp", 299, 300, SIGHUP, 129, "stopped after 299 of 300 frames; 'take.mp4' ends there"},
    {"BeforeTheFirstFrame", 0, 300, SIGINT, 130,
     "stopped before the first frame; 'take.mp4' is left as it was"},
};

class StopReportOf : public ::testing::TestWithParam<StopCase> {};

TEST_P(StopReportOf, GivesTheExitCodeAndLine) {
    const StopCase& c = GetParam();
    const StopReport report = reportOfStop("take.mp4", c.done, c.total, c.signal);
    EXPECT_EQ(report.exitCode, c.exitCode);
    EXPECT_EQ(report.line, c.line);
}

INSTANTIATE_TEST_SUITE_P(Stops, StopReportOf, ::testing::ValuesIn(stopCases),
                         [](const auto& caseInfo) { return std::string(caseInfo.param.name); });

} // namespace
