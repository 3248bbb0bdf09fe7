// A program on the layer that changes the display mode and then ends in a way the
// test chooses. Steps come from DISPLAY_MODE_HELPER_STEPS, comma-separated:
//   change:W:H:HZ:BPP  ChangeDisplaySettingsA(CDS_FULLSCREEN); prints "change -> <result>"
//   restore            ChangeDisplaySettingsA(NULL, 0); prints "restore -> <result>"
//   metrics            prints "metrics <SM_CXSCREEN>x<SM_CYSCREEN>"
//   pause              prints "paused <n>" and waits for SIGUSR1
//   loop               as pause, but runs the message loop meanwhile, as a frame loop does
//   newgroup           becomes a process group leader (as a shell job would be)
//   openfile:PATH      opens PATH without close-on-exec and leaves it open
//   abort              crashes
// After the last step WinMain returns 0 without restoring.
#include <windows.h>

#include <fcntl.h>
#include <signal.h>
#include <sys/resource.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <sstream>
#include <string>
#include <vector>

namespace {

std::vector<std::string> split(const std::string& text, char separator) {
    std::vector<std::string> parts;
    std::stringstream stream(text);
    std::string part;
    while (std::getline(stream, part, separator))
        parts.push_back(part);
    return parts;
}

void say(const std::string& line) {
    std::printf("%s\n", line.c_str());
    std::fflush(stdout);
}

LONG change(const std::vector<std::string>& arguments) {
    DEVMODEA mode;
    std::memset(&mode, 0, sizeof mode);
    mode.dmSize = sizeof mode;
    mode.dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFREQUENCY;
    mode.dmPelsWidth = static_cast<DWORD>(std::stoul(arguments.at(1)));
    mode.dmPelsHeight = static_cast<DWORD>(std::stoul(arguments.at(2)));
    mode.dmDisplayFrequency = static_cast<DWORD>(std::stoul(arguments.at(3)));
    mode.dmBitsPerPel = static_cast<DWORD>(std::stoul(arguments.at(4)));
    return ChangeDisplaySettingsA(&mode, CDS_FULLSCREEN);
}

// A frame loop's pace: the queue is asked some sixty times a second.
void loopUntilResumed(const sigset_t& resume) {
    const struct timespec frame = {0, 16 * 1000 * 1000};
    while (sigtimedwait(&resume, nullptr, &frame) < 0) {
        MSG msg;
        while (PeekMessageA(&msg, nullptr, 0, 0, PM_REMOVE))
            DispatchMessageA(&msg);
    }
}

} // namespace

int WINAPI WinMain(HINSTANCE, HINSTANCE, LPSTR, int) {
    sigset_t resume;
    sigemptyset(&resume);
    sigaddset(&resume, SIGUSR1);
    sigprocmask(SIG_BLOCK, &resume, nullptr);

    const char* steps = std::getenv("DISPLAY_MODE_HELPER_STEPS");
    int pauses = 0;
    for (const std::string& step : split(steps ? steps : "", ',')) {
        const std::vector<std::string> arguments = split(step, ':');
        const std::string& name = arguments.at(0);
        if (name == "change") {
            say("change -> " + std::to_string(change(arguments)));
        } else if (name == "restore") {
            say("restore -> " + std::to_string(ChangeDisplaySettingsA(nullptr, 0)));
        } else if (name == "metrics") {
            say("metrics " + std::to_string(GetSystemMetrics(SM_CXSCREEN)) + "x" +
                std::to_string(GetSystemMetrics(SM_CYSCREEN)));
        } else if (name == "pause") {
            say("paused " + std::to_string(++pauses));
            int signal = 0;
            sigwait(&resume, &signal);
        } else if (name == "loop") {
            say("paused " + std::to_string(++pauses));
            loopUntilResumed(resume);
        } else if (name == "newgroup") {
            setpgid(0, 0);
        } else if (name == "openfile") {
            if (open(arguments.at(1).c_str(), O_RDONLY) < 0)
                say("cannot open " + arguments.at(1));
        } else if (name == "abort") {
            struct rlimit noCore = {0, 0};
            setrlimit(RLIMIT_CORE, &noCore);
            std::abort();
        } else {
            say("unknown step " + step);
            return 2;
        }
    }
    return 0;
}
