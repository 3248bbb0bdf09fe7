// The slide show's state, one instance for the whole process.
#pragma once

#include "scene/slide_image_files.h"

#include <windows.h>

#include <GL/gl.h>
#include <stdint.h>

constexpr float slideDuration = 10.0f; // seconds
constexpr int captureSize = 512;       // the capture square, bottom-left of the back buffer

struct SceneState {
    GLuint slideTextures[slideCount]; // 0 where the picture did not load
    GLuint captureTexture;
    int32_t currentSlide;
    float slideTime;          // seconds since the current slide began
    float petalFrequency;     // rose k
    float petalDepth;         // rose d
    int32_t turnDirection;    // 0 turns by positive angles, 1 by negative
    int32_t roseParamsChosen; // 0 asks for new rose parameters
};

extern SceneState sceneState;
