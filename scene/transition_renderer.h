// Everything drawn, and the slide timing: the capture pass cuts the rose into
// the current slide, the composite pass lays that over the next slide.
#pragma once

#include <windows.h>

void initScene(HDC deviceContext);
void advanceScene(float dt);
void drawSceneFrame();
void releaseScene();

// Who hears of the first picture that could not be loaded (the later ones are
// not tried). Until another is set, a message box tells the user.
typedef void (*PictureFailureReport)(const char* fileName);
void setPictureFailureReport(PictureFailureReport report);

void setFlatProjection();
void setPerspectiveProjection();
void drawScreenQuad();
