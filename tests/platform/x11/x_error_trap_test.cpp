// The one X error trap, on connections of the test's own to a private Xvfb.
#include <gtest/gtest.h>

#include "x_server.h"

#include "x11/x_error_trap.h"

#include <string>

// The layer's internals under test.
using namespace layer;

namespace {

// An id no client owns: requests on it fail with BadWindow.
const Window noSuchWindow = 0x3fffff;

// Each test gets a connection of its own, so errors still pending and serial numbers don't carry
// over from one test to the next; the server behind it is shared by the process.
class XErrorTrapTest : public ::testing::Test {
  protected:
    void SetUp() override {
        const std::string& name = testing_support::processXServer().display;
        ASSERT_FALSE(name.empty()) << "no Xvfb";
        display = XOpenDisplay(name.c_str());
        ASSERT_NE(display, nullptr);
    }
    void TearDown() override {
        // gtest calls TearDown even after a failed assertion in SetUp, when there may be no
        // connection to close.
        if (display)
            XCloseDisplay(display);
    }
    Display* display = nullptr;
};

// X requests are only queued by the call and their errors come later, so end() must have waited
// for the server's answer before it returns. Mapping the root window is a request that succeeds.
TEST_F(XErrorTrapTest, ReturnsTheErrorOfItsRequestAndNothingWithout) {
    XErrorTrap failing(display);
    XMapWindow(display, noSuchWindow);
    EXPECT_EQ(failing.end(), BadWindow);

    XErrorTrap fine(display);
    XMapWindow(display, DefaultRootWindow(display));
    EXPECT_EQ(fine.end(), 0);
}

TEST_F(XErrorTrapTest, TheFirstErrorCounts) {
    XErrorTrap trap(display);
    XMapWindow(display, noSuchWindow);
    // The same id is no pixmap either, so this fails with BadPixmap, a code that would show if the
    // later error replaced the first.
    XFreePixmap(display, noSuchWindow);
    EXPECT_EQ(trap.end(), BadWindow);
}

// The two requests fail with different codes, which shows who took what: an inner trap that also
// caught the earlier request would answer BadPixmap.
TEST_F(XErrorTrapTest, NestedTrapsEachTakeTheirOwnRequests) {
    XErrorTrap outer(display);
    XFreePixmap(display, noSuchWindow); // BadPixmap, before the inner trap
    {
        XErrorTrap inner(display);
        XMapWindow(display, noSuchWindow);
        EXPECT_EQ(inner.end(), BadWindow);
    }
    EXPECT_EQ(outer.end(), BadPixmap);
}

TEST_F(XErrorTrapTest, AnInnerTrapWithoutErrorsLeavesTheOuterOnesError) {
    XErrorTrap outer(display);
    {
        XErrorTrap inner(display);
        XMapWindow(display, DefaultRootWindow(display));
        EXPECT_EQ(inner.end(), 0);
    }
    // Sent after the inner trap has ended, so the outer one must be in force again.
    XMapWindow(display, noSuchWindow);
    EXPECT_EQ(outer.end(), BadWindow);
}

TEST_F(XErrorTrapTest, RequestsMadeBeforeTheTrapAreReportedNotTrapped) {
    testing::internal::CaptureStderr();
    XMapWindow(display, noSuchWindow); // not yet answered when the trap starts
    // The serial of the XMapWindow just queued. It must be read before anything else is sent on
    // the connection, or it would name a later request.
    const unsigned long serial = NextRequest(display) - 1;
    XErrorTrap trap(display);
    XMapWindow(display, DefaultRootWindow(display));
    EXPECT_EQ(trap.end(), 0);
    const std::string report = testing::internal::GetCapturedStderr();
    // MapWindow is major opcode 8 of the core protocol, which has no minor opcodes, hence 8.0.
    EXPECT_NE(report.find("request 8.0 X_MapWindow"), std::string::npos) << report;
    EXPECT_NE(report.find("serial " + std::to_string(serial)), std::string::npos) << report;
    EXPECT_NE(report.find("resource 0x3fffff"), std::string::npos) << report;
}

TEST_F(XErrorTrapTest, ATrapCoversOnlyItsOwnConnection) {
    Display* other = XOpenDisplay(testing_support::processXServer().display.c_str());
    ASSERT_NE(other, nullptr);
    XErrorTrap onOther(other);
    XErrorTrap onOurs(display);
    XMapWindow(other, noSuchWindow);
    XSync(other, False); // the error comes in while the trap on ours is the innermost
    EXPECT_EQ(onOurs.end(), 0);
    EXPECT_EQ(onOther.end(), BadWindow);
    // Closed only after the trap on it has ended, since end() still needs the connection.
    XCloseDisplay(other);
}

// The second call must repeat the stored answer, not report 0 because no further error came.
TEST_F(XErrorTrapTest, EndingTwiceGivesTheSameAnswer) {
    XErrorTrap trap(display);
    XMapWindow(display, noSuchWindow);
    EXPECT_EQ(trap.end(), BadWindow);
    EXPECT_EQ(trap.end(), BadWindow);
}

} // namespace
