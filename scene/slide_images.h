// The five picture files become textures whose pure-black pixels are transparent.
#pragma once

#include "scene/slide_image_files.h"

#include <windows.h>

// 1 when slideTextures[slide] holds the picture, 0 when the file could not be loaded.
int loadSlideTexture(HDC deviceContext, const char* fileName, int slide);
