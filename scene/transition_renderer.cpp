#include "scene/transition_renderer.h"

#include "scene/rose_mask.h"
#include "scene/scene_state.h"
#include "scene/slide_images.h"
#include "shell/display_config.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <stdlib.h>

SceneState sceneState = {{0, 0, 0, 0, 0}, 0, 0, 0.0f, 0.0f, 0.0f, 0, 0};

namespace {

void showPictureFailureBox(const char*) {
    MessageBoxA(nullptr, "Can't load texture image", "OpenGL init. error !", MB_ICONEXCLAMATION);
}

PictureFailureReport pictureFailureReport = showPictureFailureBox;

} // namespace

void setPictureFailureReport(PictureFailureReport report) {
    pictureFailureReport = report;
}

void setFlatProjection() {
    glViewport(0, 0, displayConfig.width, displayConfig.height);
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Origin at the window's top-left corner, y downward.
    gluOrtho2D(0, displayConfig.width, displayConfig.height, 0);
    glDisable(GL_DEPTH_TEST);
}

void setPerspectiveProjection() {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Always the window's aspect, also in the square capture viewport: the
    // squeeze there and the stretch in the composite cancel out.
    gluPerspective(45.0, static_cast<double>(displayConfig.width) / displayConfig.height, 0.1f,
                   100.0);
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
}

void drawScreenQuad() {
    const float w = static_cast<float>(displayConfig.width);
    const float h = static_cast<float>(displayConfig.height);
    glColor4f(1, 1, 1, 1);
    glBegin(GL_QUADS);
    glTexCoord2f(0, 0);
    glVertex2f(0, h);
    glTexCoord2f(0, 1);
    glVertex2f(0, 0);
    glTexCoord2f(1, 1);
    glVertex2f(w, 0);
    glTexCoord2f(1, 0);
    glVertex2f(w, h);
    glEnd();
    glPopMatrix();
}

void initScene(HDC deviceContext) {
    setPerspectiveProjection();
    glEnable(GL_TEXTURE_2D);
    for (int slide = 0; slide < slideCount; ++slide) {
        if (!loadSlideTexture(deviceContext, slideImageFiles[slide], slide)) {
            pictureFailureReport(slideImageFiles[slide]);
            break;
        }
    }
    glEnable(GL_TEXTURE_2D);
    glGenTextures(1, &sceneState.captureTexture);
    glBindTexture(GL_TEXTURE_2D, sceneState.captureTexture);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
    srand(GetTickCount());
}

void advanceScene(float dt) {
    sceneState.slideTime += dt;
}

void drawSceneFrame() {
    // Capture pass: the current slide and the rose into the bottom-left square,
    // blending off so the framebuffer's alpha is the slide's, then copied out.
    setFlatProjection();
    glViewport(0, 0, captureSize, captureSize);
    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, sceneState.slideTextures[sceneState.currentSlide]);
    glDisable(GL_BLEND);
    drawScreenQuad();
    setPerspectiveProjection();
    drawRoseMask();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, sceneState.captureTexture);
    glCopyTexImage2D(GL_TEXTURE_2D, 0, GL_RGBA, 0, 0, captureSize, captureSize, 0);
    glViewport(0, 0, displayConfig.width, displayConfig.height);

    // Composite pass: the next slide fills the window, the capture lies over it.
    glClearColor(0, 0, 1, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    setFlatProjection();
    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D,
                  sceneState.slideTextures[(sceneState.currentSlide + 1) % slideCount]);
    glDisable(GL_BLEND);
    drawScreenQuad();
    glPushMatrix();
    glEnable(GL_TEXTURE_2D);
    glBindTexture(GL_TEXTURE_2D, sceneState.captureTexture);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    drawScreenQuad();

    // Slide advance: the time beyond the slide's end is dropped.
    if (sceneState.slideTime >= slideDuration) {
        sceneState.roseParamsChosen = 0;
        sceneState.currentSlide += 1;
        if (sceneState.currentSlide > slideCount - 1)
            sceneState.currentSlide = 0;
        sceneState.slideTime = 0;
    }
}

void releaseScene() {
    glDeleteTextures(slideCount, sceneState.slideTextures);
}
