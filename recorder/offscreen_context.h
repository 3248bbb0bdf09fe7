// An OpenGL context with no window and no display: EGL on Mesa's surfaceless
// platform, drawing into a framebuffer object of the presentation's size with
// the alpha channel the capture pass keeps the slide's alpha in.
#pragma once

#include <stdint.h>
#include <string>

// Makes the context current with the framebuffer object bound; false and the
// reason in `error` when no such context can be had.
bool openOffscreenContext(int width, int height, std::string* error);
// The framebuffer's pixels as RGBA bytes, rows bottom-up as GL gives them.
void readOffscreenPixels(uint8_t* rgba);
void closeOffscreenContext();
