/*
 * Looks at an X display and changes its outputs through RandR, and reads the state of processes
 * from /proc. The functions that change the display pass their work as a step to onServer, which
 * opens a connection, counts the X errors the step causes and closes it again. That count and
 * Xlib's error handler are shared by the whole process, so two such changes must not overlap. The
 * process functions take single snapshots of /proc, where an entry may vanish between being listed
 * and being read.
 */
#include "display_probe.h"

#include <X11/Xlib.h>
#include <X11/extensions/Xrandr.h>
#include <dirent.h>
#include <unistd.h>

#include <algorithm>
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
    // Searched from the right because the name may itself hold a ')': "12 (a) b) S 1" must be cut
    // after the last one to leave " S 1".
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
    // A directory that cannot be opened, such as that of an ended process, gives an empty list.
    if (!dir)
        return numbers;
    while (dirent* entry = readdir(dir)) {
        char* end = nullptr;
        const long number = std::strtol(entry->d_name, &end, 10);
        // Takes only names that are a number to their last character, which drops ".", "self" and
        // "12ab".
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
    // Without a connection the defaults stand: `read` is false and the layout is empty.
    if (!x)
        return state;
    const int screen = DefaultScreen(x);
    state.screenWidth = DisplayWidth(x, screen);
    state.screenHeight = DisplayHeight(x, screen);
    state.screenWidthMm = DisplayWidthMM(x, screen);
    state.screenHeightMm = DisplayHeightMM(x, screen);
    // The Current variant reports what the server already knows and does not make it probe the
    // hardware again.
    XRRScreenResources* resources = XRRGetScreenResourcesCurrent(x, DefaultRootWindow(x));
    const RROutput primary = XRRGetOutputPrimary(x, DefaultRootWindow(x));
    for (int i = 0; resources && i < resources->noutput; ++i) {
        XRROutputInfo* output = XRRGetOutputInfo(x, resources, resources->outputs[i]);
        if (output && output->connection == RR_Connected && output->crtc != None) {
            XRRCrtcInfo* crtc = XRRGetCrtcInfo(x, resources, output->crtc);
            if (crtc && crtc->mode != None) {
                // Only the first lit output sets the CRTC size; later ones appear in the layout
                // alone.
                if (!state.read) {
                    state.crtcWidth = static_cast<int>(crtc->width);
                    state.crtcHeight = static_cast<int>(crtc->height);
                    state.read = true;
                }
                // Two lit outputs might read "A* 1024x768+0+0, B 800x600+1024+0, screen 1824x768".
                state.layout +=
                    std::string(output->name) + (resources->outputs[i] == primary ? "* " : " ") +
                    std::to_string(crtc->width) + "x" + std::to_string(crtc->height) + "+" +
                    std::to_string(crtc->x) + "+" + std::to_string(crtc->y) + ", ";
            }
            if (crtc)
                XRRFreeCrtcInfo(crtc);
        }
        if (output)
            XRRFreeOutputInfo(output);
    }
    if (resources)
        XRRFreeScreenResources(resources);
    state.layout +=
        "screen " + std::to_string(state.screenWidth) + "x" + std::to_string(state.screenHeight);
    XCloseDisplay(x);
    return state;
}

namespace {

const char ownModeName[] = "intro-test-1024x768";

struct OutputFound {
    RROutput output = None;
    RRCrtc crtc = None;
    RRMode mode = None;
};

// An unknown name leaves all three fields None. An output that is dark has its id set but neither
// CRTC nor mode.
OutputFound findOutput(Display* x, XRRScreenResources* resources, const std::string& name) {
    OutputFound found;
    for (int i = 0; i < resources->noutput; ++i) {
        XRROutputInfo* info = XRRGetOutputInfo(x, resources, resources->outputs[i]);
        if (info && name == info->name) {
            found.output = resources->outputs[i];
            found.crtc = info->crtc;
            if (info->crtc != None) {
                XRRCrtcInfo* crtc = XRRGetCrtcInfo(x, resources, info->crtc);
                if (crtc)
                    found.mode = crtc->mode;
                if (crtc)
                    XRRFreeCrtcInfo(crtc);
            }
        }
        if (info)
            XRRFreeOutputInfo(info);
    }
    return found;
}

// An Xlib error handler gets no user data, so the count has to live outside it. Xlib's default
// handler would end the test process instead.
int errorsSeen = 0;
int countError(Display*, XErrorEvent*) {
    ++errorsSeen;
    return 0;
}

// Runs `step` on a fresh connection; false when it says so or the server sent an error.
template <typename Step> bool onServer(const std::string& display, Step step) {
    Display* x = XOpenDisplay(display.c_str());
    if (!x)
        return false;
    errorsSeen = 0;
    XErrorHandler previous = XSetErrorHandler(countError);
    XRRScreenResources* resources = XRRGetScreenResources(x, DefaultRootWindow(x));
    bool ok = resources && step(x, resources);
    // Requests are buffered and their errors arrive later. The round trip brings them in while
    // countError is still installed and before the count is judged.
    XSync(x, False);
    XSetErrorHandler(previous);
    if (resources)
        XRRFreeScreenResources(resources);
    XCloseDisplay(x);
    return ok && errorsSeen == 0;
}

} // namespace

