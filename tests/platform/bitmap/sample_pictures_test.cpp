// The sample-picture tool: it writes the five slide files, and each loads
// through LoadImageA as an 800 x 600 picture with a generous share of the key
// colour (pure black) and real content elsewhere.
#include "child_process.h"
#include "scene/slide_image_files.h"
#include "temporary_directory.h"

#include <windows.h>

#include <gtest/gtest.h>

#include <stdlib.h>
#include <string.h>
#include <unistd.h>

#include <set>
#include <string>
#include <vector>

namespace {

TEST(SamplePictures, ToolWritesFiveLoadablePicturesWithKeyAreas) {
    const std::string dir = testing_support::makeTemporaryDirectory("sample-pictures");
    std::string output;
    ASSERT_EQ(testing_support::runCommand({MAKE_SAMPLE_PICTURES, dir}, std::chrono::seconds(300),
                                          &output),
              0)
        << output;
    for (const char* name : slideImageFiles) {
        SCOPED_TRACE(name);
        const std::string path = dir + "/" + name;
        // A picture that cannot be read stops its own checks; the next is looked at.
        [&] {
            const std::string bytes = testing_support::readFile(path);
            ASSERT_GE(bytes.size(), 54u) << name;
            // 24-bit BI_RGB, bottom-up, as the program's pictures are expected to be.
            int32_t height = 0;
            uint16_t bits = 0;
            uint32_t compression = 0;
            memcpy(&height, bytes.data() + 22, 4);
            memcpy(&bits, bytes.data() + 28, 2);
            memcpy(&compression, bytes.data() + 30, 4);
            EXPECT_EQ(height, 600) << name;
            EXPECT_EQ(bits, 24) << name;
            EXPECT_EQ(compression, 0u) << name;

            HBITMAP bitmap = static_cast<HBITMAP>(
                LoadImageA(nullptr, path.c_str(), IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
            ASSERT_NE(bitmap, nullptr) << name;
            struct {
                BITMAPINFOHEADER header;
                DWORD masks[3];
            } info;
            memset(&info, 0, sizeof info);
            info.header.biSize = sizeof(BITMAPINFOHEADER);
            GetDIBits(nullptr, bitmap, 0, 0, nullptr, reinterpret_cast<BITMAPINFO*>(&info),
                      DIB_RGB_COLORS);
            EXPECT_EQ(info.header.biWidth, 800) << name;
            ASSERT_EQ(info.header.biHeight, 600) << name;
            info.header.biBitCount = 32;
            std::vector<uint8_t> pixels(800 * 600 * 4);
            EXPECT_EQ(GetDIBits(nullptr, bitmap, 0, 600, pixels.data(),
                                reinterpret_cast<BITMAPINFO*>(&info), DIB_RGB_COLORS),
                      600);
            DeleteObject(bitmap);

            size_t key = 0;
            std::set<uint32_t> colours;
            for (size_t i = 0; i < pixels.size(); i += 4) {
                const uint32_t rgb = pixels[i] | (pixels[i + 1] << 8) | (pixels[i + 2] << 16);
                key += rgb == 0;
                colours.insert(rgb);
            }
            const double share = static_cast<double>(key) / (800.0 * 600.0);
            EXPECT_GT(share, 0.15) << name << ": too little for the next slide to show through";
            EXPECT_LT(share, 0.85) << name << ": hardly a picture";
            EXPECT_GT(colours.size(), 2000u) << name;
        }();
        unlink(path.c_str());
    }
    rmdir(dir.c_str());
}

} // namespace
