/*
 * Paints by testing samples: paintCapsule projects each sample in a bounding box onto the segment
 * and paints those within the radius interpolated there, and paintDisc reuses it with both ends at
 * one point.
 */
#include "shapes.h"

#include <math.h>

void paintCapsule(Canvas& canvas, float x0, float y0, float x1, float y1, float r0, float r1,
                  Rgb c0, Rgb c1, float alpha) {
    const float rmax = r0 > r1 ? r0 : r1;
    const float left = fminf(x0, x1) - rmax;
    const float right = fmaxf(x0, x1) + rmax;
    const float top = fminf(y0, y1) - rmax;
    const float bottom = fmaxf(y0, y1) + rmax;
    const float dx = x1 - x0;
    const float dy = y1 - y0;
    const float length2 = dx * dx + dy * dy;
    forEachSample(canvas, left, top, right, bottom,
                  [&](float x, float y, Rgb& colour, uint8_t& opaque) {
                      // Coincident ends, as paintDisc passes, make length2 zero; t is then 0
                      // instead of 0/0.
                      float t = length2 > 0 ? ((x - x0) * dx + (y - y0) * dy) / length2 : 0.0f;
                      t = clamp01(t);
                      const float px = x0 + dx * t - x;
                      const float py = y0 + dy * t - y;
                      // From (0,0) to (10,0) with radii 2 and 4, a sample at (5,3) gets t 0.5 and
                      // radius 3, so it is just inside.
                      const float r = r0 + (r1 - r0) * t;
                      if (px * px + py * py <= r * r)
                          paint(colour, opaque, mix(c0, c1, t), alpha);
                  });
}

void paintDisc(Canvas& canvas, float cx, float cy, float radius, Rgb colour, float alpha) {
    paintCapsule(canvas, cx, cy, cx, cy, radius, radius, colour, colour, alpha);
}
