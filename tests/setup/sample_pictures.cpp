#include "sample_pictures.h"

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <vector>

#ifdef INTRO_PICTURE_DIR

bool writeSamplePictures(const std::string& directory) {
    std::error_code error;
    for (const char* name :
         {"Quenvale.bmp", "Ostrapel.bmp", "Lumbrith.bmp", "Caskadin.bmp", "Tirrowen.bmp"})
        if (!std::filesystem::copy_file(std::string(INTRO_PICTURE_DIR) + "/" + name,
                                        directory + "/" + name,
                                        std::filesystem::copy_options::overwrite_existing, error))
            return false;
    return true;
}

#else

namespace {

void put16(std::vector<uint8_t>& out, unsigned value) {
    out.push_back(static_cast<uint8_t>(value & 0xFF));
    out.push_back(static_cast<uint8_t>((value >> 8) & 0xFF));
}

void put32(std::vector<uint8_t>& out, uint32_t value) {
    put16(out, value & 0xFFFF);
    put16(out, value >> 16);
}

// A 24-bit bottom-up BMP: a colour gradient with a black (see-through) square.
std::vector<uint8_t> picture(int width, int height, uint8_t red, uint8_t green, uint8_t blue) {
    const uint32_t rowSize = static_cast<uint32_t>((width * 3 + 3) & ~3);
    const uint32_t pixelBytes = rowSize * static_cast<uint32_t>(height);
    std::vector<uint8_t> out;
    out.push_back('B');
    out.push_back('M');
    put32(out, 54 + pixelBytes);
    put32(out, 0);
    put32(out, 54);
    put32(out, 40);
    put32(out, static_cast<uint32_t>(width));
    put32(out, static_cast<uint32_t>(height));
    put16(out, 1);
    put16(out, 24);
    put32(out, 0);
    put32(out, pixelBytes);
    put32(out, 2835);
    put32(out, 2835);
    put32(out, 0);
    put32(out, 0);
    for (int y = 0; y < height; ++y) {
        for (int x = 0; x < width; ++x) {
            const bool hole = x > width / 3 && x < width / 2 && y > height / 3 && y < height / 2;
            const int shade = 128 + 127 * x / width;
            out.push_back(hole ? 0 : static_cast<uint8_t>(blue * shade / 255));
            out.push_back(hole ? 0 : static_cast<uint8_t>(green * shade / 255));
            out.push_back(hole ? 0 : static_cast<uint8_t>(red * shade / 255));
        }
        for (uint32_t pad = static_cast<uint32_t>(width * 3); pad < rowSize; ++pad)
            out.push_back(0);
    }
    return out;
}

} // namespace

bool writeSamplePictures(const std::string& directory) {
    struct Sample {
        const char* name;
        uint8_t r, g, b;
    };
    const Sample samples[] = {{"Quenvale.bmp", 255, 64, 64},
                              {"Ostrapel.bmp", 64, 255, 64},
                              {"Lumbrith.bmp", 64, 64, 255},
                              {"Caskadin.bmp", 255, 255, 64},
                              {"Tirrowen.bmp", 64, 255, 255}};
    for (const Sample& s : samples) {
        const std::vector<uint8_t> bytes = picture(64, 48, s.r, s.g, s.b);
        std::ofstream file(directory + "/" + s.name, std::ios::binary);
        file.write(reinterpret_cast<const char*>(bytes.data()),
                   static_cast<std::streamsize>(bytes.size()));
        if (!file)
            return false;
    }
    return true;
}

#endif
