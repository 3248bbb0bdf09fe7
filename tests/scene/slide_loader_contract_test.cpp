// The loader's side of its contract with the platform, against scripted
// bitmap functions: the two queries, what it hands to GLU, and what it does
// with a picture too large to hold.
#include <gtest/gtest.h>

#include "scene/scene_state.h"
#include "scene/slide_images.h"

#include <GL/glu.h>

#include <cstring>
#include <vector>

SceneState sceneState;

namespace {

struct Script {
    LONG width = 2, height = 2;
    std::vector<uint32_t> pixels; // what the pixel query writes, rows bottom-up
    bool loads = true;
    int headerQueries = 0, pixelQueries = 0, deletes = 0;
    UINT rowsAsked = 0;
    DWORD bitCountAsked = 0;
    GLenum formatGiven = 0;
    GLint componentsGiven = 0;
    std::vector<uint32_t> uploaded;
};
Script script;
HBITMAP fakeBitmap = reinterpret_cast<HBITMAP>(0x4242);

} // namespace

extern "C" {

HMODULE WINAPI GetModuleHandleA(LPCSTR) {
    return nullptr;
}

HANDLE WINAPI LoadImageA(HINSTANCE, LPCSTR, UINT type, int, int, UINT flags) {
    EXPECT_EQ(type, static_cast<UINT>(IMAGE_BITMAP));
    EXPECT_EQ(flags, static_cast<UINT>(LR_LOADFROMFILE));
    return script.loads ? fakeBitmap : nullptr;
}

// As a 32-bit display bitmap answers: BI_BITFIELDS, masks behind the header.
int WINAPI GetDIBits(HDC, HBITMAP, UINT, UINT lines, LPVOID bits, BITMAPINFO* info, UINT) {
    BITMAPINFOHEADER& h = info->bmiHeader;
    if (!bits) {
        ++script.headerQueries;
        EXPECT_EQ(h.biSize, sizeof(BITMAPINFOHEADER));
        h.biWidth = script.width;
        h.biHeight = script.height;
        h.biPlanes = 1;
        h.biBitCount = 32;
        h.biCompression = BI_BITFIELDS;
        return 1;
    }
    ++script.pixelQueries;
    script.rowsAsked = lines;
    script.bitCountAsked = h.biBitCount;
    const DWORD masks[3] = {0x00FF0000, 0x0000FF00, 0x000000FF};
    std::memcpy(reinterpret_cast<char*>(info) + sizeof(BITMAPINFOHEADER), masks, sizeof masks);
    std::memcpy(bits, script.pixels.data(), script.pixels.size() * 4);
    return static_cast<int>(lines);
}

BOOL WINAPI DeleteObject(HGDIOBJ object) {
    EXPECT_EQ(object, fakeBitmap);
    ++script.deletes;
    return TRUE;
}

void APIENTRY glEnable(GLenum) {}
void APIENTRY glGenTextures(GLsizei, GLuint* names) {
    *names = 7;
}
void APIENTRY glPixelStorei(GLenum, GLint) {}
void APIENTRY glBindTexture(GLenum, GLuint) {}
void APIENTRY glTexParameteri(GLenum, GLenum, GLint) {}

GLint APIENTRY gluBuild2DMipmaps(GLenum, GLint components, GLsizei width, GLsizei height,
                                 GLenum format, GLenum, const void* data) {
    script.componentsGiven = components;
    script.formatGiven = format;
    const auto* pixels = static_cast<const uint32_t*>(data);
    script.uploaded.assign(pixels, pixels + width * height);
    return 0;
}

} // extern "C"

namespace {

class SlideLoader : public ::testing::Test {
  protected:
    void SetUp() override {
        script = Script();
        std::memset(&sceneState, 0, sizeof sceneState);
    }
};

TEST_F(SlideLoader, KeysExactBlackAndHandsBgraToGlu) {
    // Blue, green, red, x as the pixel query gives them; the fourth byte is not relied on.
    script.pixels = {0x00000000, 0xAB000001, 0x12010000, 0x00FFFFFF};
    ASSERT_EQ(loadSlideTexture(nullptr, "picture.bmp", 3), 1);
    EXPECT_EQ(script.headerQueries, 1);
    EXPECT_EQ(script.pixelQueries, 1);
    EXPECT_EQ(script.rowsAsked, 2u);
    EXPECT_EQ(script.bitCountAsked, 32u);
    EXPECT_EQ(script.componentsGiven, 4);
    EXPECT_EQ(script.formatGiven, static_cast<GLenum>(GL_BGRA_EXT));
    EXPECT_EQ(script.uploaded,
              (std::vector<uint32_t>{0x00000000, 0xFF000001, 0xFF010000, 0xFFFFFFFF}));
    EXPECT_EQ(sceneState.slideTextures[3], 7u);
    EXPECT_EQ(script.deletes, 1);
}

TEST_F(SlideLoader, AFileThatDoesNotLoadChangesNothing) {
    script.loads = false;
    EXPECT_EQ(loadSlideTexture(nullptr, "absent.bmp", 1), 0);
    EXPECT_EQ(script.headerQueries, 0);
    EXPECT_EQ(sceneState.slideTextures[1], 0u);
}

// Width x height x 4 bytes would not fit: reported as a failed load, the
// bitmap released, no pixel query and no texture.
TEST_F(SlideLoader, APictureTooLargeToHoldIsAFailedLoad) {
    const struct {
        LONG width, height;
    } cases[] = {{0x7FFFFFFF, 0x7FFFFFFF}, {0x7FFFFFFF, 0x40000001}, {0, 10}, {10, -5}};
    for (const auto& c : cases) {
        script = Script();
        script.width = c.width;
        script.height = c.height;
        EXPECT_EQ(loadSlideTexture(nullptr, "huge.bmp", 2), 0) << c.width << "x" << c.height;
        EXPECT_EQ(script.pixelQueries, 0);
        EXPECT_EQ(script.deletes, 1);
        EXPECT_EQ(sceneState.slideTextures[2], 0u);
    }
}

} // namespace
