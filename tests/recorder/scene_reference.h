// The scene drawn in this process, off screen, straight from a slide and a
// slide time: what a recording's frame must equal.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

// Loads the pictures of `directory` once for the process.
bool startSceneReference(const std::string& directory);
// The frame of absolute slide `slide` (counted through the cycles) at
// `slideTime`, with the rose parameters the generator seeded with `seed`
// gives that slide: RGB24, top-down.
std::vector<uint8_t> referenceFrame(uint32_t seed, int slide, float slideTime);
