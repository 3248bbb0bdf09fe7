// Glowing jellyfish drifting in black water: translucent bells with ribs and
// a bright rim, frilled arms and long trailing tentacles, among specks of
// drifting matter. The water is the key colour.
#include "noise.h"
#include "pictures.h"
#include "shapes.h"

#include <math.h>

namespace {

struct Jelly {
    float x, y;     // centre of the bell's rim
    float radius;   // half the bell's width
    float lean;     // radians, positive leans right
    unsigned inner; // colour deep inside the bell
    unsigned rim;   // colour of the glowing rim
    uint32_t seed;
};

const Jelly jellies[] = {
    {300, 200, 112, -0.18f, 0x5a1878, 0xff7ad8, 3},
    {600, 292, 78, 0.24f, 0x0a3e6e, 0x6af0ff, 5},
    {662, 84, 40, 0.12f, 0x30247a, 0xb8a0ff, 7},
    {126, 436, 46, -0.32f, 0x6a300a, 0xffc46a, 11},
};

constexpr float bellFlatten = 0.82f; // the bell is a little lower than it is wide

struct Frame {
    float alongX, alongY; // along the rim, to the right
    float upX, upY;       // towards the crown
};

Frame frameOf(const Jelly& j) {
    return {cosf(j.lean), sinf(j.lean), sinf(j.lean), -cosf(j.lean)};
}

// The rim's lower edge in bell units: curved up at the sides, scalloped.
float rimEdge(float a) {
    return -0.16f * (1.0f - a * a) + 0.035f * fabsf(sinf(a * 13.0f));
}

void rimPoint(const Jelly& j, float a, float* x, float* y) {
    const Frame f = frameOf(j);
    const float b = rimEdge(a) * j.radius * bellFlatten;
    *x = j.x + f.alongX * a * j.radius + f.upX * b;
    *y = j.y + f.alongY * a * j.radius + f.upY * b;
}

// Bell-local coordinates of a point: a across (-1..1), b up (1 at the crown).
void toBell(const Jelly& j, float x, float y, float* a, float* b) {
    const Frame f = frameOf(j);
    const float dx = x - j.x;
    const float dy = y - j.y;
    *a = (dx * f.alongX + dy * f.alongY) / j.radius;
    *b = (dx * f.upX + dy * f.upY) / (j.radius * bellFlatten);
}

void drawSpecks(Canvas& canvas) {
    for (int i = 0; i < 260; ++i) {
        const float x = hashNoise(i, 1, 97) * 800.0f;
        const float y = hashNoise(i, 2, 97) * 600.0f;
        const float size = hashNoise(i, 3, 97);
        const float bright = 0.18f + 0.5f * hashNoise(i, 4, 97);
        const Rgb tint = mix(hex(0x7ab0d8), hex(0xd8e8ff), hashNoise(i, 5, 97));
        paintDisc(canvas, x, y, 0.55f + 1.2f * size * size, tint * bright, 1.0f);
    }
    // A few large, out-of-focus motes.
    for (int i = 0; i < 9; ++i) {
        const float x = hashNoise(i, 6, 89) * 800.0f;
        const float y = hashNoise(i, 7, 89) * 600.0f;
        paintDisc(canvas, x, y, 3.0f + 4.0f * hashNoise(i, 8, 89), hex(0x1a3448), 1.0f);
    }
}

void drawHalo(Canvas& canvas, const Jelly& j) {
    const float reach = j.radius * 1.6f;
    const Rgb glow = hex(j.rim);
    forEachSample(canvas, j.x - reach, j.y - reach, j.x + reach, j.y + reach,
                  [&](float x, float y, Rgb& colour, uint8_t& opaque) {
                      float a, b;
                      toBell(j, x, y, &a, &b);
                      const float d = sqrtf(a * a + b * b * 0.7f);
                      const float strength = 0.22f * expf(-(d - 0.75f) / 0.22f);
                      if (strength > 0.03f && d > 0.75f) {
                          if (opaque)
                              colour = colour + glow * strength;
                          else
                              paint(colour, opaque, glow * strength);
                      }
                  });
}

void drawTentacles(Canvas& canvas, const Jelly& j) {
    const Frame f = frameOf(j);
    const int count = 14;
    for (int t = 0; t < count; ++t) {
        const float a = -0.92f + 1.84f * (static_cast<float>(t) + 0.5f) / count;
        float x, y;
        rimPoint(j, a, &x, &y);
        const float length = j.radius * (2.4f + 1.6f * hashNoise(t, 1, j.seed));
        const float phase = hashNoise(t, 2, j.seed) * 2.0f * pi;
        const float wave = j.radius * (0.12f + 0.1f * hashNoise(t, 3, j.seed));
        const float wavelength = j.radius * (0.5f + 0.3f * hashNoise(t, 4, j.seed));
        const float thickness = 0.9f + j.radius / 90.0f;
        const int steps = 60;
        float px = x, py = y;
        for (int s = 1; s <= steps; ++s) {
            const float u = static_cast<float>(s) / steps;
            const float along = length * u;
            // Sway across, and trail away from the way the bell leans.
            const float sway = wave * sinf(along / wavelength + phase) * powf(u, 0.7f) -
                               sinf(j.lean) * along * 0.35f + a * along * 0.12f;
            const float nx = x - f.upX * along + f.alongX * sway;
            const float ny = y - f.upY * along + f.alongY * sway;
            const Rgb c0 = mix(hex(j.rim), hex(j.inner), u * 0.8f) * (1.0f - 0.55f * u);
            const Rgb c1 = mix(hex(j.rim), hex(j.inner), u * 0.8f) * (1.0f - 0.55f * u);
            paintCapsule(canvas, px, py, nx, ny, thickness * (1.0f - 0.6f * u),
                         thickness * (1.0f - 0.6f * u), c0, c1, 0.9f);
            px = nx;
            py = ny;
        }
    }
}

void drawArms(Canvas& canvas, const Jelly& j) {
    const Frame f = frameOf(j);
    for (int arm = 0; arm < 4; ++arm) {
        const float a = -0.3f + 0.2f * static_cast<float>(arm);
        float x, y;
        rimPoint(j, a * 0.6f, &x, &y);
        x += f.upX * j.radius * 0.1f;
        y += f.upY * j.radius * 0.1f;
        const float length = j.radius * (1.5f + 0.7f * hashNoise(arm, 5, j.seed));
        const float phase = hashNoise(arm, 6, j.seed) * 2.0f * pi;
        const int steps = 70;
        float px = x, py = y;
        for (int s = 1; s <= steps; ++s) {
            const float u = static_cast<float>(s) / steps;
            const float along = length * u;
            const float sway = j.radius * 0.16f * sinf(u * 5.0f + phase) * u -
                               sinf(j.lean) * along * 0.3f + a * along * 0.25f;
            const float nx = x - f.upX * along + f.alongX * sway;
            const float ny = y - f.upY * along + f.alongY * sway;
            // Frills: the ribbon swells and narrows as it hangs.
            const float frill = 0.5f + 0.5f * fabsf(sinf(u * 26.0f + phase));
            const float width = j.radius * 0.075f * (1.0f - 0.7f * u) * (0.55f + 0.45f * frill);
            const Rgb c = mix(hex(j.rim), hex(j.inner), 0.25f + 0.5f * u) * (1.0f - 0.4f * u);
            paintCapsule(canvas, px, py, nx, ny, width, width, c, c, 0.75f);
            px = nx;
            py = ny;
        }
    }
}

void drawBell(Canvas& canvas, const Jelly& j) {
    const float reach = j.radius * 1.1f;
    const Rgb inner = hex(j.inner);
    const Rgb rim = hex(j.rim);
    forEachSample(canvas, j.x - reach, j.y - reach, j.x + reach, j.y + reach,
                  [&](float x, float y, Rgb& colour, uint8_t& opaque) {
                      float a, b;
                      toBell(j, x, y, &a, &b);
                      const float d = sqrtf(a * a + b * b);
                      const float bottom = rimEdge(a);
                      if (d >= 1.0f || b <= bottom)
                          return;
                      // Glow gathers at the rim and the outline; ribs radiate
                      // from the crown; four lobes sit inside.
                      const float rimGlow = expf(-(b - bottom) / 0.07f);
                      const float edgeGlow = expf(-(1.0f - d) / 0.09f) * 0.7f;
                      const float spoke = atan2f(b + 0.2f, a);
                      const float ribs = powf(fabsf(cosf(spoke * 8.0f)), 24.0f) * 0.45f * d;
                      // Four round lobes around the stomach below the crown.
                      float lobes = 0.0f;
                      for (int k = 0; k < 4; ++k) {
                          const float angle = pi * (0.25f + 0.5f * static_cast<float>(k));
                          const float lx = a - 0.2f * cosf(angle);
                          const float ly = b - 0.36f - 0.12f * sinf(angle);
                          const float r = sqrtf(lx * lx * 1.6f + ly * ly) / 0.12f;
                          lobes = fmaxf(lobes, 1.0f - smoothstep(0.6f, 1.0f, r));
                      }
                      const float mottle = fractalNoise(a * 6.0f, b * 6.0f, 3, j.seed);
                      const float light = clamp01(rimGlow + edgeGlow + ribs + lobes * 0.4f);
                      Rgb c = mix(inner * (0.55f + 0.3f * mottle), rim, light);
                      c = c + rim * (0.12f * b); // a brighter crown
                      // Translucent: what lies behind (tentacle roots) shows a little.
                      paint(colour, opaque, c, opaque ? 0.85f : 1.0f);
                  });
}

} // namespace

void drawTirrowen(Canvas& canvas) {
    drawSpecks(canvas);
    for (const Jelly& j : jellies) {
        drawHalo(canvas, j);
        drawTentacles(canvas, j);
        drawArms(canvas, j);
        drawBell(canvas, j);
    }
}
