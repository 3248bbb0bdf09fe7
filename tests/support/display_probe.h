// What tests of the display look at from outside: the screen as a fresh client
// sees it, and the processes (the guard) a program started.
#pragma once

#include <sys/types.h>

#include <string>
#include <vector>

namespace display_probe {

struct DisplayState {
    int screenWidth = 0, screenHeight = 0;     // from a fresh connection's setup
    int screenWidthMm = 0, screenHeightMm = 0; // likewise
    int crtcWidth = 0, crtcHeight = 0;         // the mode on the first output's CRTC
    bool read = false;
    // Every lit output as "NAME WxH+X+Y", a '*' after the primary's name, in the
    // server's order, then "screen WxH": a whole layout as one comparable text.
    std::string layout;
};

// Opens its own connection each time, so the figures are the server's current ones.
DisplayState readDisplayState(const std::string& display);

bool showsMode(const DisplayState& state, int width, int height);

// As xrandr --off does: the output's CRTC goes dark and the screen shrinks to
// the outputs still lit. With `ownMode`, the output shows a mode of its own made
// by lightWithOwnMode, and that mode is destroyed too, so it cannot come back.
bool switchOutputOff(const std::string& display, const std::string& output, bool ownMode);
// As xrandr --primary does; an empty name takes the mark away.
bool markPrimary(const std::string& display, const std::string& output);

// Gives the output a 1024 x 768 mode of its own (its current one under another
// name and a clock 10 kHz off) and shows it.
bool lightWithOwnMode(const std::string& display, const std::string& output);

// Processes whose parent is `parent` and that have not ended (zombies excluded).
std::vector<pid_t> livingChildren(pid_t parent);
bool isAlive(pid_t pid);

// Targets of /proc/<pid>/fd/*, by descriptor number.
std::vector<std::pair<int, std::string>> openFiles(pid_t pid);

// The SigIgn mask of /proc/<pid>/status.
unsigned long long ignoredSignals(pid_t pid);

} // namespace display_probe
