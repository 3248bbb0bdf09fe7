// The five picture files become textures whose pure-black pixels are transparent.
#pragma once

#include <windows.h>

extern const char* const slideImageFiles[5];

// 1 when slideTextures[slide] holds the picture, 0 when the file could not be loaded.
int loadSlideTexture(HDC deviceContext, const char* fileName, int slide);
