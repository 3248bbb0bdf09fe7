// Takes a picture of the setup dialog as the program shows it, for the README:
//   setup_dialog_screenshot <intro executable> <output.png> [--window-manager] [--zoom N]
//                           [--title <window name>]
// It runs the program on a private Xvfb (with openbox when asked, for a frame
// and caption), waits until the dialog has been drawn and stays still, and
// writes the dialog (with its frame) as a PNG.
#include "child_process.h"
#include "png_writer.h"
#include "resources/window_names.h"
#include "sample_pictures.h"
#include "temporary_directory.h"
#include "x11_probe.h"
#include "x_server.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <time.h>

using namespace testing_support;

namespace {

Image zoomed(const Image& image, int factor) {
    Image out;
    out.width = image.width * factor;
    out.height = image.height * factor;
    out.pixels.resize(static_cast<size_t>(out.width * out.height));
    for (int y = 0; y < out.height; ++y)
        for (int x = 0; x < out.width; ++x)
            out.pixels[static_cast<size_t>(y * out.width + x)] = image.at(x / factor, y / factor);
    return out;
}

} // namespace

int main(int argc, char** argv) {
    if (argc < 3) {
        std::fprintf(stderr, "usage: %s <intro> <output.png> [--window-manager]\n", argv[0]);
        return 2;
    }
    bool withWindowManager = false;
    int zoom = 1; // for looking at single pixels
    std::string title = SETUP_DIALOG_CAPTION;
    for (int i = 3; i < argc; ++i) {
        if (std::string(argv[i]) == "--window-manager")
            withWindowManager = true;
        else if (std::string(argv[i]) == "--zoom" && i + 1 < argc)
            zoom = std::max(1, std::atoi(argv[++i]));
        else if (std::string(argv[i]) == "--title" && i + 1 < argc)
            title = argv[++i];
    }
    XServer server = startXvfb(1024, 768);
    if (server.display.empty()) {
        std::fprintf(stderr, "Xvfb did not start\n");
        return 1;
    }
    ChildProcess wm;
    if (withWindowManager)
        wm = startOpenbox(server.display);
    const std::string directory = makeTemporaryDirectory("shot");
    if (!writeSamplePictures(directory)) {
        stopXServer(server);
        return 1;
    }
    SpawnOptions options;
    options.workingDirectory = directory;
    options.environment = {"DISPLAY=" + server.display};
    ChildProcess intro = spawnProcess({argv[1]}, options);
    Display* x = openDisplay(server.display);
    int code = 1;
    if (auto dialog = findWindow(x, title, std::chrono::seconds(20))) {
        // Drawn when two grabs a moment apart agree, after a second for the
        // window manager to frame and activate it.
        struct timespec settle = {1, 0};
        nanosleep(&settle, nullptr);
        ScreenRect area = frameRectOnScreen(x, *dialog);
        Image previous;
        Image image;
        waitUntil(
            [&] {
                area = frameRectOnScreen(x, *dialog);
                image = grabScreen(x, area);
                const bool still = !previous.pixels.empty() && image.width == previous.width &&
                                   image.height == previous.height &&
                                   image.pixels == previous.pixels;
                previous = image;
                return still;
            },
            std::chrono::seconds(10));
        code = writePng(zoomed(image, zoom), argv[2]) ? 0 : 1;
        std::printf("%dx%d dialog at (%d, %d) written to %s\n", area.width, area.height, area.x,
                    area.y, argv[2]);
    } else {
        std::fprintf(stderr, "no \"%s\" window appeared\n", title.c_str());
    }
    XCloseDisplay(x);
    stopProcess(intro);
    if (withWindowManager)
        stopProcess(wm);
    stopXServer(server);
    removeDirectory(directory);
    return code;
}
