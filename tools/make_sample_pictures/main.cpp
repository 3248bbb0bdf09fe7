// Draws the five slide pictures procedurally and writes them as 24-bit
// bottom-up BMP files into the directory given as the only argument.
#include "bmp_writer.h"
#include "canvas.h"
#include "pictures.h"
#include "scene/slide_image_files.h"

#include <stdio.h>

#include <string>
#include <vector>

namespace {

constexpr int pictureWidth = 800;
constexpr int pictureHeight = 600;
constexpr int samplesPerSide = 2;

// One drawing per slide, in slide order.
void (*const drawings[slideCount])(Canvas&) = {
    drawQuenvale, drawOstrapel, drawLumbrith, drawCaskadin, drawTirrowen,
};

// The canvas's red, green, blue bytes as 0xRRGGBB pixels, top row first.
std::vector<uint32_t> packedPixels(const std::vector<uint8_t>& rgb) {
    std::vector<uint32_t> pixels(rgb.size() / 3);
    for (size_t i = 0; i < pixels.size(); ++i)
        pixels[i] = static_cast<uint32_t>(rgb[i * 3]) << 16 |
                    static_cast<uint32_t>(rgb[i * 3 + 1]) << 8 | rgb[i * 3 + 2];
    return pixels;
}

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    for (int slide = 0; slide < slideCount; ++slide) {
        Canvas canvas = makeCanvas(pictureWidth, pictureHeight, samplesPerSide);
        drawings[slide](canvas);
        const std::string path = dir + "/" + slideImageFiles[slide];
        const std::vector<uint8_t> file =
            bmp_writer::rgb24File(pictureWidth, pictureHeight, packedPixels(resolveCanvas(canvas)));
        if (!bmp_writer::writeFile(path, file)) {
            fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
        printf("%s\n", path.c_str());
    }
    return 0;
}
