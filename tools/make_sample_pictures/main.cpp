// Draws the five slide pictures procedurally and writes them as 24-bit
// bottom-up BMP files into the directory given as the only argument.
#include "bmp_writer.h"
#include "canvas.h"
#include "pictures.h"

#include <stdio.h>

#include <string>

namespace {

constexpr int pictureWidth = 800;
constexpr int pictureHeight = 600;
constexpr int samplesPerSide = 2;

struct Picture {
    const char* file;
    void (*draw)(Canvas&);
};

const Picture pictures[] = {
    {"Quenvale.bmp", drawQuenvale}, {"Ostrapel.bmp", drawOstrapel}, {"Lumbrith.bmp", drawLumbrith},
    {"Caskadin.bmp", drawCaskadin}, {"Tirrowen.bmp", drawTirrowen},
};

} // namespace

int main(int argc, char** argv) {
    if (argc != 2) {
        fprintf(stderr, "usage: %s OUTPUT_DIRECTORY\n", argv[0]);
        return 2;
    }
    const std::string dir = argv[1];
    for (const Picture& picture : pictures) {
        Canvas canvas = makeCanvas(pictureWidth, pictureHeight, samplesPerSide);
        picture.draw(canvas);
        const std::string path = dir + "/" + picture.file;
        if (!writeBmp24(path, pictureWidth, pictureHeight, resolveCanvas(canvas))) {
            fprintf(stderr, "%s: cannot write %s\n", argv[0], path.c_str());
            return 1;
        }
        printf("%s\n", path.c_str());
    }
    return 0;
}
