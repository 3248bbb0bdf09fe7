#include "recorder/webp_stretches.h"

extern "C" {
#include <libavformat/avio.h>
}

#include <string.h>

#include <utility>
#include <vector>

namespace {

uint32_t littleEndian32(const uint8_t* bytes) {
    return bytes[0] | bytes[1] << 8 | bytes[2] << 16 | static_cast<uint32_t>(bytes[3]) << 24;
}

bool fail(std::string* error, const std::string& what) {
    *error = what;
    return false;
}

} // namespace

bool appendWebpStretch(AVIOContext* file, bool first, const uint8_t* bytes, size_t size, int width,
                       int height, int stillMilliseconds, std::string* error) {
    if (size < 12 || memcmp(bytes, "RIFF", 4) != 0 || memcmp(bytes + 8, "WEBP", 4) != 0)
        return fail(error, "a stretch is no WebP file");
    // Its chunks, checked to lie within it.
    std::vector<std::pair<const uint8_t*, size_t>> chunks; // each with its 8-byte head
    for (size_t at = 12; at + 8 <= size;) {
        const size_t length = littleEndian32(bytes + at + 4);
        const size_t padded = length + (length & 1);
        if (padded > size - at - 8)
            return fail(error, "a stretch has a chunk past its end");
        chunks.emplace_back(bytes + at, 8 + padded);
        at += 8 + padded;
    }
    auto named = [](const std::pair<const uint8_t*, size_t>& chunk, const char* name) {
        return memcmp(chunk.first, name, 4) == 0;
    };
    bool animated = false;
    for (const auto& chunk : chunks)
        animated = animated || named(chunk, "ANIM");
    if (first) {
        avio_write(file, reinterpret_cast<const unsigned char*>("RIFF"), 4);
        avio_wl32(file, 0); // the length, once it is known
        avio_write(file, reinterpret_cast<const unsigned char*>("WEBP"), 4);
        // The canvas, an animation without alpha or metadata; played for ever
        // on an opaque black background where a player clears it.
        avio_write(file, reinterpret_cast<const unsigned char*>("VP8X"), 4);
        avio_wl32(file, 10);
        avio_wl32(file, 0x02);
        avio_wl24(file, static_cast<unsigned int>(width - 1));
        avio_wl24(file, static_cast<unsigned int>(height - 1));
        avio_write(file, reinterpret_cast<const unsigned char*>("ANIM"), 4);
        avio_wl32(file, 6);
        avio_wl32(file, 0xff000000);
        avio_wl16(file, 0);
    }
    if (animated) {
        for (const auto& chunk : chunks)
            if (named(chunk, "ANMF"))
                avio_write(file, chunk.first, static_cast<int>(chunk.second));
    } else {
        // A still picture: its image chunks in one frame over the whole canvas.
        size_t image = 0;
        for (const auto& chunk : chunks)
            if (named(chunk, "ALPH") || named(chunk, "VP8 ") || named(chunk, "VP8L"))
                image += chunk.second;
        if (!image)
            return fail(error, "a stretch holds no picture");
        avio_write(file, reinterpret_cast<const unsigned char*>("ANMF"), 4);
        avio_wl32(file, static_cast<unsigned int>(16 + image));
        avio_wl24(file, 0);
        avio_wl24(file, 0);
        avio_wl24(file, static_cast<unsigned int>(width - 1));
        avio_wl24(file, static_cast<unsigned int>(height - 1));
        avio_wl24(file, static_cast<unsigned int>(stillMilliseconds));
        avio_w8(file, 0x02); // drawn over the canvas, not blended with it
        for (const auto& chunk : chunks)
            if (named(chunk, "ALPH") || named(chunk, "VP8 ") || named(chunk, "VP8L"))
                avio_write(file, chunk.first, static_cast<int>(chunk.second));
    }
    return file->error >= 0 || fail(error, "write error");
}

bool finishWebpStretches(AVIOContext* file, std::string* error) {
    const int64_t length = avio_tell(file);
    if (length < 12 || length - 8 > UINT32_MAX)
        return fail(error, "longer than a WebP file may be");
    avio_seek(file, 4, SEEK_SET);
    avio_wl32(file, static_cast<unsigned int>(length - 8));
    avio_seek(file, length, SEEK_SET);
    avio_flush(file);
    return file->error >= 0 || fail(error, "write error");
}
