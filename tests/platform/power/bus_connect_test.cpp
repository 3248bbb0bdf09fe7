// A message bus that does not take the connection at all (its accept queue
// full, as a daemon that stopped reading leaves it once enough clients came),
// or takes it and never speaks, over tcp and unix sockets, as the session and
// as the system bus: the layer's connect returns within its short time, says
// once that it goes on without the bus, and does not ask that bus again.
#include <gtest/gtest.h>

#include "bus_listeners.h"
#include "child_process.h"
#include "output_lines.h"
#include "test_bus.h"
#include "temporary_directory.h"
#include "unprivileged_user.h"
#include "x_server.h"

#include <unistd.h>

#include <chrono>
#include <cstring>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

namespace power_testing {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

// Far past the half second a bus gets, and far short of the minutes a full
// tcp queue holds a connect (or the never of a unix one): a bound on a hang,
// not a speed.
const auto returnBound = 5s;

enum class Listener {
    TcpQueueFull,           // listen(fd, 0) and filled with connects never accepted
    UnixQueueFull,          // the same on a socket file
    AbstractQueueFull,      // the same on an abstract unix name
    DefaultSocketQueueFull, // $XDG_RUNTIME_DIR/bus, no address in the environment
    TcpSilent,              // the connection is taken (the kernel does that) and never answered
    UnixSilent,
    Nothing, // an address where nothing listens: absent, nothing said
    RealBus, // a dbus-daemon that answers: connected, nothing said
};

struct BusCase {
    const char* name;
    Listener listener;
    const char* bus; // the probe's argument
    bool connects;   // what the probe gets
    bool saysSo;     // the one line on stderr
};

const BusCase busCases[] = {
    {"TcpQueueFullSession", Listener::TcpQueueFull, "session", false, true},
    {"TcpQueueFullSystem", Listener::TcpQueueFull, "system", false, true},
    {"UnixQueueFullSession", Listener::UnixQueueFull, "session", false, true},
    {"UnixQueueFullSystem", Listener::UnixQueueFull, "system", false, true},
    {"AbstractQueueFullSession", Listener::AbstractQueueFull, "session", false, true},
    {"AbstractQueueFullSystem", Listener::AbstractQueueFull, "system", false, true},
    {"DefaultSocketQueueFullSession", Listener::DefaultSocketQueueFull, "session", false, true},
    {"TcpSilentSession", Listener::TcpSilent, "session", false, true},
    {"TcpSilentSystem", Listener::TcpSilent, "system", false, true},
    {"UnixSilentSession", Listener::UnixSilent, "session", false, true},
    {"UnixSilentSystem", Listener::UnixSilent, "system", false, true},
    {"NothingSession", Listener::Nothing, "session", false, false},
    {"NothingSystem", Listener::Nothing, "system", false, false},
    {"RealBusSession", Listener::RealBus, "session", true, false},
    {"RealBusSystem", Listener::RealBus, "system", true, false},
};

void PrintTo(const BusCase& busCase, std::ostream* out) {
    *out << busCase.name;
}

bool fillsQueue(Listener listener) {
    return listener == Listener::TcpQueueFull || listener == Listener::UnixQueueFull ||
           listener == Listener::AbstractQueueFull || listener == Listener::DefaultSocketQueueFull;
}

SocketKind socketKind(Listener listener) {
    if (listener == Listener::TcpQueueFull || listener == Listener::TcpSilent)
        return SocketKind::Tcp;
    return listener == Listener::AbstractQueueFull ? SocketKind::UnixAbstract
                                                   : SocketKind::UnixPath;
}

class BusConnect : public ::testing::TestWithParam<BusCase> {
  protected:
    void SetUp() override {
        directory = makeTemporaryDirectory("bus-connect");
        const Listener listener = GetParam().listener;
        if (listener == Listener::RealBus) {
            bus = startTestBus(directory + "/bus.socket", GetParam().bus, directory);
            ASSERT_FALSE(bus.address.empty())
                << readFile(directory + "/" + GetParam().bus + "-bus.log");
            address = bus.address;
        } else if (listener == Listener::Nothing) {
            address = "unix:path=" + directory + "/nobody";
        } else {
            const SocketKind kind = socketKind(listener);
            // Abstract names go with their socket; the directory's name makes this one unique.
            const std::string path = kind == SocketKind::UnixAbstract
                                         ? "intro-" + directory.substr(directory.rfind('/') + 1)
                                         : directory + "/bus";
            std::string why;
            standIn = listenForBus(kind, fillsQueue(listener), path, &why);
            ASSERT_FALSE(standIn.address.empty()) << why;
            address = standIn.address;
        }
    }
    void TearDown() override {
        if (probe.pid > 0)
            stopProcess(probe);
        closeListener(standIn);
        stopTestBus(bus);
        removeDirectory(directory);
    }

