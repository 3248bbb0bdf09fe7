/*
 * Looks at the X screen and at other processes from outside, so a test can check what really
 * happened. Screen and CRTC sizes come over an X connection opened and closed within one call;
 * states, parents, descriptors and signal masks come from /proc. The process queries share two
 * helpers, one that parses a stat line and one that lists a directory's numeric names. Nothing is
 * kept between calls, and a process can end while it is being read, so a failed read counts as
 * "not there".
 */
#include "display_probe.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dirent.h>
#include <unistd.h>

#include <climits>
#include <cstdlib>
#include <fstream>
#include <sstream>

namespace display_probe {

namespace {

// State letter and parent of /proc/<pid>/stat; the name in brackets may hold spaces.
bool readStat(pid_t pid, char* state, pid_t* parent) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/stat");
    std::string line;
    if (!std::getline(in, line))
        return false;
    // The last bracket ends the name, since the name may hold brackets too: "12 (a) b) S 1" has to
    // give state S and parent 1.
    const auto close = line.rfind(')');
    if (close == std::string::npos)
        return false;
    std::istringstream rest(line.substr(close + 1));
    long parentNumber = 0;
    rest >> *state >> parentNumber;
    *parent = static_cast<pid_t>(parentNumber);
    return static_cast<bool>(rest);
}

std::vector<int> numericEntries(const std::string& directory) {
    std::vector<int> numbers;
    DIR* dir = opendir(directory.c_str());
    if (!dir)
        return numbers;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        // Keeps names that are digits throughout: "12" passes, while "self" (no digits read) and
        // "12a" (something left over) do not.
        if (end != entry->d_name && *end == '\0')
            numbers.push_back(static_cast<int>(number));
    }
    closedir(dir);
    return numbers;
}

} // namespace

DisplayState readDisplayState(const std::string& display) {
    DisplayState state;
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return state;
    const int screen = DefaultScreen(x);
    state.screenWidth = DisplayWidth(x, screen);
    state.screenHeight = DisplayHeight(x, screen);
    state.screenWidthMm = DisplayWidthMM(x, screen);
    state.screenHeightMm = DisplayHeightMM(x, screen);
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x, DefaultRootWindow(x));
    // Ends at the first connected output that a CRTC drives, so further monitors are not reported.
    // Without such an output the screen sizes are filled in but read is not set here.
    for (int i = 0; resources && i < resources->noutput && !state.read; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(x, resources, resources->outputs[i]);
        if (output && output->connection == RR_Connected && output->crtc != None) {
            XRRCrtcInfo* crtc = XRRGetCrtcInfo(x, resources, output->crtc);
            if (crtc) {
                state.crtcWidth = static_cast<int>(crtc->width);
                state.crtcHeight = static_cast<int>(crtc->height);
                state.read = true;
                XRRFreeCrtcInfo(crtc);
            }
        }
        if (output)
            XRRFreeOutputInfo(output);
    }
    if (resources)
        XRRFreeScreenResources(resources);
    XCloseDisplay(x);
    return state;
}

bool showsMode(const DisplayState& state, int width, int height) {
    return state.read && state.screenWidth == width && state.screenHeight == height &&
           state.crtcWidth == width && state.crtcHeight == height;
}

std::vector<pid_t> livingChildren(pid_t parent) {
    std::vector<pid_t> children;
    for (int pid : numericEntries("/proc")) {
        char state = 0;
        pid_t itsParent = 0;
        // An ended process keeps its /proc entry as a zombie until its parent reaps it, so the
        // entry alone does not prove life.
        if (readStat(pid, &state, &itsParent) && itsParent == parent && state != 'Z' &&
            state != 'X')
            children.push_back(pid);
    }
    return children;
}

bool isAlive(pid_t pid) {
    char state = 0;
    pid_t parent = 0;
    return readStat(pid, &state, &parent) && state != 'Z' && state != 'X';
}

std::vector<std::pair<int, std::string>> openFiles(pid_t pid) {
    std::vector<std::pair<int, std::string>> files;
    const std::string directory = "/proc/" + std::to_string(pid) + "/fd";
    for (int fd : numericEntries(directory)) {
        char target[PATH_MAX];
        const std::string link = directory + "/" + std::to_string(fd);
        // readlink writes no terminating zero; the returned length marks the end of the target.
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        // A descriptor closed since the listing is left out. For the calling process that includes
        // the one opendir itself used.
        if (length >= 0)
            files.emplace_back(fd, std::string(target, static_cast<size_t>(length)));
    }
    return files;
}

unsigned long long ignoredSignals(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    // The mask is hexadecimal with signal n at bit n - 1: ignoring only SIGINT (2) reads as 2. A
    // process that cannot be read gives 0, the same as one that ignores nothing.
    while (std::getline(in, line))
        if (line.rfind("SigIgn:", 0) == 0)
            return std::strtoull(line.c_str() + 7, nullptr, 16);
    return 0;
}

} // namespace display_probe