bool switchOutputOff(const std::string& display, const std::string& output, bool ownMode) {
    return onServer(display, [&](Display* x, XRRScreenResources* resources) {
        const OutputFound found = findOutput(x, resources, output);
        if (found.crtc == None)
            return false;
        // The CRTC goes dark before the screen is resized, since the server refuses a screen size
        // that no longer holds a lit CRTC.
        XRRSetCrtcConfig(x, resources, found.crtc, CurrentTime, 0, 0, None, RR_Rotate_0, nullptr,
                         0);
        int width = 0, height = 0;
        // Finds the box around the CRTCs still lit: one of 800x600 at +1024+0 gives 1824 x 600,
        // because the origin stays at 0,0.
        for (int i = 0; i < resources->ncrtc; ++i) {
            XRRCrtcInfo* crtc = XRRGetCrtcInfo(x, resources, resources->crtcs[i]);
            if (crtc && crtc->mode != None) {
                width = std::max(width, crtc->x + static_cast<int>(crtc->width));
                height = std::max(height, crtc->y + static_cast<int>(crtc->height));
            }
            if (crtc)
                XRRFreeCrtcInfo(crtc);
        }
        const int screen = DefaultScreen(x);
        // With nothing left lit the screen keeps its size, as zero is not a valid one. The
        // millimetres shrink in proportion to keep the resolution: 2048 pixels at 542 mm cut to
        // 1024 become 542 * 1024 / 2048 = 271 mm.
        if (width > 0 && height > 0)
            XRRSetScreenSize(x, DefaultRootWindow(x), width, height,
                             DisplayWidthMM(x, screen) * width / DisplayWidth(x, screen),
                             DisplayHeightMM(x, screen) * height / DisplayHeight(x, screen));
        if (ownMode) {
            // A mode must be off the output's list before it can be destroyed, as the server
            // refuses to destroy one in use.
            XRRDeleteOutputMode(x, found.output, found.mode);
            // Gone already where the server frees a client's mode with its last user.
            XSync(x, False);
            // The sync has already brought in the errors of the earlier requests, so putting this
            // count back forgives a failed XRRDestroyMode and nothing else.
            const int errorsBefore = errorsSeen;
            XRRDestroyMode(x, found.mode);
            XSync(x, False);
            errorsSeen = errorsBefore;
        }
        return true;
    });
}

bool markPrimary(const std::string& display, const std::string& output) {
    return onServer(display, [&](Display* x, XRRScreenResources* resources) {
        const OutputFound found = findOutput(x, resources, output);
        // An empty name finds no output, and setting None as primary is what clears the mark. Any
        // other name that is not found is a failure.
        if (!output.empty() && found.output == None)
            return false;
        XRRSetOutputPrimary(x, DefaultRootWindow(x), found.output);
        return true;
    });
}

bool lightWithOwnMode(const std::string& display, const std::string& output) {
    return onServer(display, [&](Display* x, XRRScreenResources* resources) {
        const OutputFound found = findOutput(x, resources, output);
        const XRRModeInfo* current = nullptr;
        for (int m = 0; m < resources->nmode; ++m)
            if (resources->modes[m].id == found.mode)
                current = &resources->modes[m];
        // Also the way out for an unknown or dark output, whose mode None matches no entry.
        if (!current)
            return false;
        // A slightly different clock: the server would take an exact copy for
        // the mode it already has.
        XRRModeInfo copy = *current;
        copy.dotClock += 10000;
        copy.name = const_cast<char*>(ownModeName);
        // The protocol wants the length without the closing null: 20 bytes of array, 19 of name.
        copy.nameLength = sizeof ownModeName - 1;
        const RRMode own = XRRCreateMode(x, DefaultRootWindow(x), &copy);
        // The output must list the mode before its CRTC can be set to it.
        XRRAddOutputMode(x, found.output, own);
        XSync(x, False);
        XRRCrtcInfo* crtc = XRRGetCrtcInfo(x, resources, found.crtc);
        if (!crtc)
            return false;
        RROutput shown = found.output;
        // Fetched again because XRRSetCrtcConfig sends the configuration timestamp held in the
        // resources, and a stale one can be refused.
        XRRScreenResources* now = XRRGetScreenResourcesCurrent(x, DefaultRootWindow(x));
        // Position and rotation are carried over, so only the mode changes.
        XRRSetCrtcConfig(x, now, found.crtc, CurrentTime, crtc->x, crtc->y, own, crtc->rotation,
                         &shown, 1);
        XRRFreeScreenResources(now);
        XRRFreeCrtcInfo(crtc);
        return true;
    });
}

// Screen and CRTC must both match: a 1024x768 CRTC on a 2048x768 screen does not pass.
bool showsMode(const DisplayState& state, int width, int height) {
    return state.read && state.screenWidth == width && state.screenHeight == height &&
           state.crtcWidth == width && state.crtcHeight == height;
}

std::vector<pid_t> livingChildren(pid_t parent) {
    std::vector<pid_t> children;
    for (int pid : numericEntries("/proc")) {
        char state = 0;
        pid_t itsParent = 0;
        // A process that ended after the listing fails readStat and is left out.
        if (readStat(pid, &state, &itsParent) && itsParent == parent && state != 'Z' &&
            state != 'X')
            children.push_back(pid);
    }
    return children;
}

// A zombie keeps its pid and would still accept kill(pid, 0), so the state letter decides.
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
        // readlink writes no closing null, hence the string built from the length. A descriptor
        // closed since the listing gives -1 and is skipped.
        const ssize_t length = readlink(link.c_str(), target, sizeof target - 1);
        if (length >= 0)
            files.emplace_back(fd, std::string(target, static_cast<size_t>(length)));
    }
    return files;
}

unsigned long long ignoredSignals(pid_t pid) {
    std::ifstream in("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(in, line))
        if (line.rfind("SigIgn:", 0) == 0)
            return std::strtoull(line.c_str() + 7, nullptr, 16);
    // Also the answer when the process is gone, so 0 does not prove that it ignores nothing.
    return 0;
}

} // namespace display_probe
