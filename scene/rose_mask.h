// The opening through which the next slide shows: a filled polar rose
// r = 1 + d sin(k phi), growing with the slide's time and turning.
#pragma once

void drawRoseMask();
void chooseRoseParameters();
// a + (n / 32767) (b - a) for the generator's next n in 0..32767.
float randomInRange(float a, float b);

// One rim point of the rose for rim index i (degrees), before scaling and turning.
struct RosePoint {
    float x, y;
};
RosePoint roseRimPoint(int i, float petalFrequency, float petalDepth);
