// An animated WebP file's own chunks, read here: FFmpeg 5.1 cannot decode the
// animation it writes.
#pragma once

#include <string>
#include <vector>

struct WebpAnimation {
    bool valid = false; // RIFF WEBP with a VP8X canvas and frames in ANMF chunks
    int width = 0;
    int height = 0;
    int loops = -1;             // the ANIM chunk's count; 0 plays for ever
    std::vector<int> durations; // milliseconds, one per frame
};

WebpAnimation readWebpAnimation(const std::string& path);
