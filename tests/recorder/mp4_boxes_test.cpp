// An .mp4 a browser can play as it arrives: its index (moov) ahead of the
// data (mdat), as ISO/IEC 14496-12 lets a file put it.
#include <gtest/gtest.h>

#include "recorder_run.h"
#include "temporary_directory.h"

#include <algorithm>
#include <fstream>
#include <iterator>

using namespace testing_support;

namespace {

uint64_t bigEndian(const std::string& bytes, size_t at, int size) {
    uint64_t value = 0;
    for (int i = 0; i < size; ++i)
        value = value << 8 | uint8_t(bytes[at + i]);
    return value;
}

// The types of the file's top-level boxes in order: each box a 32-bit size
// and a four-letter type, the size 1 for a 64-bit one that follows, 0 for one
// that runs to the end. "?" after a box that overruns the file.
std::vector<std::string> topLevelBoxes(const std::string& bytes) {
    std::vector<std::string> types;
    size_t at = 0;
    while (at + 8 <= bytes.size()) {
        uint64_t size = bigEndian(bytes, at, 4);
        types.push_back(bytes.substr(at + 4, 4));
        if (size == 1 && at + 16 <= bytes.size())
            size = bigEndian(bytes, at + 8, 8);
        else if (size == 0)
            size = bytes.size() - at;
        if (size < 8 || size > bytes.size() - at) {
            types.push_back("?");
            break;
        }
        at += size;
    }
    return types;
}

TEST(Mp4, HasItsIndexAheadOfItsData) {
    const std::string path = makeTemporaryDirectory() + "/take.mp4";
    const RecorderRun run =
        runRecorder({"--seed", "1", "--seconds", "0.05", "--pictures", samplePictures(), path});
    ASSERT_EQ(run.exitCode, 0) << run.err;
    std::ifstream file(path, std::ios::binary);
    const std::vector<std::string> boxes =
        topLevelBoxes(std::string((std::istreambuf_iterator<char>(file)), {}));
    std::string order;
    for (const std::string& type : boxes)
        order += type + " ";
    ASSERT_FALSE(boxes.empty());
    EXPECT_EQ(boxes.front(), "ftyp") << order;
    const auto moov = std::find(boxes.begin(), boxes.end(), "moov");
    const auto mdat = std::find(boxes.begin(), boxes.end(), "mdat");
    ASSERT_NE(moov, boxes.end()) << order;
    ASSERT_NE(mdat, boxes.end()) << order;
    EXPECT_LT(moov - boxes.begin(), mdat - boxes.begin()) << order;
    EXPECT_EQ(std::find(boxes.begin(), boxes.end(), "?"), boxes.end()) << order;
}

} // namespace
