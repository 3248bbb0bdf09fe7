// Writes a screen grab as an 8-bit RGB PNG (for the README's pictures).
#pragma once

#include "x11_probe.h"

#include <string>

bool writePng(const testing_support::Image& image, const std::string& path);
