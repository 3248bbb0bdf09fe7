// A message bus that does not take the connection at all (its accept queue
// full, as a daemon that stopped reading leaves it once enough clients came),
// or takes it and never speaks, over tcp and unix sockets, as the session and
// as the system bus: the layer's connect returns within its short time, says
// once that it goes on without the bus, and does not ask that bus again.
#include <gtest/gtest.h>

#include "child_process.h"
#include "private_buses.h"
#include "temporary_directory.h"

#include <arpa/inet.h>
#include <fcntl.h>
#include <netinet/in.h>
#include <poll.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstring>
#include <optional>
#include <ostream>
#include <sstream>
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

bool isTcp(Listener listener) {
    return listener == Listener::TcpQueueFull || listener == Listener::TcpSilent;
}

bool fillsQueue(Listener listener) {
    return listener == Listener::TcpQueueFull || listener == Listener::UnixQueueFull ||
           listener == Listener::AbstractQueueFull || listener == Listener::DefaultSocketQueueFull;
}

// Starts a non-blocking connect; true when it is done (or as good as done:
// the connection waits in the listener's queue) within a short while.
bool connectsAtOnce(int fd, const sockaddr* address, socklen_t length) {
    if (connect(fd, address, length) == 0)
        return true;
    if (errno != EINPROGRESS)
        return false; // EAGAIN: a unix listener's queue is full
    pollfd ready = {fd, POLLOUT, 0};
    int error = 0;
    socklen_t size = sizeof error;
    // A tcp listener whose queue is full drops the handshake: nothing for a second.
    return poll(&ready, 1, 300) == 1 && getsockopt(fd, SOL_SOCKET, SO_ERROR, &error, &size) == 0 &&
           error == 0;
}

class BusConnect : public ::testing::TestWithParam<BusCase> {
  protected:
    void SetUp() override {
        directory = makeTemporaryDirectory("bus-connect");
        const Listener listener = GetParam().listener;
        if (listener == Listener::RealBus) {
            bus = startPrivateBus(directory + "/bus.socket", GetParam().bus, directory);
            ASSERT_FALSE(bus.address.empty())
                << readFile(directory + "/" + GetParam().bus + "-bus.log");
            address = bus.address;
        } else if (listener == Listener::Nothing) {
            address = "unix:path=" + directory + "/nobody";
        } else if (isTcp(listener)) {
            listenOnTcp();
        } else {
            listenOnUnix(listener);
        }
        if (fillsQueue(listener))
            fillQueue();
    }
    void TearDown() override {
        if (probe.pid > 0)
            stopProcess(probe);
        for (int fd : queued)
            close(fd);
        if (listening >= 0)
            close(listening);
        stopPrivateBus(bus);
        removeDirectory(directory);
    }

    void listenOnTcp() {
        listening = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(listening, 0) << std::strerror(errno);
        sockaddr_in where = {};
        where.sin_family = AF_INET;
        where.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&where), sizeof where), 0)
            << std::strerror(errno);
        ASSERT_EQ(listen(listening, fillsQueue(GetParam().listener) ? 0 : 16), 0);
        socklen_t length = sizeof where;
        ASSERT_EQ(getsockname(listening, reinterpret_cast<sockaddr*>(&where), &length), 0);
        std::memcpy(&listenAddress, &where, sizeof where);
        listenLength = sizeof where;
        address = "tcp:host=127.0.0.1,port=" + std::to_string(ntohs(where.sin_port));
    }

    void listenOnUnix(Listener listener) {
        listening = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        ASSERT_GE(listening, 0) << std::strerror(errno);
        sockaddr_un where = {};
        where.sun_family = AF_UNIX;
        socklen_t length = sizeof where;
        if (listener == Listener::AbstractQueueFull) {
            // Abstract names go with the socket: nothing to remove.
            const std::string name = "intro-bus-connect-" + directory.substr(directory.size() - 6);
            std::memcpy(where.sun_path + 1, name.data(), name.size());
            length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
            address = "unix:abstract=" + name;
        } else {
            const std::string path = directory + "/bus";
            ASSERT_LT(path.size(), sizeof where.sun_path);
            std::memcpy(where.sun_path, path.c_str(), path.size() + 1);
            address = "unix:path=" + path;
        }
        ASSERT_EQ(bind(listening, reinterpret_cast<sockaddr*>(&where), length), 0)
            << std::strerror(errno);
        ASSERT_EQ(listen(listening, fillsQueue(listener) ? 0 : 16), 0);
        std::memcpy(&listenAddress, &where, sizeof where);
        listenLength = length;
    }

    // Connects until a connect would wait: from then on the listener takes no one.
    void fillQueue() {
        const int family = isTcp(GetParam().listener) ? AF_INET : AF_UNIX;
        for (int attempt = 0; attempt < 64; ++attempt) {
            const int fd = socket(family, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
            ASSERT_GE(fd, 0) << std::strerror(errno);
            queued.push_back(fd);
            if (!connectsAtOnce(fd, reinterpret_cast<sockaddr*>(&listenAddress), listenLength))
                return;
        }
        FAIL() << "64 connects went into a queue of length 0";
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
    int listening = -1;
    sockaddr_storage listenAddress = {};
    socklen_t listenLength = 0;
    std::vector<int> queued; // the connects that fill the queue, or wait for room
    PrivateBus bus;
    ChildProcess probe;
};

std::vector<std::string> linesOf(const std::string& text) {
    std::istringstream in(text);
    std::vector<std::string> lines;
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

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

INSTANTIATE_TEST_SUITE_P(Buses, BusConnect, ::testing::ValuesIn(busCases),
                         [](const ::testing::TestParamInfo<BusCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

} // namespace
} // namespace power_testing
