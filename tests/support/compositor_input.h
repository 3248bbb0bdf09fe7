// Keys and clicks through a desktop's compositor, as a user's keyboard and
// mouse give them: the compositor decides which window gets them, and its own
// bindings (Alt+F4) act first. Runs the compositor input tool for the whole of
// its life, so the compositor sees one keyboard and one pointer throughout.
#pragma once

#include "child_process.h"
#include "x_server.h"

#include <string>

namespace testing_support {

class CompositorInput {
  public:
    CompositorInput() = default;
    CompositorInput(const CompositorInput&) = delete;
    CompositorInput& operator=(const CompositorInput&) = delete;
    ~CompositorInput() { stop(); }

    // For a desktop started by startGnomeShellXwayland or startKwinXwayland;
    // false, with `whyNot`, when its input cannot be reached.
    bool start(const XServer& compositor, std::string* whyNot);
    // A key or a chord, modifiers first: "Escape", "alt+F4".
    bool key(const std::string& chord);
    // The left button at the output's pixel (x, y).
    bool click(int x, int y);
    void stop();
    // What the tool said when a command failed.
    const std::string& lastError() const { return error; }

  private:
    bool send(const std::string& command);
    std::string readLine(std::chrono::milliseconds timeout);

    ChildProcess tool;
    int connection = -1; // the tool's standard input and output
    std::string pending; // read from the tool, not yet a whole line
    std::string error;
};

} // namespace testing_support
