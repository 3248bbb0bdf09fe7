// gluBuild2DMipmaps for WebGL, which has no GLU and takes neither BGRA
// pixels nor sides that are not powers of two for mipmaps: the picture is
// turned into the texture's own component order, scaled to powers of two
// (mipmap_scaling) and every level uploaded, as GLU does.
#include "web/mipmap_scaling.h"

#include <GL/gl.h>
#include <GL/glu.h>

#include <cstring>
#include <vector>

#ifndef GL_BGRA_EXT
#define GL_BGRA_EXT 0x80E1
#endif
#ifndef GL_BGR_EXT
#define GL_BGR_EXT 0x80E0
#endif

namespace {

struct SourceLayout {
    int components;
    bool reversed; // blue first
};

bool sourceLayout(GLenum format, SourceLayout* layout) {
    switch (format) {
    case GL_RGBA:
        *layout = {4, false};
        return true;
    case GL_BGRA_EXT:
        *layout = {4, true};
        return true;
    case GL_RGB:
        *layout = {3, false};
        return true;
    case GL_BGR_EXT:
        *layout = {3, true};
        return true;
    default:
        return false;
    }
}

// Components the texture keeps: 3 or 4, or 0 for a format not offered.
int textureComponents(GLint internalFormat) {
    switch (internalFormat) {
    case 3:
    case GL_RGB:
        return 3;
    case 4:
    case GL_RGBA:
        return 4;
    default:
        return 0;
    }
}

size_t rowBytes(int width, int components, int alignment) {
    const size_t bytes = static_cast<size_t>(width) * components;
    return (bytes + alignment - 1) / alignment * alignment;
}

} // namespace

extern "C" GLint GLAPIENTRY gluBuild2DMipmaps(GLenum target, GLint internalFormat, GLsizei width,
                                              GLsizei height, GLenum format, GLenum type,
                                              const void* data) {
    SourceLayout source;
    const int components = textureComponents(internalFormat);
    if (!sourceLayout(format, &source) || type != GL_UNSIGNED_BYTE || !components)
        return GLU_INVALID_ENUM;
    if (width < 1 || height < 1 || !data)
        return GLU_INVALID_VALUE;

    // The caller's rows, at its unpack alignment, into packed RGB(A).
    GLint alignment = 4;
    glGetIntegerv(GL_UNPACK_ALIGNMENT, &alignment);
    if (alignment != 1 && alignment != 2 && alignment != 4 && alignment != 8)
        alignment = 4;
    const size_t stride = rowBytes(width, source.components, alignment);
    std::vector<uint8_t> pixels(static_cast<size_t>(width) * height * components);
    const uint8_t* bytes = static_cast<const uint8_t*>(data);
    for (GLsizei y = 0; y < height; ++y) {
        const uint8_t* in = bytes + y * stride;
        uint8_t* out = &pixels[static_cast<size_t>(y) * width * components];
        for (GLsizei x = 0; x < width; ++x, in += source.components, out += components) {
            out[0] = in[source.reversed ? 2 : 0];
            out[1] = in[1];
            out[2] = in[source.reversed ? 0 : 2];
            if (components == 4)
                out[3] = source.components == 4 ? in[3] : 255;
        }
    }

    GLint largest = 0;
    glGetIntegerv(GL_MAX_TEXTURE_SIZE, &largest);
    int levelWidth = layer::nearestPowerOfTwo(width);
    int levelHeight = layer::nearestPowerOfTwo(height);
    while (largest > 0 && levelWidth > largest)
        levelWidth /= 2;
    while (largest > 0 && levelHeight > largest)
        levelHeight /= 2;
    if (levelWidth != width || levelHeight != height)
        pixels =
            layer::scaleImageBox(pixels.data(), width, height, components, levelWidth, levelHeight);

    const GLenum uploadFormat = components == 4 ? GL_RGBA : GL_RGB;
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    for (GLint level = 0;; ++level) {
        glTexImage2D(target, level, static_cast<GLint>(uploadFormat), levelWidth, levelHeight, 0,
                     uploadFormat, GL_UNSIGNED_BYTE, pixels.data());
        if (levelWidth == 1 && levelHeight == 1)
            break;
        pixels = layer::halveImage(pixels.data(), levelWidth, levelHeight, components);
        levelWidth = levelWidth > 1 ? levelWidth / 2 : 1;
        levelHeight = levelHeight > 1 ? levelHeight / 2 : 1;
    }
    glPixelStorei(GL_UNPACK_ALIGNMENT, alignment);
    return 0;
}
