// Writes the application icon: a five-petalled rose on a transparent ground,
// 32 x 32 pixels in 16 colours, as a one-image .ico file, or the same drawing
// at any size as an RGBA PNG for desktop icon themes.
//
//   make_icon resources/intro.ico      (built with the Linux preset)
//   make_icon OUTPUT.png SIZE
//
// The picture is computed, so the committed file can be regenerated and
// checked byte for byte, and the larger sizes are drawn from the same shapes
// rather than scaled up from 32 pixels.
#include "bmp_writer.h"

#include <png.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <vector>

namespace {

constexpr int side = 32;
constexpr double pi = 3.14159265358979323846;

// Palette indices; 0 is the transparent ground (black under a set mask bit).
enum Colour : uint8_t {
    ground = 0,
    outline = 1,
    petalLight = 2,
    petalDark = 3,
    innerPetal = 4,
    heart = 5,
    heartDot = 6,
    innerOutline = 7,
    leaf = 8,
    leafEdge = 9,
};

// 0xRRGGBB.
const std::vector<uint32_t> palette = {
    0x000000, 0x5A0A14, 0xD2233C, 0x961428, 0xF57896, 0xFFD72D, 0xE68214, 0xB43250,
    0x3CA046, 0x145A23, 0xFFFFFF, 0xC0C0C0, 0x808080, 0x404040, 0xFFC8D7, 0x28286E,
};

// Polar form around the centre, angle 0 pointing up and growing clockwise.
void polar(double px, double py, double* r, double* theta) {
    const double dx = px - side / 2.0, dy = side / 2.0 - py;
    *r = std::sqrt(dx * dx + dy * dy);
    *theta = std::atan2(dx, dy);
}

// Radius of a rounded five-petal rose outline at an angle.
double roseRadius(double theta, double scale, double turn) {
    return scale * (0.6 + 0.4 * std::cos(5.0 * (theta - turn)));
}

bool inOuter(double px, double py) {
    double r, t;
    polar(px, py, &r, &t);
    return r <= roseRadius(t, 15.0, 0.0);
}

bool inInner(double px, double py) {
    double r, t;
    polar(px, py, &r, &t);
    return r <= roseRadius(t, 9.0, pi / 5.0);
}

// A leaf between two outer petals: pointed at both ends along its angle.
bool inLeaf(double px, double py) {
    double r, t;
    polar(px, py, &r, &t);
    if (r < 6.0 || r > 15.5)
        return false;
    const double along = (r - 6.0) / 9.5; // 0..1 from base to tip
    const double halfWidth = 0.28 * std::sin(pi * along);
    for (int k = 0; k < 5; ++k) {
        const double gap = pi / 5.0 + 2.0 * pi * k / 5.0;
        double d = std::remainder(t - gap, 2.0 * pi);
        if (std::fabs(d) < halfWidth)
            return true;
    }
    return false;
}

// A pixel is on an edge when one of its four neighbours is outside the shape.
template <typename Inside> bool onEdge(Inside inside, double px, double py) {
    return !inside(px + 1, py) || !inside(px - 1, py) || !inside(px, py + 1) || !inside(px, py - 1);
}

// The colour at a point of the 32 x 32 drawing.
uint8_t colourAt(double px, double py) {
    double r, t;
    polar(px, py, &r, &t);
    if (r <= 1.6)
        return heartDot;
    if (r <= 3.4)
        return heart;
    if (inInner(px, py))
        return onEdge(inInner, px, py) ? innerOutline : innerPetal;
    if (inOuter(px, py)) {
        if (onEdge(inOuter, px, py))
            return outline;
        return r > 0.8 * roseRadius(t, 15.0, 0.0) ? petalLight : petalDark;
    }
    if (inLeaf(px, py))
        return onEdge(inLeaf, px, py) ? leafEdge : leaf;
    return ground;
}

uint8_t pixelAt(int col, int row) {
    return colourAt(col + 0.5, row + 0.5);
}

void put16(std::vector<uint8_t>& out, unsigned v) {
    out.push_back(static_cast<uint8_t>(v));
    out.push_back(static_cast<uint8_t>(v >> 8));
}
void put32(std::vector<uint8_t>& out, unsigned long v) {
    put16(out, static_cast<unsigned>(v & 0xFFFF));
    put16(out, static_cast<unsigned>(v >> 16));
}

std::vector<uint8_t> iconImage() {
    constexpr unsigned xorRow = side / 2, andRow = 4; // bytes; both already DWORD multiples
    bmp_writer::DibHeader header;
    header.width = side;
    header.height = 2 * side; // the colour image and the mask, stacked
    header.bitCount = 4;
    header.imageBytes = side * (xorRow + andRow);
    header.pixelsPerMetre = 0;
    header.colorsUsed = 16;
    std::vector<uint8_t> image;
    bmp_writer::appendDib(image, header, palette);
    // Rows bottom-up, two pixels a byte, the left one in the high nibble.
    for (int row = side - 1; row >= 0; --row)
        for (int col = 0; col < side; col += 2)
            image.push_back(static_cast<uint8_t>(pixelAt(col, row) << 4 | pixelAt(col + 1, row)));
    // Mask bit set = transparent, leftmost pixel in the high bit.
    for (int row = side - 1; row >= 0; --row)
        for (int col = 0; col < side; col += 8) {
            uint8_t bits = 0;
            for (int i = 0; i < 8; ++i)
                if (pixelAt(col + i, row) == ground)
                    bits = static_cast<uint8_t>(bits | (0x80 >> i));
            image.push_back(bits);
        }
    return image;
}

// RGBA rows top-down. At the drawing's own size each pixel is its palette
// colour, as in the .ico; other sizes average a grid of samples per pixel, so
// edges stay smooth when drawn larger.
std::vector<uint8_t> rgbaImage(int size) {
    const int samples = size == side ? 1 : 4;
    const double step = static_cast<double>(side) / size / samples;
    std::vector<uint8_t> rgba;
    rgba.reserve(static_cast<size_t>(size) * static_cast<size_t>(size) * 4);
    for (int row = 0; row < size; ++row)
        for (int col = 0; col < size; ++col) {
            unsigned red = 0, green = 0, blue = 0, covered = 0;
            for (int sy = 0; sy < samples; ++sy)
                for (int sx = 0; sx < samples; ++sx) {
                    const uint8_t colour = colourAt((col * samples + sx + 0.5) * step,
                                                    (row * samples + sy + 0.5) * step);
                    if (colour == ground)
                        continue;
                    red += palette[colour] >> 16 & 0xFF;
                    green += palette[colour] >> 8 & 0xFF;
                    blue += palette[colour] & 0xFF;
                    ++covered;
                }
            const unsigned all = static_cast<unsigned>(samples * samples);
            // Colour averaged over the covered samples, coverage as alpha.
            rgba.push_back(static_cast<uint8_t>(covered ? (red + covered / 2) / covered : 0));
            rgba.push_back(static_cast<uint8_t>(covered ? (green + covered / 2) / covered : 0));
            rgba.push_back(static_cast<uint8_t>(covered ? (blue + covered / 2) / covered : 0));
            rgba.push_back(static_cast<uint8_t>((covered * 255 + all / 2) / all));
        }
    return rgba;
}

int writePng(const char* path, const char* sizeText) {
    char* end = nullptr;
    const long size = std::strtol(sizeText, &end, 10);
    if (*end != '\0' || size < 1 || size > 1024) {
        std::fprintf(stderr, "make_icon: the size must be 1 to 1024 pixels, not '%s'\n", sizeText);
        return 2;
    }
    const std::vector<uint8_t> rgba = rgbaImage(static_cast<int>(size));
    png_image png = {};
    png.version = PNG_IMAGE_VERSION;
    png.width = static_cast<png_uint_32>(size);
    png.height = static_cast<png_uint_32>(size);
    png.format = PNG_FORMAT_RGBA;
    if (!png_image_write_to_file(&png, path, 0, rgba.data(), 0, nullptr)) {
        std::fprintf(stderr, "make_icon: cannot write %s: %s\n", path, png.message);
        return 1;
    }
    return 0;
}

} // namespace

int main(int argc, char** argv) {
    if (argc == 3)
        return writePng(argv[1], argv[2]);
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s output.ico | %s output.png size\n", argv[0], argv[0]);
        return 2;
    }
    const std::vector<uint8_t> image = iconImage();
    std::vector<uint8_t> file;
    put16(file, 0); // reserved
    put16(file, 1); // icon
    put16(file, 1); // one image
    file.push_back(side);
    file.push_back(side);
    file.push_back(16); // colours
    file.push_back(0);
    put16(file, 1); // planes
    put16(file, 4); // bits per pixel
    put32(file, image.size());
    put32(file, 6 + 16); // the image follows this one directory entry
    file.insert(file.end(), image.begin(), image.end());

    std::FILE* f = std::fopen(argv[1], "wb");
    if (!f || std::fwrite(file.data(), 1, file.size(), f) != file.size() || std::fclose(f) != 0) {
        std::perror(argv[1]);
        return 1;
    }
    return 0;
}
