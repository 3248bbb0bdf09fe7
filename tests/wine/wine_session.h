// Runs the Windows build under Wine for tests and tools: the prefix, the
// program started in a directory of pictures on a given X display, and the
// end of every Wine process of the prefix.
#pragma once

#include "child_process.h"
#include "temporary_directory.h"
#include "x_server.h"

#include <X11/Xlib.h>

#include <chrono>
#include <optional>
#include <string>

namespace windows_testing {

// Where the harness script, the prefix and intro.exe are (set by the build;
// INTRO_WINDOWS_EXE in the environment overrides the .exe).
std::string harnessScript();
std::string winePrefix();
std::string windowsExecutable();

// Makes the prefix unless it is ready; false when that failed (bounded).
bool prepareWinePrefix(std::string* why = nullptr);

// Starts intro.exe under Wine in `workingDirectory` on `display`; Wine's own
// output goes to `logPath`.
testing_support::ChildProcess startIntroUnderWine(const std::string& display,
                                                  const std::string& workingDirectory,
                                                  const std::string& logPath);

// Ends every Wine process of the prefix and waits for its server (bounded).
void stopWine();

// The end of a scenario: the program and Wine stopped, Wine's output (the
// scenario's wine.log) and the prefix's timeline of starts and stops shown
// when it failed, the connection closed, the
// server stopped and the directory removed.
void endWineScenario(testing_support::ChildProcess& program, Display* x,
                     testing_support::XServer& server, const std::string& directory, bool failed);

// What a scenario that waited in vain saw instead: whether the program still
// runs, the processes of the Wine installation alive now, and the named windows
// on the display (Wine's own output is shown when the scenario ends).
std::string describeWineScenario(const testing_support::ChildProcess& program, Display* x);

// Waits for a window named `caption` while the program runs. When none comes,
// `instead` says what was seen: that the time ran out, or that the program
// ended first (with its code and when), then describeWineScenario's account.
std::optional<Window> waitForWindowOf(testing_support::ChildProcess& program, Display* x,
                                      const std::string& caption, std::chrono::milliseconds timeout,
                                      std::string* instead);

using testing_support::makeTemporaryDirectory;
using testing_support::removeDirectory;

} // namespace windows_testing
