// For tests that call the layer itself under a private Xvfb: the server, set
// as DISPLAY before the layer's first call, message pumping with a bound,
// where a window is on the screen, and real input through xdotool.
#pragma once

#include "x11_probe.h"
#include "x_server.h"

#include <windows.h>

#include <chrono>
#include <functional>
#include <string>
#include <vector>

namespace layer_test {

// Starts the server once per process (each CTest case is its own process).
// Returns false when no server could start.
bool startSession(int width = 1024, int height = 768);
const std::string& display();
// A connection of the test's own, for looking at the screen.
Display* probe();

// Dispatches the thread's messages until `condition` holds or the timeout passes.
bool pumpUntil(const std::function<bool()>& condition,
               std::chrono::milliseconds timeout = std::chrono::seconds(5));
// Dispatches for a while: for checking that something does *not* happen.
void pumpFor(std::chrono::milliseconds duration);

// The X window that shows a window's client area (known to the server by the
// time this returns), and where that is on screen.
Window xWindowOf(HWND window);
testing_support::ScreenRect screenRectOf(HWND window);
// Pixels of a window's client area as they are on the screen.
testing_support::Image grabWindow(HWND window);
// True when every window of the layer that is on screen has been painted.
bool allPainted();

// Real pointer input at client coordinates of a window.
void moveTo(HWND window, int x, int y);
void clickAt(HWND window, int x, int y);
void pressButton();
void releaseButton();
// Gives the top-level window the X keyboard focus and waits until it has it.
bool focusTopLevel(HWND window);
// Real key strokes (xdotool names) to whatever has the keyboard focus.
void typeKeys(const std::vector<std::string>& keys);
void keyDown(const std::string& key);
void keyUp(const std::string& key);

bool near(testing_support::Rgb pixel, unsigned rgb, int tolerance = 8);
// Pixels in the rectangle darker than mid grey: drawn text or lines.
int darkPixels(const testing_support::Image& image, int left, int top, int right, int bottom);

} // namespace layer_test
