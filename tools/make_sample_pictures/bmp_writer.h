// Writes 24-bit BI_RGB BMP files, bottom-up, as most programs write them.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

// rgb: width * height pixels of red, green, blue, top row first.
bool writeBmp24(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);
