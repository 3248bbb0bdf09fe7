// Everything drawn, and the slide timing: the capture pass cuts the rose into
// the current slide, the composite pass lays that over the next slide.
#pragma once

#include <windows.h>

void initScene(HDC deviceContext);
void advanceScene(float dt);
void drawSceneFrame();
void releaseScene();

void setFlatProjection();
void setPerspectiveProjection();
void drawScreenQuad();
