#include "intro_session.h"

#include "sample_pictures.h"
#include "temporary_directory.h"

#include <X11/Xlib.h>
#include <stdlib.h>
#include <sys/wait.h>

#include <cstdlib>

namespace setup_test {

using namespace testing_support;

namespace {
// Windows of the program come and go under the test's feet; asking about one
// that is gone is no failure of the test.
int ignoreXErrors(Display*, XErrorEvent*) {
    return 0;
}
} // namespace

IntroSession::~IntroSession() {
    stopProcess(program);
    stopProcess(windowManager);
    if (x)
        XCloseDisplay(x);
    stopXServer(server);
    removeDirectory(directory);
}

bool IntroSession::start(int screenWidth, int screenHeight, bool withWindowManager) {
    server = startXvfb(screenWidth, screenHeight);
    if (server.display.empty())
        return false;
    if (withWindowManager)
        windowManager = startOpenbox(server.display);
    directory = makeTemporaryDirectory("setup-test");
    if (!writeSamplePictures(directory))
        return false;
    x = openDisplay(server.display);
    if (!x)
        return false;
    XSetErrorHandler(ignoreXErrors);
    SpawnOptions options;
    options.workingDirectory = directory;
    options.environment = {"DISPLAY=" + server.display};
    options.stdoutPath = directory + "/stdout.txt";
    options.stderrPath = directory + "/stderr.txt";
    program = spawnProcess({INTRO_EXECUTABLE}, options);
    auto found = findWindow(x, dialogTitle, std::chrono::seconds(30));
    if (!found)
        return false;
    dialogWindow = *found;
    return true;
}

ScreenRect IntroSession::dialogClient() const {
    return windowRectOnScreen(x, dialogWindow);
}

bool IntroSession::dialogViewable() const {
    XWindowAttributes attributes = {};
    return XGetWindowAttributes(x, dialogWindow, &attributes) && attributes.map_state == IsViewable;
}

bool IntroSession::dialogHasKeyboard() const {
    return waitUntil(
        [&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(x, &focus, &revert);
            return focus == dialogWindow;
        },
        std::chrono::seconds(10));
}

void IntroSession::xdotool(const std::vector<std::string>& args) const {
    testing_support::xdotool(server.display, args);
}

void IntroSession::moveTo(int screenX, int screenY) const {
    // xdotool's --sync waits for the pointer to move, forever if it is there already.
    Window root = 0, child = 0;
    int rootX = 0, rootY = 0, winX = 0, winY = 0;
    unsigned int mask = 0;
    if (XQueryPointer(x, DefaultRootWindow(x), &root, &child, &rootX, &rootY, &winX, &winY,
                      &mask) &&
        rootX == screenX && rootY == screenY)
        return;
    xdotool({"mousemove", "--sync", std::to_string(screenX), std::to_string(screenY)});
}

void IntroSession::moveToControl(const ControlRect& control) const {
    const ScreenRect client = dialogClient();
    moveTo(client.x + control.x + control.width / 2, client.y + control.y + control.height / 2);
}

void IntroSession::click(const ControlRect& control) const {
    moveToControl(control);
    xdotool({"click", "1"});
}

void IntroSession::clickRadio(const ControlRect& radio) const {
    const ScreenRect client = dialogClient();
    moveTo(client.x + radio.x + 6, client.y + radio.y + radio.height / 2);
    xdotool({"click", "1"});
}

bool IntroSession::running() const {
    if (program.pid <= 0)
        return false;
    siginfo_t info = {};
    // WNOWAIT leaves an ended child uncollected, so waitForExit can still read its status. With
    // WNOHANG, a child that is still running gives 0 and leaves si_pid at 0.
    return waitid(P_PID, static_cast<id_t>(program.pid), &info, WEXITED | WNOHANG | WNOWAIT) == 0 &&
           info.si_pid == 0;
}

std::string IntroSession::standardError() const {
    return readFile(directory + "/stderr.txt");
}

std::optional<Window> IntroSession::waitForPresentation() const {
    return findWindow(x, presentationTitle, std::chrono::seconds(30));
}

std::optional<int> IntroSession::waitForExit(bool* presentationSeen) {
    *presentationSeen = false;
    std::optional<int> code;
    // Each round looks for the window and then asks for the exit status with a zero timeout, so
    // the window is looked for throughout the wait. After 30 seconds without an exit the result
    // stays empty.
    waitUntil(
        [&] {
            if (windowExists(x, presentationTitle))
                *presentationSeen = true;
            code = testing_support::waitForExit(program, std::chrono::milliseconds(0));
            return code.has_value();
        },
        std::chrono::seconds(30));
    return code;
}

} // namespace setup_test
