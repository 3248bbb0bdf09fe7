// What a test sees of an X display from outside the program: windows by name,
// their geometry and properties, pixels of the screen, and xdotool input.
#pragma once

#include <X11/Xlib.h>

#include <chrono>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace testing_support {

struct Rgb {
    uint8_t r = 0, g = 0, b = 0;
    bool operator==(const Rgb& o) const { return r == o.r && g == o.g && b == o.b; }
};

struct ScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

struct Image {
    int width = 0, height = 0;
    std::vector<Rgb> pixels; // rows top-down
    Rgb at(int x, int y) const { return pixels[static_cast<size_t>(y * width + x)]; }
};

Display* openDisplay(const std::string& display);

// A viewable top-level client window whose WM_NAME is `name` (looking through
// window manager frames), within the timeout.
std::optional<Window> findWindow(Display* x, const std::string& name,
                                 std::chrono::milliseconds timeout);
bool windowExists(Display* x, const std::string& name);
// Every window with a WM_NAME and its map state, for a failure message that
// says what was there instead.
std::string describeNamedWindows(Display* x);

ScreenRect windowRectOnScreen(Display* x, Window w); // the window's own area, root coordinates
// The frame around the window when a window manager reparented it (else the window itself).
ScreenRect frameRectOnScreen(Display* x, Window w);

std::string stringProperty(Display* x, Window w, const char* property);
std::vector<std::string> atomListProperty(Display* x, Window w, const char* property);
std::vector<long> cardinalListProperty(Display* x, Window w, const char* property, Atom type);
std::pair<std::string, std::string> classHint(Display* x, Window w);

Image grabScreen(Display* x, ScreenRect area);
Rgb pixelOnScreen(Display* x, int px, int py);
ScreenRect screenSize(Display* x);

// Moves the pointer there (root coordinates) and says whether the cursor the
// server shows there is fully transparent.
bool pointerInvisibleAt(Display* x, const std::string& display, int px, int py);

// Runs xdotool with the given arguments on the display; returns its exit code.
int xdotool(const std::string& display, const std::vector<std::string>& args);
// Gives the window the keyboard focus, then types the key (xdotool key names).
void pressKey(const std::string& display, Window w, const std::string& key);
void clickAt(const std::string& display, int x, int y);

bool colourNear(Rgb a, Rgb b, int tolerance);

} // namespace testing_support
