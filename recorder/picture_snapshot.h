// The five pictures read and decoded once, before any rendering process
// starts, and written decoded (32-bit BMP, nothing left to decode) into a
// private folder the processes take them from: every frame of every process
// uses the same pictures, whatever happens to the files meanwhile, and the
// memory each process needs for them is known before it is started.
#pragma once

#include "scene/slide_image_files.h"

#include <stdint.h>

#include <string>

struct PictureSnapshot {
    std::string folder; // empty: none made
    // The pictures decoded, in slide order; as the scene does, those after
    // the first that cannot be loaded are left out.
    int decoded = 0;
    uint32_t width[slideCount] = {};
    uint32_t height[slideCount] = {};
};

// `pictures`: the folder of the files, empty for the current one. False,
// with the one line to show, when the private folder cannot be written.
bool takePictureSnapshot(const std::string& pictures, PictureSnapshot* snapshot,
                         std::string* error);
// On every path: the private folder and all it holds.
void removePictureSnapshot(PictureSnapshot* snapshot);
