// The same seed and options give the same bytes on one core as on several, in
// every kind of output: encoders and muxers may choose nothing from the cores
// or the clock, and the rendering processes (as many as the cores) none of the
// pixels.
#include <gtest/gtest.h>

#include "recorder/output_formats.h"
#include "recorder_run.h"
#include "temporary_directory.h"

#include <sched.h>

using namespace testing_support;

namespace {

std::vector<const OutputFormat*> everyFormat() {
    std::vector<const OutputFormat*> rows;
    for (const OutputFormat& format : outputFormats())
        rows.push_back(&format);
    rows.push_back(&numberedFramesFormat());
    return rows;
}

std::string nameOf(const OutputFormat& format) {
    return format.extension[0] ? std::string(format.extension + 1) : "numbered_frames";
}

// The first `count` of the cores this test may run on; fewer where it has fewer.
cpu_set_t firstCores(const cpu_set_t& allowed, int count) {
    cpu_set_t chosen;
    CPU_ZERO(&chosen);
    for (int cpu = 0; cpu < CPU_SETSIZE && CPU_COUNT(&chosen) < count; ++cpu)
        if (CPU_ISSET(cpu, &allowed))
            CPU_SET(cpu, &chosen);
    return chosen;
}

// Each file of the recording by name, with its bytes: one for a container,
// every frame's for numbered frames.
using RecordedBytes = std::vector<std::pair<std::string, std::string>>;

// The recorder inherits this process's affinity, as it would taskset's, and
// takes its rendering processes and encoder threads from what it is given.
RecordedBytes recordOn(const cpu_set_t& cores, const OutputFormat& format) {
    cpu_set_t own;
    EXPECT_EQ(sched_getaffinity(0, sizeof own, &own), 0);
    EXPECT_EQ(sched_setaffinity(0, sizeof cores, &cores), 0);
    const std::string folder = makeTemporaryDirectory();
    const bool numbered = !format.extension[0];
    const std::string output = numbered ? folder : folder + "/take" + format.extension;
    // A format encoded in stretches gets two, drawn by two processes on
    // several cores and by one on one.
    const std::string seconds =
        format.stretchSeconds > 0 ? std::to_string(format.stretchSeconds * 2 - 1) + ".5" : "0.3";
    std::vector<std::string> arguments = {"--seed",     "4242",           "--from",
                                          "12.9",       "--seconds",      seconds,
                                          "--pictures", samplePictures(), "-y"};
    if (format.stretchSeconds > 0)
        arguments.insert(arguments.end(), {"--fps", "10"});
    if (numbered)
        arguments.push_back("--frames");
    arguments.push_back(output);
    const RecorderRun run = runRecorder(arguments);
    sched_setaffinity(0, sizeof own, &own);
    EXPECT_EQ(run.exitCode, 0) << run.err;
    RecordedBytes bytes;
    for (const std::string& name : namesIn(folder))
        bytes.emplace_back(name, readFile(folder + "/" + name));
    return bytes;
}

class SameBytes : public ::testing::TestWithParam<const OutputFormat*> {};

TEST_P(SameBytes, OnOneCoreAsOnSeveral) {
    cpu_set_t allowed;
    ASSERT_EQ(sched_getaffinity(0, sizeof allowed, &allowed), 0);
    if (CPU_COUNT(&allowed) < 2)
        GTEST_SKIP() << "one core: nothing to compare it with";
    const OutputFormat& format = *GetParam();
    const RecordedBytes one = recordOn(firstCores(allowed, 1), format);
    const cpu_set_t severalCores = firstCores(allowed, 4);
    const RecordedBytes several = recordOn(severalCores, format);
    ASSERT_FALSE(one.empty());
    ASSERT_EQ(one.size(), several.size());
    size_t differing = 0;
    for (size_t i = 0; i < one.size(); ++i) {
        ASSERT_EQ(one[i].first, several[i].first);
        if (one[i].second != several[i].second && ++differing == 1) {
            const std::string& a = one[i].second;
            const std::string& b = several[i].second;
            size_t at = 0;
            while (at < a.size() && at < b.size() && a[at] == b[at])
                ++at;
            ADD_FAILURE() << one[i].first << ": " << a.size() << " bytes on 1 core, " << b.size()
                          << " on " << CPU_COUNT(&severalCores) << ", first differing at byte "
                          << at;
        }
    }
    EXPECT_EQ(differing, 0u) << "files differ, of " << one.size();
}

INSTANTIATE_TEST_SUITE_P(Table, SameBytes, ::testing::ValuesIn(everyFormat()),
                         [](const auto& caseInfo) { return nameOf(*caseInfo.param); });

} // namespace
