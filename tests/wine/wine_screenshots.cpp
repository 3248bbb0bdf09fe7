// Pictures of the Windows build under Wine for the README: the setup dialog,
// and the presentation a few seconds into its first slide.
//   wine_screenshots OUTPUT_DIR SCREENSHOT_TOOL PICTURE_DIR
// writes OUTPUT_DIR/wine-setup-dialog.png and OUTPUT_DIR/wine-presentation.png.
#include "intro_on_screen.h"
#include "resources/window_names.h"
#include "scene/slide_image_files.h"
#include "wine_session.h"
#include "x_server.h"

#include <X11/Xlib.h>

#include <cstdio>
#include <string>
#include <unistd.h>

using namespace std::chrono_literals;
using namespace testing_support;
using namespace windows_testing;

namespace {

// Passes the tool the output path and then x, y, width and height, with DISPLAY pointing it at the
// private server. Only an exit code of 0 within 30 seconds counts as a picture written.
bool shoot(const std::string& tool, const std::string& display, ScreenRect r,
           const std::string& path) {
    SpawnOptions options;
    options.environment = {"DISPLAY=" + display};
    const int code = runCommand({tool, path, std::to_string(r.x), std::to_string(r.y),
                                 std::to_string(r.width), std::to_string(r.height)},
                                30s, nullptr, options);
    if (code == 0)
        std::printf("wrote %s (%d x %d)\n", path.c_str(), r.width, r.height);
    return code == 0;
}

// Returns 1 so that a caller can report and leave in one statement; the value ends up as the
// tool's exit code.
int fail(const char* what) {
    std::fprintf(stderr, "wine_screenshots: %s\n", what);
    return 1;
}

// Returns early at the first failure without cleaning up. `program` is a reference to main's
// handle, so main can still end the process whichever way this returns.
int run(const std::string& outputDir, const std::string& tool, const std::string& directory,
        const XServer& server, Display* x, ChildProcess& program) {
    program = startIntroUnderWine(server.display, directory, directory + "/wine.log");
    std::optional<Window> found = findWindow(x, SETUP_DIALOG_CAPTION, 60s);
    if (!found)
        return fail("the setup dialog did not appear");
    const DialogOnScreen dialog = dialogOnScreen(x, *found);
    if (!waitUntil([&] { return dialogPainted(x, dialog); }, 20s))
        return fail("the setup dialog was not painted");
    // A margin of the desktop around it shows its frame.
    const ScreenRect around = {dialog.rect.x - 8, dialog.rect.y - 8, dialog.rect.width + 16,
                               dialog.rect.height + 16};
    // Eight pixels on each side add 16 to both sizes: a 300 x 200 dialog at 362,284 gives a 316 x
    // 216 picture from 354,276.
    if (!shoot(tool, server.display, around, outputDir + "/wine-setup-dialog.png"))
        return fail("the dialog's picture was not written");

    // Fullscreen is preselected, so the windowed button has to be clicked before the run button.
    clickControl(server.display, dialog, windowedRadio);
    clickControl(server.display, dialog, runButton);
    std::optional<Window> presentation = findWindow(x, PRESENTATION_CAPTION, 60s);
    if (!presentation || !presentationClient(x, *presentation, 20s))
        return fail("the presentation did not appear");
    // Some seconds in, the rose has opened onto the second picture.
    usleep(4500 * 1000);
    // The outer rectangle, so the picture includes the window's frame and caption.
    if (!shoot(tool, server.display, windowRectOnScreen(x, *presentation),
               outputDir + "/wine-presentation.png"))
        return fail("the presentation's picture was not written");
    pressKey(server.display, *presentation, "Escape");
    const std::optional<int> code = waitForExit(program, 60s);
    // An empty optional also compares unequal to 0, so a program that outlived the bound is
    // reported here too.
    if (code != 0)
        return fail("the program did not end with 0 after Escape");
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 4) {
        std::fprintf(stderr, "usage: %s OUTPUT_DIR SCREENSHOT_TOOL PICTURE_DIR\n", argv[0]);
        // Wrong usage gives 2, a failed run 1.
        return 2;
    }
    std::string why;
    if (!prepareWinePrefix(&why))
        return fail(why.c_str());
    const std::string directory = makeTemporaryDirectory("wine-screenshots");
    // The program runs in this directory, so the pictures are copied there before it starts.
    for (const char* name : slideImageFiles) {
        const std::string from = std::string(argv[3]) + "/" + name;
        if (runCommand({"cp", from, directory}, 30s) != 0) {
            // No server or program exists yet, so this early exit only has the directory to
            // remove.
            removeDirectory(directory);
            return fail(("cannot copy " + from).c_str());
        }
    }
    XServer server = startXvfb(1024, 768);
    Display* x = server.display.empty() ? nullptr : openDisplay(server.display);
    ChildProcess program;
    // A null `x` stands for a server that did not start or a connection that could not be opened;
    // run() is then skipped.
    const int result =
        x ? run(argv[1], argv[2], directory, server, x, program) : fail("Xvfb did not start");
    // Reached with or without a successful run. A nonzero result gets Wine's log printed before
    // the directory holding it is removed.
    endWineScenario(program, x, server, directory, result != 0);
    return result;
}
