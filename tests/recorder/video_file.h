// A recording read back with FFmpeg's own libraries, as a player would read it.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

struct VideoFile {
    bool opened = false;
    std::string container; // FFmpeg's name of the format it found
    std::string codec;
    int width = 0;
    int height = 0;
    double frameRate = 0;                       // the stream's average rate
    int64_t frames = 0;                         // frames decoded
    std::vector<std::vector<uint8_t>> pictures; // RGB24, top-down, when asked for
};

VideoFile readVideoFile(const std::string& path, bool keepPictures = false);
// Every frame of `--frames DIR`, in order.
std::vector<std::vector<uint8_t>> readNumberedFrames(const std::string& directory, int count);
