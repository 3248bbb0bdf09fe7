// A message bus that takes connections but never answers (its daemon stopped),
// or takes none (its accept queue full, over a unix socket or tcp), as both the
// session and the system bus: the presentation still draws at once, ends on
// Escape and puts the display back, and says once per bus that it went on
// without it.
// GoogleTest before X11, whose macros (None, Bool) clash with its names.
#include <gtest/gtest.h>

#include "bus_listeners.h"
#include "output_lines.h"
#include "presentation_process.h"
#include "test_bus.h"
#include "x11_probe.h"
#include "x_server.h"

#include <unistd.h>

#include <chrono>
#include <csignal>
#include <ostream>

namespace power_testing {
namespace {

using namespace std::chrono_literals;
using namespace testing_support;

enum class Bus {
    Stopped,       // a dbus-daemon stopped: its socket queues connections
    UnixQueueFull, // a socket whose queue is full: a connect waits for ever
    TcpQueueFull,  // the same over tcp: a connect waits minutes
};

struct ServerCase {
    const char* name;
    const char* mode;  // RUNNER_MODE
    bool switchesMode; // the dummy Xorg, which has an 800 x 600 mode to switch to
    Bus bus;
};

const ServerCase serverCases[] = {
    {"WindowedOnXvfb", "windowed", false, Bus::Stopped},
    {"FullscreenOnDummyXorg", "fullscreen", true, Bus::Stopped},
    {"FullscreenOnDummyXorgUnixQueueFull", "fullscreen", true, Bus::UnixQueueFull},
    {"FullscreenOnDummyXorgTcpQueueFull", "fullscreen", true, Bus::TcpQueueFull},
};

void PrintTo(const ServerCase& serverCase, std::ostream* out) {
    *out << serverCase.name;
}

class UnansweringBus : public ::testing::TestWithParam<ServerCase> {
  protected:
    void SetUp() override {
        if (GetParam().switchesMode) {
            if (geteuid() != 0)
                GTEST_SKIP()
                    << "needs root: an Xorg server with the dummy driver runs only as root";
            std::string why;
            server = startDummyXorg(&why);
            ASSERT_FALSE(server.display.empty()) << why;
        } else {
            server = startXvfb();
            ASSERT_FALSE(server.display.empty()) << "Xvfb did not start";
        }
        probe = openDisplay(server.display);
        ASSERT_NE(probe, nullptr);
        directory = makeTemporaryDirectory("unanswering-bus");
        ASSERT_FALSE(directory.empty());
        if (GetParam().bus != Bus::Stopped) {
            std::string why;
            standIn = listenForBus(GetParam().bus == Bus::TcpQueueFull ? SocketKind::Tcp
                                                                       : SocketKind::UnixPath,
                                   true, directory + "/bus.socket", &why);
            ASSERT_FALSE(standIn.address.empty()) << why;
            address = standIn.address;
            return;
        }
        bus = startTestBus(directory + "/bus.socket", "session", directory);
        ASSERT_FALSE(bus.address.empty()) << readFile(directory + "/session-bus.log");
        // Its socket still takes connections; nothing reads or answers them.
        killProcess(bus.daemon, SIGSTOP);
        address = bus.address;
    }
    void TearDown() override {
        stopPresentation(presentation);
        if (isRunning(bus.daemon))
            killProcess(bus.daemon, SIGCONT);
        stopTestBus(bus);
        closeListener(standIn);
        removeDirectory(directory);
        if (probe)
            XCloseDisplay(probe);
        stopXServer(server);
    }

    // The window's centre and a point halfway to a corner show slides.
    bool showsSlides() {
        const ScreenRect area = windowRectOnScreen(probe, presentation.window);
        const Image image = grabScreen(probe, area);
        if (image.width == 0)
            return false;
        for (const auto& [x, y] : {std::pair{image.width / 2, image.height / 2},
                                   std::pair{image.width / 4, image.height / 4}}) {
            bool slide = false;
            for (int s = 0; s < 5; ++s)
                slide = slide || colourNear(image.at(x, y), slideColour(s), 8);
            if (!slide)
                return false;
        }
        return true;
    }

    XServer server;
    Display* probe = nullptr;
    std::string directory;
    TestBus bus;
    BusListener standIn;
    std::string address; // of the one or the other
    Presentation presentation;
};

TEST_P(UnansweringBus, PresentationDrawsAtOnceEndsOnEscapeAndRestoresTheDisplay) {
    const ScreenRect before = screenSize(probe);
    presentation = startPresentation(server.display, probe,
                                     {"DBUS_SESSION_BUS_ADDRESS=" + address,
                                      "DBUS_SYSTEM_BUS_ADDRESS=" + address,
                                      std::string("RUNNER_MODE=") + GetParam().mode});
    ASSERT_NE(presentation.window, 0u) << readFile(presentation.stderrPath);
    // Shown: from here each bus may cost its short wait once, no more.
    EXPECT_TRUE(waitUntil([&] { return showsSlides(); }, 2s)) << "no frame within 2 s of the start";
    if (GetParam().switchesMode) {
        EXPECT_EQ(screenSize(probe).width, 800);
        EXPECT_EQ(screenSize(probe).height, 600);
    }

    EXPECT_EQ(endWithEscape(presentation, server.display), 0);
    EXPECT_TRUE(waitUntil(
        [&] {
            const ScreenRect now = screenSize(probe);
            return now.width == before.width && now.height == before.height;
        },
        15s))
        << "the display was not restored";

    std::vector<std::string> busLines;
    for (const std::string& line : linesOf(readFile(presentation.stderrPath)))
        if (line.find(" bus") != std::string::npos)
            busLines.push_back(line);
    ASSERT_EQ(busLines.size(), 2u) << readFile(presentation.stderrPath);
    int session = 0, system = 0;
    for (const std::string& line : busLines) {
        EXPECT_EQ(line.rfind("intro: ", 0), 0u) << line;
        session += line.find("session bus") != std::string::npos;
        system += line.find("system bus") != std::string::npos;
    }
    EXPECT_EQ(session, 1) << readFile(presentation.stderrPath);
    EXPECT_EQ(system, 1) << readFile(presentation.stderrPath);
}

INSTANTIATE_TEST_SUITE_P(Servers, UnansweringBus, ::testing::ValuesIn(serverCases),
                         [](const ::testing::TestParamInfo<ServerCase>& testCase) {
                             return std::string(testCase.param.name);
                         });

} // namespace
} // namespace power_testing
