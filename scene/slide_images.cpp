/*
 * Loads a bitmap file through GDI, expands it to 32-bit pixels, turns the key colour into zero
 * alpha and uploads the result as a texture. The GL context must be current. The key colour and
 * the bitmap header are static and shared by all calls, so loads must run one at a time.
 */
#include "scene/slide_images.h"

#include "scene/scene_state.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <stdint.h>
#include <stdlib.h>
#include <string.h>

namespace {

struct KeyColour {
    BYTE blue, green, red;
};

KeyColour keyColour;

// The header, and behind it room for the three masks the pixel query writes
// when it keeps BI_BITFIELDS.
struct BitmapHeaderWithMasks {
    BITMAPINFOHEADER header;
    DWORD masks[3];
};

BitmapHeaderWithMasks bitmapHeader;

// Width x height x 4 bytes, or 0 when that cannot be held.
size_t pixelBufferSize(LONG width, LONG height) {
    // Even the largest LONG sides times 4 fit in 64 bits, so the product cannot wrap before it is
    // compared. A 512 x 512 picture gives 1,048,576.
    if (width <= 0 || height <= 0)
        return 0;
    const uint64_t bytes = static_cast<uint64_t>(width) * static_cast<uint64_t>(height) * 4u;
    if (bytes > SIZE_MAX / 2)
        return 0;
    return static_cast<size_t>(bytes);
}

// Matching is exact: blue, green, red of 0, 0, 0 gets alpha 0, while 1, 0, 0 stays opaque at 255.
void keyToAlpha(BYTE* pixels, size_t bytes) {
    for (size_t i = 0; i + 3 < bytes; i += 4) {
        const bool isKey = pixels[i] == keyColour.blue && pixels[i + 1] == keyColour.green &&
                           pixels[i + 2] == keyColour.red;
        pixels[i + 3] = isKey ? 0 : 255;
    }
}

} // namespace

int loadSlideTexture(HDC deviceContext, const char* fileName, int slide) {
    keyColour = {0, 0, 0};
    HBITMAP bitmap = static_cast<HBITMAP>(
        LoadImageA(GetModuleHandleA(nullptr), fileName, IMAGE_BITMAP, 0, 0, LR_LOADFROMFILE));
    if (!bitmap)
        return 0;

    BITMAPINFO* info = reinterpret_cast<BITMAPINFO*>(&bitmapHeader);
    memset(&bitmapHeader, 0, sizeof bitmapHeader);
    bitmapHeader.header.biSize = sizeof(BITMAPINFOHEADER);
    // With no buffer and a zero bit count, GDI only fills in the header, which supplies the size
    // for the allocation.
    GetDIBits(deviceContext, bitmap, 0, 0, nullptr, info, DIB_RGB_COLORS);

    const LONG width = bitmapHeader.header.biWidth;
    const LONG height = bitmapHeader.header.biHeight;
    const size_t bytes = pixelBufferSize(width, height);
    BYTE* pixels = bytes ? static_cast<BYTE*>(malloc(bytes)) : nullptr;
    if (!pixels) {
        // Too large to hold: reported like a file that cannot be read.
        DeleteObject(bitmap);
        memset(&bitmapHeader, 0, sizeof bitmapHeader);
        return 0;
    }
    // At 32 bits a row is width x 4 bytes and needs no padding, which the size computed above
    // relies on.
    bitmapHeader.header.biBitCount = 32;
    // A positive height means bottom-up rows, the order in which OpenGL expects them.
    GetDIBits(deviceContext, bitmap, 0, static_cast<UINT>(height), pixels, info, DIB_RGB_COLORS);
    keyToAlpha(pixels, bytes);

    glEnable(GL_TEXTURE_2D);
    glGenTextures(1, &sceneState.slideTextures[slide]);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glBindTexture(GL_TEXTURE_2D, sceneState.slideTextures[slide]);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    // Four components keep the alpha. GLU rescales sides that are not powers of two, so pictures
    // of other sizes load as well.
    gluBuild2DMipmaps(GL_TEXTURE_2D, 4, width, height, GL_BGRA_EXT, GL_UNSIGNED_BYTE, pixels);

    DeleteObject(bitmap);
    free(pixels);
    memset(&bitmapHeader, 0, sizeof bitmapHeader);
    return 1;
}
