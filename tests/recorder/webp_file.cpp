/*
 * Walks the RIFF chunks of a WebP file and collects canvas size, loop count and frame durations
 * without decoding pictures. The result becomes valid only when the walk ends with a canvas and at
 * least one frame found.
 */
#include "webp_file.h"

#include "child_process.h"

#include <cstdint>
#include <cstring>

namespace {

// Least significant byte first, so the loop starts from the last: bytes 20 03 00 (hex) give 0x320
// = 800. The caller checks the bounds.
uint32_t little(const std::string& bytes, size_t at, int count) {
    uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<uint8_t>(bytes[at + static_cast<size_t>(i)]);
    return value;
}

} // namespace

WebpAnimation readWebpAnimation(const std::string& path) {
    WebpAnimation animation;
    const std::string bytes = testing_support::readFile(path);
    if (bytes.size() < 12 || bytes.compare(0, 4, "RIFF") != 0 || bytes.compare(8, 4, "WEBP") != 0)
        return animation;
    bool canvas = false;
    for (size_t at = 12; at + 8 <= bytes.size();) {
        const std::string tag = bytes.substr(at, 4);
        const size_t size = little(bytes, at + 4, 4);
        const size_t payload = at + 8;
        // A chunk that runs past the end means a truncated file; valid is still false here.
        if (payload + size > bytes.size())
            return animation;
        if (tag == "VP8X" && size >= 10) {
            // The canvas is stored less one: 799 stands for 800.
            animation.width = static_cast<int>(little(bytes, payload + 4, 3)) + 1;
            animation.height = static_cast<int>(little(bytes, payload + 7, 3)) + 1;
            canvas = true;
        } else if (tag == "ANIM" && size >= 6) {
            animation.loops = static_cast<int>(little(bytes, payload + 4, 2));
        } else if (tag == "ANMF" && size >= 16) {
            animation.durations.push_back(static_cast<int>(little(bytes, payload + 12, 3)));
        }
        // Chunks are padded to an even length that the size leaves out: a payload of 5 bytes
        // advances by 6.
        at = payload + size + (size & 1);
    }
    animation.valid = canvas && !animation.durations.empty();
    return animation;
}
