// Reads a reference PNG as 8-bit red, green, blue, alpha, top row first.
#pragma once

#include <stdint.h>
#include <string>
#include <vector>

struct RgbaImage {
    uint32_t width = 0;
    uint32_t height = 0;
    std::vector<uint8_t> rgba;
};

// False (with a reason in *why) when the file is missing or not a PNG.
bool readPng(const std::string& path, RgbaImage* image, std::string* why);
