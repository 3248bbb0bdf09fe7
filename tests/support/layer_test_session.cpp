/*
 * Runs the layer inside a test against an X server and checks it from outside. Input goes in
 * through xdotool and results are read over the probe's own connection, so both pass through the
 * server as they would for a user. startSession has to succeed first. The input helpers do not
 * dispatch messages, so a test calls pumpUntil or pumpFor afterwards to let the layer handle what
 * arrived.
 */
#include "layer_test_session.h"

#include "start/layer_start.h"
#include "window/window_record.h"
#include "x11/x11_connection.h"

#include <X11/Xlib.h>

#include <algorithm>
#include <cstdlib>
#include <thread>

// The layer's internals under test.
using namespace layer;

namespace layer_test {

namespace {

// A hidden or dead window counts as painted together with its children, as the walk stops there.
bool painted(HWND window) {
    if (!isLiveWindow(window) || !window->visible)
        return true;
    if (window->needsPaint)
        return false;
    for (HWND child : window->children)
        if (!painted(child))
            return false;
    return true;
}

} // namespace

bool startSession(int width, int height) {
    // The layer starts only when both the server's display and the probe connection are there.
    if (testing_support::processXServer(width, height).display.empty() ||
        !testing_support::processXServerProbe())
        return false;
    startLayer();
    return true;
}

const std::string& display() {
    return testing_support::processXServer().display;
}

Display* probe() {
    return testing_support::processXServerProbe();
}

bool pumpUntil(const std::function<bool()>& condition, std::chrono::milliseconds timeout) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    while (true) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE)) {
            TranslateMessage(&msg);
            DispatchMessageA(&msg);
            // Tested after each message, so the caller sees the state right after the one that
            // fulfilled it, with later messages still queued.
            if (condition())
                return true;
        }
        // Catches a condition that holds without any message, and gives it one test even with a
        // zero timeout. The deadline below is looked at only once the queue is empty.
        if (condition())
            return true;
        if (std::chrono::steady_clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(std::chrono::milliseconds(5));
    }
}

void pumpFor(std::chrono::milliseconds duration) {
    // A condition that never holds keeps the loop dispatching until the deadline.
    pumpUntil([] { return false; }, duration);
}

Window xWindowOf(HWND window) {
    // The probe asks about the window on a connection of its own: the server
    // has taken the layer's requests (the window's creation among them) only
    // once the layer's connection has been through a round trip.
    XSync(x11Display(), False);
    return isLiveWindow(window) ? window->xwindow : 0;
}

testing_support::ScreenRect screenRectOf(HWND window) {
    return testing_support::windowRectOnScreen(probe(), xWindowOf(window));
}

testing_support::Image grabWindow(HWND window) {
    return testing_support::grabScreen(probe(), screenRectOf(window));
}

bool allPainted() {
    for (HWND top : topLevelWindows())
        if (!painted(top))
            return false;
    return true;
}

void moveTo(HWND window, int x, int y) {
    const testing_support::ScreenRect r = screenRectOf(window);
    // xdotool's --sync waits for the pointer to move, forever if it is there already.
    Window root = 0, child = 0;
    int rootX = -1, rootY = -1, winX = 0, winY = 0;
    unsigned int mask = 0;
    XQueryPointer(probe(), DefaultRootWindow(probe()), &root, &child, &rootX, &rootY, &winX, &winY,
                  &mask);
    // x and y count from the window's corner: 10,20 in a window at 100,50 is 110,70 on the screen.
    if (rootX == r.x + x && rootY == r.y + y)
        return;
    testing_support::xdotool(
        display(), {"mousemove", "--sync", std::to_string(r.x + x), std::to_string(r.y + y)});
}

void clickAt(HWND window, int x, int y) {
    moveTo(window, x, y);
    testing_support::xdotool(display(), {"click", "1"});
}

// The button stays down until releaseButton, so a drag is pressButton, moveTo, releaseButton.
void pressButton() {
    testing_support::xdotool(display(), {"mousedown", "1"});
}
void releaseButton() {
    testing_support::xdotool(display(), {"mouseup", "1"});
}

bool focusTopLevel(HWND window) {
    // The focus is given to the top-level window around `window`, and the probe then confirms that
    // the server reports it there.
    const Window target = xWindowOf(topLevelOf(window));
    testing_support::xdotool(display(), {"windowfocus", "--sync", std::to_string(target)});
    return testing_support::waitUntil(
        [&] {
            Window focus = 0;
            int revert = 0;
            XGetInputFocus(probe(), &focus, &revert);
            return focus == target;
        },
        std::chrono::seconds(5));
}

void typeKeys(const std::vector<std::string>& keys) {
    std::vector<std::string> args = {"key", "--delay", "20"};
    args.insert(args.end(), keys.begin(), keys.end());
    testing_support::xdotool(display(), args);
}
void keyDown(const std::string& key) {
    testing_support::xdotool(display(), {"keydown", key});
}
void keyUp(const std::string& key) {
    testing_support::xdotool(display(), {"keyup", key});
}

// `rgb` has red in the high byte, the reverse of a COLORREF: 0xFF8000 is red 255, green 128, blue
// 0.
bool near(testing_support::Rgb pixel, unsigned rgb, int tolerance) {
    return testing_support::colourNear(pixel,
                                       {static_cast<uint8_t>((rgb >> 16) & 0xFF),
                                        static_cast<uint8_t>((rgb >> 8) & 0xFF),
                                        static_cast<uint8_t>(rgb & 0xFF)},
                                       tolerance);
}

// `right` and `bottom` are exclusive, and the area is clipped to the image, so one wholly outside
// gives 0.
int darkPixels(const testing_support::Image& image, int left, int top, int right, int bottom) {
    int count = 0;
    for (int y = std::max(0, top); y < std::min(bottom, image.height); ++y)
        for (int x = std::max(0, left); x < std::min(right, image.width); ++x) {
            const testing_support::Rgb p = image.at(x, y);
            // Dark means a channel average below 96, a sum below 288. Pure red, with a sum of 255,
            // therefore counts too.
            if (p.r + p.g + p.b < 3 * 96)
                ++count;
        }
    return count;
}

} // namespace layer_test
