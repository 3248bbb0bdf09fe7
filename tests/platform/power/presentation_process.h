// The real presentation (presentation_runner, windowed) as a child process,
// started in a directory of its own that holds the five picture files.
#pragma once

#include "child_process.h"
#include "temporary_directory.h"
#include "x11_probe.h"

#include <X11/Xlib.h>

#include <string>
#include <vector>

namespace power_testing {

struct Presentation {
    testing_support::ChildProcess process;
    std::string directory;
    std::string stderrPath;
    Window window = 0; // 0 until it was found on screen
};

// The colour the picture of slide `slide` (0 to 4) is filled with.
testing_support::Rgb slideColour(int slide);

// `environment` adds to DISPLAY and RUNNER_MODE ("NAME=value").
Presentation startPresentation(const std::string& display, Display* probe,
                               const std::vector<std::string>& environment);
// Escape in its window, then its exit code (nullopt when it did not end in time).
std::optional<int> endWithEscape(Presentation& presentation, const std::string& display);
void stopPresentation(Presentation& presentation);

// Stops it however the test leaves the scope (a failed assertion too).
struct PresentationGuard {
    Presentation& presentation;
    ~PresentationGuard() { stopPresentation(presentation); }
};

using testing_support::makeTemporaryDirectory;
using testing_support::removeDirectory;

} // namespace power_testing
