// Shapes the pictures paint with, antialiased by the canvas's supersampling.
#pragma once

#include "canvas.h"

// A segment with round ends whose radius and colour run from the first end
// to the second; alpha blends it over what is there.
void paintCapsule(Canvas& canvas, float x0, float y0, float x1, float y1, float r0, float r1,
                  Rgb c0, Rgb c1, float alpha);

void paintDisc(Canvas& canvas, float cx, float cy, float radius, Rgb colour, float alpha);
