// A private Xvfb and the program's own presentation window with its GL
// context current, shared by the rendering tests of one test program.
#pragma once

#include <gtest/gtest.h>

#include <windows.h>

#include <GL/gl.h>

#include <cstdint>
#include <vector>

HDC testDeviceContext();

struct Pixel {
    uint8_t r, g, b, a;
};

// The back buffer, rows bottom-up as GL gives them.
std::vector<Pixel> readBackBuffer(int x, int y, int width, int height);
Pixel backBufferPixel(int x, int yFromTop);
// The capture texture's 512 x 512 pixels, rows bottom-up.
std::vector<Pixel> readCaptureTexture();
// A texture of the given size whose pixels come from `colourAt(x, yFromTop)`.
template <typename F> GLuint makeTexture(int width, int height, F colourAt) {
    std::vector<Pixel> pixels(static_cast<size_t>(width * height));
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            pixels[static_cast<size_t>((height - 1 - y) * width + x)] = colourAt(x, y);
    GLuint texture = 0;
    glGenTextures(1, &texture);
    glBindTexture(GL_TEXTURE_2D, texture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    glPixelStorei(GL_UNPACK_ALIGNMENT, 4);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, width, height, 0, GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels.data());
    return texture;
}
