#include "scene/rose_mask.h"

#include "scene/scene_state.h"

#include <GL/gl.h>
#include <math.h>
#include <stdlib.h>

namespace {
constexpr int rimPoints = 1080; // three turns, one degree apart
constexpr float pi = 3.1415927f;
constexpr float roseDistance = 10.0f;
constexpr float degreesPerSecond = 30.0f;
} // namespace

// All in double, rounded to float once: b - a in float would already be a step off.
float randomInRange(float a, float b) {
    const int n = rand();
    return static_cast<float>(a + (n / 32767.0) * (static_cast<double>(b) - a));
}

void chooseRoseParameters() {
    sceneState.petalFrequency = randomInRange(2.0f, 15.0f);
    sceneState.petalDepth = randomInRange(0.1f, 0.4f);
    sceneState.turnDirection ^= 1;
    sceneState.roseParamsChosen = 1;
}

// The sine's argument and the angle are each rounded from the double P, not
// one from the other. sin and cos are handed doubles: given a float, C++ picks
// the float versions, which can land a step away from the double result rounded.
RosePoint roseRimPoint(int i, float petalFrequency, float petalDepth) {
    const double p = i * static_cast<double>(pi);
    const float phi = static_cast<float>(p / 180);
    const float argument = static_cast<float>(petalFrequency * p / 180);
    const float sine = static_cast<float>(sin(static_cast<double>(argument)));
    const float r = 1.0f + petalDepth * sine;
    const float cosine = static_cast<float>(cos(static_cast<double>(phi)));
    const float sinePhi = static_cast<float>(sin(static_cast<double>(phi)));
    return {r * cosine, r * sinePhi};
}

void drawRoseMask() {
    if (!sceneState.roseParamsChosen)
        chooseRoseParameters();
    glPushMatrix();
    glDisable(GL_DEPTH_TEST);
    glDisable(GL_TEXTURE_2D);
    glColor4f(0, 0, 0, 0);
    const float s = sceneState.slideTime;
    glTranslatef(0, 0, -roseDistance);
    glScalef(s, s, s);
    const float angle = degreesPerSecond * s;
    glRotatef(sceneState.turnDirection == 0 ? angle : -angle, 0, 0, 1);
    // Alternates centre and rim: each pair of rim points makes a wedge.
    glBegin(GL_TRIANGLE_STRIP);
    for (int i = 0; i < rimPoints; ++i) {
        glVertex2f(0, 0);
        const RosePoint rim = roseRimPoint(i, sceneState.petalFrequency, sceneState.petalDepth);
        glVertex2f(rim.x, rim.y);
    }
    glEnd();
    glPopMatrix();
}
