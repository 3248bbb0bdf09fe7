// Writes 8-bit RGB pictures as PNG files (for screenshots of the program).
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace windows_testing {

// `rgb` holds width x height pixels, rows top-down, three bytes each.
// The bytes of a complete PNG file, or empty when the sizes do not match.
std::vector<uint8_t> encodePng(int width, int height, const std::vector<uint8_t>& rgb);

bool writePng(const std::string& path, int width, int height, const std::vector<uint8_t>& rgb);

} // namespace windows_testing
