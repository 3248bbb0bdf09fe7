// Draws the five slide pictures procedurally and writes them as 24-bit
// bottom-up BMP files into the directory given as the only argument.
#include "bmp_writer.h"
#include "canvas.h"
#include "pictures.h"
#include "scene/slide_image_files.h"

#include <stdio.h>

#include <string>

namespace {

constexpr int pictureWidth = 800;
constexpr int pictureHeight = 600;
constexpr int samplesPerSide = 2;

// One drawing per slide, in slide order.
void (*const drawings[slideCount])(Canvas&) = {
    drawQuenvale, drawOstrapel, drawLumbrith, drawCaskadin, drawTirrowen,
};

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
        if (!writeBmp24(path, pictureWidth, pictureHeight, resolveCanvas(canvas))) {
            fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
        printf("%s\n", path.c_str());
    }
    return 0;
}