    std::vector<std::string> environment() const {
        if (GetParam().listener == Listener::DefaultSocketQueueFull)
            return {"DBUS_SESSION_BUS_ADDRESS=", "XDG_RUNTIME_DIR=" + directory};
        const bool session = std::strcmp(GetParam().bus, "session") == 0;
        return {std::string(session ? "DBUS_SESSION_BUS_ADDRESS=" : "DBUS_SYSTEM_BUS_ADDRESS=") +
                address};
    }

    std::string directory;
    std::string address; // as the layer names it
    BusListener standIn;
    TestBus bus;
    ChildProcess probe;
};

TEST_P(BusConnect, ReturnsInShortTimeSaysSoOnceAndIsNotAskedAgain) {
    SpawnOptions options;
    options.environment = environment();
    options.stdoutPath = directory + "/probe.out";
    options.stderrPath = directory + "/probe.err";
    const auto start = std::chrono::steady_clock::now();
    probe = spawnProcess({BUS_CONNECT_PROBE, GetParam().bus}, options);
    const std::optional<int> code = waitForExit(probe, returnBound);
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(
        std::chrono::steady_clock::now() - start);
    ASSERT_TRUE(code.has_value()) << "still waiting on the bus at " << address << " after "
                                  << took.count() << " ms:\n"
                                  << readFile(options.stdoutPath) << readFile(options.stderrPath);
    probe = {};
    EXPECT_EQ(*code, 0) << readFile(options.stderrPath);

    const std::vector<std::string> out = linesOf(readFile(options.stdoutPath));
    ASSERT_EQ(out.size(), 3u) << readFile(options.stdoutPath);
    const std::string got = GetParam().connects ? "connected " : "absent ";
    EXPECT_EQ(out[0].rfind(got, 0), 0u) << out[0];
    EXPECT_EQ(out[1].rfind(got, 0), 0u) << out[1];
    EXPECT_EQ(out[2], "went on");

    const std::vector<std::string> errors = linesOf(readFile(options.stderrPath));
    if (!GetParam().saysSo) {
        EXPECT_TRUE(errors.empty()) << readFile(options.stderrPath);
        return;
    }
    // Once: asked again, it would have cost the wait again and said so twice.
    ASSERT_EQ(errors.size(), 1u) << readFile(options.stderrPath);
    EXPECT_EQ(errors[0], std::string("intro: the ") + GetParam().bus + " bus at " + address +
                             " did not answer within 500 ms; going on without it");
}

// Where no thread can be started for the connect (too few processes allowed,
// which binds only an unprivileged user), the bus is not tried, which is said
// once, and the program goes on.
TEST(BusConnectWithoutThreads, SaysSoOnceAndGoesOn) {
    if (geteuid() != 0)
        GTEST_SKIP() << "needs root to run the probe as a user of its own";
    const std::string directory = makeTemporaryDirectory("bus-connect");
    SpawnOptions options;
    // Never reached: the socket need not exist.
    const std::string address = "unix:path=" + directory + "/bus";
    options.environment = {"DBUS_SESSION_BUS_ADDRESS=" + address};
#ifdef __SANITIZE_ADDRESS__
    // The leak check at exit needs a thread of its own, which the limit refuses.
    options.environment.push_back("ASAN_OPTIONS=detect_leaks=0");
#endif
    options.stdoutPath = directory + "/probe.out";
    options.stderrPath = directory + "/probe.err";
    // Its one process is already as many as it may have.
    const std::string user = std::to_string(unusedUser());
    ChildProcess probe =
        spawnProcess({"setpriv", "--reuid=" + user, "--regid=" + user, "--clear-groups", "prlimit",
                      "--nproc=1", "--", runnableByAnyUser(BUS_CONNECT_PROBE), "session"},
                     options);
    const std::optional<int> code = waitForExit(probe, returnBound);
    if (!code)
        stopProcess(probe);
    ASSERT_TRUE(code.has_value()) << readFile(options.stderrPath);
    EXPECT_EQ(*code, 0) << readFile(options.stderrPath);
    const std::vector<std::string> out = linesOf(readFile(options.stdoutPath));
    ASSERT_EQ(out.size(), 3u) << readFile(options.stdoutPath);
    EXPECT_EQ(out[0].rfind("absent ", 0), 0u) << out[0];
    EXPECT_EQ(out[1].rfind("absent ", 0), 0u) << out[1];
    EXPECT_EQ(out[2], "went on");
    const std::vector<std::string> errors = linesOf(readFile(options.stderrPath));
    ASSERT_EQ(errors.size(), 1u) << readFile(options.stderrPath);
    EXPECT_EQ(errors[0], "intro: the session bus at " + address +
                             " was not tried: no thread could be started to connect to it; going "
                             "on without it");
    removeDirectory(directory);
}

// A connect left waiting on one bus holds nothing the other bus needs: the
// system bus, which answers, is reached and registered with while the
// session bus's connect still waits.
TEST(BusConnectBesideAWaitingOne, OtherBusConnects) {
    const std::string directory = makeTemporaryDirectory("bus-connect");
    std::string why;
    BusListener waiting =
        listenForBus(SocketKind::UnixPath, true, directory + "/session.socket", &why);
    ASSERT_FALSE(waiting.address.empty()) << why;
    TestBus system = startTestBus(directory + "/system.socket", "system", directory);
    ASSERT_FALSE(system.address.empty()) << readFile(directory + "/system-bus.log");
    SpawnOptions options;
    options.environment = {"DBUS_SESSION_BUS_ADDRESS=" + waiting.address,
                           "DBUS_SYSTEM_BUS_ADDRESS=" + system.address};
    options.stdoutPath = directory + "/probe.out";
    options.stderrPath = directory + "/probe.err";
    ChildProcess probe = spawnProcess({BUS_CONNECT_PROBE, "session", "system"}, options);
    const std::optional<int> code = waitForExit(probe, returnBound);
    if (!code)
        stopProcess(probe);
    stopTestBus(system);
    closeListener(waiting);
    ASSERT_TRUE(code.has_value()) << readFile(options.stdoutPath) << readFile(options.stderrPath);
    EXPECT_EQ(*code, 0) << readFile(options.stderrPath);
    const std::vector<std::string> out = linesOf(readFile(options.stdoutPath));
    ASSERT_EQ(out.size(), 5u) << readFile(options.stdoutPath);
    EXPECT_EQ(out[0].rfind("absent ", 0), 0u) << out[0];
    EXPECT_EQ(out[1].rfind("absent ", 0), 0u) << out[1];
    EXPECT_EQ(out[2].rfind("connected ", 0), 0u) << out[2];
    EXPECT_EQ(out[3].rfind("connected ", 0), 0u) << out[3];
    EXPECT_EQ(out[4], "went on");
    const std::vector<std::string> errors = linesOf(readFile(options.stderrPath));
    ASSERT_EQ(errors.size(), 1u) << readFile(options.stderrPath);
    EXPECT_NE(errors[0].find("session bus"), std::string::npos) << errors[0];
    removeDirectory(directory);
}

// An address that would have the library start a bus of its own (which
// outlives the program, kept by the X display) is no bus, for either bus.
class BusConnectAutolaunch : public ::testing::TestWithParam<const char*> {};

TEST_P(BusConnectAutolaunch, StartsNoBus) {
    XServer server = startXvfb();
    ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
    const std::string directory = makeTemporaryDirectory("bus-connect");
    SpawnOptions options;
    const bool session = std::strcmp(GetParam(), "session") == 0;
    options.environment = {
        "DISPLAY=" + server.display,
        std::string(session ? "DBUS_SESSION_BUS_ADDRESS=" : "DBUS_SYSTEM_BUS_ADDRESS=") +
            "autolaunch:"};
    options.stdoutPath = directory + "/probe.out";
    options.stderrPath = directory + "/probe.err";
    ChildProcess probe = spawnProcess({BUS_CONNECT_PROBE, GetParam()}, options);
    const std::optional<int> code = waitForExit(probe, returnBound);
    if (!code)
        stopProcess(probe);
    stopXServer(server);
    ASSERT_TRUE(code.has_value()) << readFile(options.stderrPath);
    EXPECT_EQ(*code, 0) << readFile(options.stderrPath);
    const std::vector<std::string> out = linesOf(readFile(options.stdoutPath));
    ASSERT_EQ(out.size(), 3u) << readFile(options.stdoutPath);
    EXPECT_EQ(out[0].rfind("absent ", 0), 0u) << out[0];
    EXPECT_EQ(out[1].rfind("absent ", 0), 0u) << out[1];
    EXPECT_TRUE(linesOf(readFile(options.stderrPath)).empty()) << readFile(options.stderrPath);
    removeDirectory(directory);
}

INSTANTIATE_TEST_SUITE_P(Buses, BusConnectAutolaunch, ::testing::Values("session", "system"),
                         [](const ::testing::TestParamInfo<const char*>& testCase) {
                             return std::string(testCase.param);
                         });

INSTANTIATE_TEST_SUITE_P(Buses, BusConnect, ::testing::ValuesIn(busCases),
                         [](const ::testing::TestParamInfo<BusCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

} // namespace
} // namespace power_testing
