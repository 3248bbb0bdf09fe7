/*
 * Runs the presentation as a child process in a temporary directory filled with slides, and finds
 * its window through the probe connection. The caller starts it, may end it with Escape to get the
 * exit code, and then stops it, which removes the directory. The Presentation object carries the
 * process, window and paths between these steps.
 */
#include "presentation_process.h"

#include "resources/window_names.h"
#include "slide_files.h"
#include "x11_probe.h"

#include <unistd.h>

#include <cstdlib>

namespace power_testing {

using namespace testing_support;
using namespace std::chrono_literals;

Rgb slideColour(int slide) {
    return rgbOf(distinctSlideColours[slide]);
}

Presentation startPresentation(const std::string& display, Display* probe,
                               const std::vector<std::string>& environment) {
    Presentation presentation;
    presentation.directory = makeTemporaryDirectory("power");
    writeFlatSlides(presentation.directory);
    SpawnOptions options;
    options.workingDirectory = presentation.directory;
    options.environment = {"DISPLAY=" + display, "RUNNER_MODE=windowed"};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    presentation.stderrPath = presentation.directory + "/stderr.txt";
    options.stderrPath = presentation.stderrPath;
    presentation.process = spawnProcess({PRESENTATION_RUNNER}, options);
    // A window not found within 20 seconds leaves the field at 0, which callers have to check.
    if (auto window = findWindow(probe, PRESENTATION_CAPTION, 20s))
        presentation.window = *window;
    return presentation;
}

std::optional<int> endWithEscape(Presentation& presentation, const std::string& display) {
    // Without a window no key is sent, but the wait for the exit still takes place.
    if (presentation.window)
        pressKey(display, presentation.window, "Escape");
    return waitForExit(presentation.process, 20s);
}

void stopPresentation(Presentation& presentation) {
    stopProcess(presentation.process);
    removeDirectory(presentation.directory);
    // A PresentationGuard stops the presentation again after an explicit stop; the cleared name
    // keeps that second call from naming the old directory.
    presentation.directory.clear();
}

} // namespace power_testing
