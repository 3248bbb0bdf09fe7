// A message sent without waiting for a reply (the screen saver's inhibition
// given back) through a bus that takes it slowly reaches the service whole:
// the layer writes on as the bus makes room, within its short time. A bus that
// stops taking it costs that time once, is said once and is not asked again;
// and a service the bus could start is not started for it.
#include <gtest/gtest.h>

#include "child_process.h"
#include "output_lines.h"
#include "slow_reading_bus.h"
#include "stand_in_services.h"
#include "temporary_directory.h"
#include "test_bus.h"

#include <unistd.h>

#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace power_testing {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// Far past the half second a bus gets: a bound on a hang, not a speed.
const auto returnBound = 10s;

const OneMethod sink = {
    "org.intro.Test.Sink", "/Sink", "org.intro.Test.Sink", "Take", "s", "", "pass"};

// Past what a socket holds unread (some 200 KiB by default), so that the
// message goes out in many writes.
const unsigned long longMessage = 1024 * 1024;

enum class Reader {
    Direct,   // the test bus itself
    Slowly,   // takes a little at a time
    Stopping, // takes the first 64 KiB of each connection and no more
};

struct SendCase {
    const char* name;
    Reader reader;
    bool activatableOnly; // the service is not running, only in the services directory
    unsigned long bytes;  // the call's string argument
    std::vector<std::string> out;
    unsigned callsSeen; // by the service
    bool saysSo;        // the one line that the bus did not answer
};

const SendCase sendCases[] = {
    {"WholeThroughASlowReader",
     Reader::Slowly,
     false,
     longMessage,
     {"connected", "connected"},
     2,
     false},
    {"StoppedReaderGivenUpOnce",
     Reader::Stopping,
     false,
     longMessage,
     {"connected", "absent"},
     0,
     true},
    {"ActivatableServiceNotStarted",
     Reader::Direct,
     true,
     16,
     {"connected", "connected"},
     0,
     false},
};

void PrintTo(const SendCase& sendCase, std::ostream* out) {
    *out << sendCase.name;
}

class BusSend : public ::testing::TestWithParam<SendCase> {
  protected:
    void SetUp() override {
        directory = makeTemporaryDirectory("bus-send");
        bus = startTestBus(directory + "/bus.socket", "session", directory);
        ASSERT_FALSE(bus.address.empty()) << readFile(directory + "/session-bus.log");
    }
    void TearDown() override {
        if (probe.pid > 0)
            stopProcess(probe);
        reader.reset();
        stopTestBus(bus);
        removeDirectory(directory);
    }

    std::string marker() const { return directory + "/sink-started"; }

    std::string directory;
    TestBus bus;
    std::unique_ptr<SlowReadingBus> reader;
    ChildProcess probe;
};

TEST_P(BusSend, ReachesTheServiceWholeOrGivesTheBusUpOnce) {
    const SendCase& row = GetParam();
    if (row.activatableOnly)
        addActivatableService(bus, sink.name, {"/usr/bin/touch", marker()});
    else
        ASSERT_TRUE(startOneMethodService(bus, sink)) << readFile(serviceLog(bus, sink.name));
    std::string address = bus.address;
    if (row.reader != Reader::Direct) {
        ReadingPace pace;
        if (row.reader == Reader::Stopping)
            pace.stopAfter = 64 * 1024;
        reader = std::make_unique<SlowReadingBus>(bus.socketPath, directory + "/slow.socket", pace);
        ASSERT_FALSE(reader->address().empty());
        address = reader->address();
    }

    SpawnOptions options;
    options.environment = {"DBUS_SESSION_BUS_ADDRESS=" + address};
    options.stdoutPath = directory + "/probe.out";
    options.stderrPath = directory + "/probe.err";
    probe = spawnProcess({BUS_SEND_PROBE, "session", sink.name, sink.path, sink.interface,
                          sink.method, std::to_string(row.bytes)},
                         options);
    const std::optional<int> code = waitForExit(probe, returnBound);
    ASSERT_TRUE(code.has_value()) << "still sending after " << returnBound.count() << " s:\n"
                                  << readFile(options.stderrPath);
    probe = {};
    EXPECT_EQ(*code, 0) << readFile(options.stderrPath);

    std::vector<std::string> expected = row.out;
    expected.push_back("went on");
    EXPECT_EQ(linesOf(readFile(options.stdoutPath)), expected);
    std::vector<std::string> expectedErrors;
    if (row.saysSo)
        expectedErrors.push_back("intro: the session bus at " + address +
                                 " did not answer within 500 ms; going on without it");
    EXPECT_EQ(linesOf(readFile(options.stderrPath)), expectedErrors);

    if (row.activatableOnly) {
        EXPECT_NE(access(marker().c_str(), F_OK), 0) << "the bus started " << sink.name;
        EXPECT_FALSE(nameHasOwner(bus.address, sink.name));
        return;
    }
    // What reached the bus whole the service gets, as the bus passes it on; the
    // bus drops a message cut short.
    const auto taken = [&] {
        unsigned count = 0;
        for (const CallSeen& call : callsTo(bus.address, sink.name.c_str(), sink.path.c_str()))
            count += call.method == sink.method;
        return count;
    };
    waitUntil([&] { return taken() >= row.callsSeen; }, returnBound);
    EXPECT_EQ(taken(), row.callsSeen);
}

INSTANTIATE_TEST_SUITE_P(Buses, BusSend, ::testing::ValuesIn(sendCases),
                         [](const ::testing::TestParamInfo<SendCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

} // namespace
} // namespace power_testing
