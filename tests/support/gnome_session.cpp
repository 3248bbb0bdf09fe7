#include "gnome_session.h"

#include "child_process.h"

#include <sys/stat.h>

#include <chrono>
#include <fstream>

namespace testing_support {

namespace {

const char sessionManager[] = "/usr/libexec/gnome-session-binary";

// Options come and go between releases.
bool offersOption(const DesktopProcesses& desktop, const std::string& program,
                  const std::string& option) {
    SpawnOptions options;
    options.environment = desktop.environment;
    options.stderrPath = "/dev/null";
    std::string help;
    runCommand({program, "--help"}, std::chrono::seconds(10), &help, options);
    return help.find(" " + option + " ") != std::string::npos;
}

} // namespace

bool startGnomeKeepAwake(const DesktopProcesses& desktop, const std::string& configHome,
                         std::string* whyNot) {
    const std::string sessions = configHome + "/gnome-session/sessions";
    const std::string noAutostart = configHome + "/no-autostart";
    for (const std::string& made : {configHome + "/gnome-session", sessions, noAutostart})
        mkdir(made.c_str(), 0700);
    std::ofstream(sessions + "/bare.session")
        << "[GNOME Session]\nName=Bare\nRequiredComponents=\n";
    std::vector<std::string> argv = {sessionManager, "--session=bare", "--autostart=" + noAutostart,
                                     "--disable-acceleration-check"};
    // Up to 45 it hands the session to systemd unless told --builtin; from 46
    // on there is no such option, and it manages the session itself once it
    // finds no systemd on the bus (as under GDM).
    if (offersOption(desktop, sessionManager, "--builtin"))
        argv.insert(argv.begin() + 1, "--builtin");
    desktop.spawn(argv, "gnome-session");
    if (!desktop.waitForName("org.gnome.SessionManager", "gnome-session", whyNot))
        return false;
    desktop.spawn({"/usr/libexec/gsd-screensaver-proxy"}, "gsd-screensaver-proxy");
    return desktop.waitForName("org.freedesktop.ScreenSaver", "gsd-screensaver-proxy", whyNot);
}

} // namespace testing_support
