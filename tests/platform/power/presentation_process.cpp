#include "presentation_process.h"

#include "resources/window_names.h"
#include "scene/slide_image_files.h"
#include "x11_probe.h"

#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>

namespace power_testing {

using namespace testing_support;
using namespace std::chrono_literals;

namespace {

void put16(std::ofstream& out, uint16_t v) {
    const char b[2] = {static_cast<char>(v & 0xFF), static_cast<char>(v >> 8)};
    out.write(b, 2);
}

void put32(std::ofstream& out, uint32_t v) {
    for (int i = 0; i < 4; ++i)
        out.put(static_cast<char>((v >> (8 * i)) & 0xFF));
}

// A small 24-bit picture of one colour, so the program finds its slides.
void writePicture(const std::string& path, uint8_t red, uint8_t green, uint8_t blue) {
    const int side = 16;
    const uint32_t rowBytes = side * 3; // a multiple of four already
    const uint32_t pixelBytes = rowBytes * side;
    std::ofstream out(path, std::ios::binary);
    out.write("BM", 2);
    put32(out, 54 + pixelBytes);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, side);
    put32(out, side);
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, pixelBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (uint32_t i = 0; i < side * side; ++i) {
        out.put(static_cast<char>(blue));
        out.put(static_cast<char>(green));
        out.put(static_cast<char>(red));
    }
}

} // namespace

Rgb slideColour(int slide) {
    return {static_cast<uint8_t>(40 + 40 * slide), 90, 160};
}

std::string makeTemporaryDirectory(const char* prefix) {
    std::string pattern = std::string("/tmp/") + prefix + "-XXXXXX";
    if (!mkdtemp(pattern.data()))
        return std::string();
    return pattern;
}

void removeDirectory(const std::string& directory) {
    std::error_code ignored;
    if (!directory.empty())
        std::filesystem::remove_all(directory, ignored);
}

Presentation startPresentation(const std::string& display, Display* probe,
                               const std::vector<std::string>& environment) {
    Presentation presentation;
    presentation.directory = makeTemporaryDirectory("intro-power");
    int slide = 0;
    for (const char* file : slideImageFiles) {
        const Rgb colour = slideColour(slide++);
        writePicture(presentation.directory + "/" + file, colour.r, colour.g, colour.b);
    }
    SpawnOptions options;
    options.workingDirectory = presentation.directory;
    options.environment = {"DISPLAY=" + display, "RUNNER_MODE=windowed"};
    options.environment.insert(options.environment.end(), environment.begin(), environment.end());
    presentation.stderrPath = presentation.directory + "/stderr.txt";
    options.stderrPath = presentation.stderrPath;
    presentation.process = spawnProcess({PRESENTATION_RUNNER}, options);
    if (auto window = findWindow(probe, PRESENTATION_CAPTION, 20s))
        presentation.window = *window;
    return presentation;
}

std::optional<int> endWithEscape(Presentation& presentation, const std::string& display) {
    if (presentation.window)
        pressKey(display, presentation.window, "Escape");
    return waitForExit(presentation.process, 20s);
}

void stopPresentation(Presentation& presentation) {
    stopProcess(presentation.process);
    removeDirectory(presentation.directory);
    presentation.directory.clear();
}

} // namespace power_testing
