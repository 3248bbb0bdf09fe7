// Reads the writer's files back chunk by chunk, as a PNG decoder would.
#include "png_writer.h"

#include <gtest/gtest.h>
#include <zlib.h>

#include <cstring>

namespace windows_testing {
namespace {

struct Chunk {
    std::string type;
    std::vector<uint8_t> data;
};

// The caller must ensure four bytes from `at`, as the indexing is unchecked. Bytes are widened
// before shifting: 0x80 or more moved up 24 places would not fit a signed int.
uint32_t bigEndianAt(const std::vector<uint8_t>& bytes, size_t at) {
    return static_cast<uint32_t>(bytes[at]) << 24 | static_cast<uint32_t>(bytes[at + 1]) << 16 |
           static_cast<uint32_t>(bytes[at + 2]) << 8 | bytes[at + 3];
}

// The chunks after the signature, each with its CRC checked.
std::vector<Chunk> readChunks(const std::vector<uint8_t>& file) {
    std::vector<Chunk> chunks;
    size_t at = 8;
    // Twelve bytes are the least a chunk takes: 4 of length, 4 of type and 4 of CRC, with no data,
    // as in IEND. A shorter tail ends the loop and is caught by the position check after it.
    while (at + 12 <= file.size()) {
        const uint32_t length = bigEndianAt(file, at);
        if (at + 12 + length > file.size()) {
            ADD_FAILURE() << "chunk runs past the end of the file";
            break;
        }
        Chunk chunk;
        chunk.type.assign(reinterpret_cast<const char*>(&file[at + 4]), 4);
        chunk.data.assign(file.begin() + static_cast<std::ptrdiff_t>(at + 8),
                          file.begin() + static_cast<std::ptrdiff_t>(at + 8 + length));
        const uLong crc = crc32(0L, &file[at + 4], length + 4);
        EXPECT_EQ(bigEndianAt(file, at + 8 + length), crc) << "CRC of " << chunk.type;
        chunks.push_back(chunk);
        at += 12 + length;
    }
    EXPECT_EQ(at, file.size()) << "bytes after the last chunk";
    return chunks;
}

// Each channel follows its own rule, so that mixed-up channels, rows or columns show in the
// comparison: in a 3 x 2 picture, pixel (2, 1) is 80, 70, 5. Larger values wrap at 256, so x = 7
// gives 24 in red.
std::vector<uint8_t> patternPixels(int width, int height) {
    std::vector<uint8_t> rgb;
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            rgb.insert(rgb.end(), {static_cast<uint8_t>(x * 40), static_cast<uint8_t>(y * 70),
                                   static_cast<uint8_t>(x + y * width)});
    return rgb;
}

struct PictureSize {
    int width, height;
};

class PngRoundTrip : public ::testing::TestWithParam<PictureSize> {};

TEST_P(PngRoundTrip, DecodesToTheSamePixels) {
    const PictureSize size = GetParam();
    const std::vector<uint8_t> rgb = patternPixels(size.width, size.height);
    const std::vector<uint8_t> file = encodePng(size.width, size.height, rgb);
    // Stops here on an empty result, so that the signature comparison does not read past the end.
    ASSERT_GT(file.size(), 8u);
    const uint8_t signature[8] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    ASSERT_EQ(std::memcmp(file.data(), signature, 8), 0);

    const std::vector<Chunk> chunks = readChunks(file);
    // Exactly one IDAT is expected, so chunks[1] must hold the whole zlib stream for the
    // decompression below.
    ASSERT_EQ(chunks.size(), 3u);
    EXPECT_EQ(chunks[0].type, "IHDR");
    EXPECT_EQ(chunks[1].type, "IDAT");
    EXPECT_EQ(chunks[2].type, "IEND");
    EXPECT_TRUE(chunks[2].data.empty());

    const std::vector<uint8_t>& header = chunks[0].data;
    ASSERT_EQ(header.size(), 13u);
    EXPECT_EQ(bigEndianAt(header, 0), static_cast<uint32_t>(size.width));
    EXPECT_EQ(bigEndianAt(header, 4), static_cast<uint32_t>(size.height));
    EXPECT_EQ(header[8], 8) << "bit depth";
    EXPECT_EQ(header[9], 2) << "colour type: truecolour";
    EXPECT_EQ(header[12], 0) << "interlace";

    const size_t rowBytes = static_cast<size_t>(size.width) * 3;
    std::vector<uint8_t> raw((rowBytes + 1) * static_cast<size_t>(size.height));
    // Passed in as the capacity and returned as the decompressed length: a longer stream makes
    // uncompress fail, and a shorter one is caught by the size check.
    uLongf rawSize = static_cast<uLongf>(raw.size());
    ASSERT_EQ(uncompress(raw.data(), &rawSize, chunks[1].data.data(),
                         static_cast<uLong>(chunks[1].data.size())),
              Z_OK);
    ASSERT_EQ(rawSize, raw.size());
    std::vector<uint8_t> decoded;
    for (int y = 0; y < size.height; ++y) {
        const size_t rowAt = (rowBytes + 1) * static_cast<size_t>(y);
        ASSERT_EQ(raw[rowAt], 0) << "filter byte of row " << y;
        decoded.insert(decoded.end(), raw.begin() + static_cast<std::ptrdiff_t>(rowAt + 1),
                       raw.begin() + static_cast<std::ptrdiff_t>(rowAt + 1 + rowBytes));
    }
    EXPECT_EQ(decoded, rgb);
}

// 3 x 2 and 2 x 5 would expose width and height being exchanged; 800 x 600 gives zlib 2401 * 600 =
// 1440600 raw bytes.
INSTANTIATE_TEST_SUITE_P(Sizes, PngRoundTrip,
                         ::testing::Values(PictureSize{1, 1}, PictureSize{3, 2},
                                           PictureSize{2, 5}, PictureSize{800, 600}));

// Each call is refused for its own reason: 11 bytes is one short of 2 x 2 x 3; 0 x 2 agrees with
// its empty pixels and fails on the width alone; -1 x -1 would multiply to 1 and match three bytes
// but for the sign check.
TEST(PngWriter, RefusesPixelsThatDoNotMatchTheSize) {
    EXPECT_TRUE(encodePng(2, 2, std::vector<uint8_t>(11)).empty());
    EXPECT_TRUE(encodePng(0, 2, {}).empty());
    EXPECT_TRUE(encodePng(-1, -1, std::vector<uint8_t>(3)).empty());
}

} // namespace
} // namespace windows_testing
