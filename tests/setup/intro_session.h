// The real program on a private X server, watched and driven from outside:
// its working directory with the five pictures, the setup dialog's window and
// controls, the presentation window, and the exit code.
#pragma once

#include "child_process.h"
#include "resources/window_names.h"
#include "setup/setup_layout.h"
#include "x11_probe.h"
#include "x_server.h"

#include <optional>
#include <string>

namespace setup_test {

// The controls as the program places them, in client pixels of the dialog.
struct ControlRect {
    int x, y, width, height;
};
constexpr ControlRect controlRect(int id) {
    const ControlPlacement placement = setupControlPlacement(id);
    return {placement.x, placement.y, placement.width, placement.height};
}
constexpr ControlRect runButton = controlRect(IDC_RUN);
constexpr ControlRect exitButton = controlRect(IDC_EXIT);
constexpr ControlRect fullscreenRadio = controlRect(IDC_MODE_FULLSCREEN);
constexpr ControlRect windowedRadio = controlRect(IDC_MODE_WINDOWED);

constexpr char dialogTitle[] = SETUP_DIALOG_CAPTION;
constexpr char presentationTitle[] = PRESENTATION_CAPTION;

class IntroSession {
  public:
    IntroSession() = default;
    IntroSession(const IntroSession&) = delete;
    IntroSession& operator=(const IntroSession&) = delete;
    ~IntroSession();

    // Server (and openbox), pictures, the program; true once its dialog is on screen.
    bool start(int screenWidth, int screenHeight, bool windowManager);

    const std::string& display() const { return server.display; }
    Display* probe() const { return x; }
    Window dialog() const { return dialogWindow; }
    testing_support::ScreenRect dialogClient() const;
    bool dialogViewable() const;
    // Waits until the dialog has the keyboard focus.
    bool dialogHasKeyboard() const;

    // Real pointer input on the dialog's controls.
    void click(const ControlRect& control) const;
    void clickRadio(const ControlRect& radio) const;
    void moveTo(int screenX, int screenY) const;
    void moveToControl(const ControlRect& control) const;
    void xdotool(const std::vector<std::string>& args) const;

    // The presentation window once it appears, within the bound.
    std::optional<Window> waitForPresentation() const;
    // Waits for the program to end; records whether a presentation window
    // showed on the way.
    std::optional<int> waitForExit(bool* presentationSeen);
    // Without collecting the exit status.
    bool running() const;
    // What the program wrote to its standard error so far.
    std::string standardError() const;

  private:
    testing_support::XServer server;
    testing_support::ChildProcess windowManager;
    testing_support::ChildProcess program;
    std::string directory;
    Display* x = nullptr;
    Window dialogWindow = 0;
};

} // namespace setup_test
