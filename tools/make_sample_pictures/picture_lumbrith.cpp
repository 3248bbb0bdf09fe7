// A banded, ringed giant planet and two moons, lit from the upper right, in
// black space with sparse stars. Space is the key colour; the planet's night
// side stays dark but opaque.
#include "noise.h"
#include "pictures.h"

#include <math.h>

namespace {

struct Vec {
    float x, y, z;
};

Vec operator-(Vec a, Vec b) {
    return {a.x - b.x, a.y - b.y, a.z - b.z};
}
Vec operator*(Vec a, float k) {
    return {a.x * k, a.y * k, a.z * k};
}
float dot(Vec a, Vec b) {
    return a.x * b.x + a.y * b.y + a.z * b.z;
}
Vec normalized(Vec a) {
    return a * (1.0f / sqrtf(dot(a, a)));
}

// Screen x right, y up, z towards the viewer.
const Vec light = normalized({0.86f, 0.36f, 0.36f});

constexpr float planetX = 330.0f;
constexpr float planetY = 318.0f;
constexpr float planetRadius = 172.0f;
constexpr float tilt = 0.38f;      // the rings' and bands' slant on screen
constexpr float ringSquash = 0.3f; // how far the ring plane faces us
constexpr float ringInner = 1.28f;
constexpr float ringOuter = 2.2f;

// Ring plane axes: u along the slant, v across it and away from the viewer.
const Vec ringU = {cosf(tilt), sinf(tilt), 0.0f};
const Vec ringV = {-sinf(tilt) * ringSquash, cosf(tilt) * ringSquash,
                   -sqrtf(1.0f - ringSquash * ringSquash)};
const Vec ringNormal = {ringU.y * ringV.z - ringU.z * ringV.y, ringU.z* ringV.x - ringU.x* ringV.z,
                        ringU.x* ringV.y - ringU.y* ringV.x};

// How much of the ring there is at a radius (in planet radii), 0..1.
float ringDensity(float r) {
    if (r < ringInner || r > ringOuter)
        return 0.0f;
    const float t = (r - ringInner) / (ringOuter - ringInner);
    // Many fine ringlets of uneven weight.
    const float ringlets = fractalNoise(r * 34.0f, 0.5f, 4, 71);
    float d = 0.35f + 0.75f * ringlets;
    d *= 0.55f + 0.45f * smoothstep(0.0f, 0.35f, t);
    d *= 1.0f - smoothstep(0.93f, 1.0f, t);
    // The wide dark division and a thinner one further out.
    d *= 1.0f - 0.95f * (smoothstep(0.56f, 0.58f, t) - smoothstep(0.62f, 0.64f, t));
    d *= 1.0f - 0.8f * (smoothstep(0.84f, 0.85f, t) - smoothstep(0.86f, 0.87f, t));
    return clamp01(d);
}

Rgb ringColour(float r) {
    static const Rgb stops[] = {hex(0xa89478), hex(0xd8c8a8), hex(0xf0e4c8), hex(0xc8b494),
                                hex(0xe8dcc0)};
    return ramp(stops, 5, (r - ringInner) / (ringOuter - ringInner));
}

// The unit sphere's shadow falls on a point that is behind it from the light.
bool inPlanetShadow(Vec p) {
    const float along = dot(p, light);
    if (along > 0.0f)
        return false;
    const Vec off = p - light * along;
    return dot(off, off) < 1.0f;
}

Rgb bandColour(Vec n) {
    // Latitude and longitude in the planet's own slanted frame.
    const float lat = -n.x * sinf(tilt) + n.y * cosf(tilt);
    const float lon = atan2f(n.x * cosf(tilt) + n.y * sinf(tilt), n.z);
    static const Rgb stops[] = {hex(0xf2e6cc), hex(0xd4aa78), hex(0xa86a44), hex(0xe8d2a8),
                                hex(0xc08a5a), hex(0xf6ecd8), hex(0xb47850)};
    // Bands run along the longitude; turbulence is stretched the same way.
    const float swirl = fractalNoise(lon * 1.1f + 3.0f, lat * 16.0f, 5, 41);
    const float fine = fractalNoise(lon * 3.0f, lat * 60.0f, 3, 43);
    const float t = 0.5f + 0.5f * sinf(lat * 15.0f + 1.8f * swirl + 0.5f * sinf(lat * 43.0f)) +
                    0.12f * (fine - 0.5f);
    Rgb c = ramp(stops, 7, t);
    // A great storm south of the equator.
    const float sx = (lon - 0.35f) / 0.32f;
    const float sy = (lat + 0.34f) / 0.1f;
    const float storm = sx * sx + sy * sy;
    if (storm < 1.0f) {
        const float ring = smoothstep(0.4f, 1.0f, storm);
        c = mix(mix(hex(0xc85a36), hex(0xe89a6a), ring), c, smoothstep(0.8f, 1.0f, storm));
    }
    return c;
}

Rgb planetSurface(Vec n) {
    const float diffuse = fmaxf(dot(n, light), 0.0f);
    const float limb = 0.55f + 0.45f * sqrtf(fmaxf(n.z, 0.0f));
    Rgb c = bandColour(n) * (0.035f + 1.05f * powf(diffuse, 0.85f) * limb);
    // Haze brightens and blues the lit edge.
    const float rim = powf(1.0f - fmaxf(n.z, 0.0f), 3.0f) * diffuse;
    c = mix(c, hex(0xa8c8ff), clamp01(rim * 0.7f));
    // The rings' shadow: follow the light from the surface to the ring plane.
    const float towards = dot(light, ringNormal);
    if (fabsf(towards) > 1e-4f) {
        const float t = -dot(n, ringNormal) / towards;
        if (t > 0.0f) {
            const Vec hit = {n.x + light.x * t, n.y + light.y * t, n.z + light.z * t};
            const float shade = ringDensity(sqrtf(dot(hit, hit)));
            c = c * (1.0f - 0.75f * shade);
        }
    }
    return c + hex(0x04050c); // the night side stays just visible
}

// Moons: grey, cratered, lit like the planet.
Rgb moonSurface(Vec n, uint32_t seed, Rgb tint) {
    const float diffuse = fmaxf(dot(n, light), 0.0f);
    const float craters = fractalNoise(n.x * 4.0f + 7.0f, n.y * 4.0f + 3.0f, 5, seed);
    const float pits = smoothstep(0.55f, 0.7f, valueNoise(n.x * 9.0f, n.y * 9.0f, seed + 5));
    const Rgb base = tint * (0.7f + 0.5f * craters - 0.25f * pits);
    return base * (0.03f + 1.0f * diffuse) + hex(0x030306);
}

bool paintSphere(float x, float y, float cx, float cy, float radius, Vec* n) {
    const float nx = (x - cx) / radius;
    const float ny = (cy - y) / radius;
    const float r2 = nx * nx + ny * ny;
    if (r2 >= 1.0f)
        return false;
    *n = {nx, ny, sqrtf(1.0f - r2)};
    return true;
}

void drawStars(Canvas& canvas) {
    forEachSample(canvas, [](float x, float y, Rgb& colour, uint8_t& opaque) {
        const int px = static_cast<int>(x);
        const int py = static_cast<int>(y);
        const float h = hashNoise(px, py, 53);
        if (h < 0.9978f)
            return;
        const float bright = 0.35f + 0.65f * (h - 0.9978f) / 0.0022f;
        const float hue = hashNoise(px, py, 59);
        const Rgb tint = hue < 0.2f ? hex(0xffd0a0) : (hue > 0.85f ? hex(0xa8c8ff) : hex(0xffffff));
        paint(colour, opaque, tint * bright);
    });
}

} // namespace

void drawLumbrith(Canvas& canvas) {
    drawStars(canvas);
    const float reach = planetRadius * ringOuter;
    forEachSample(canvas, planetX - reach, planetY - reach, planetX + reach, planetY + reach,
                  [](float x, float y, Rgb& colour, uint8_t& opaque) {
                      const float sx = (x - planetX) / planetRadius;
                      const float sy = (planetY - y) / planetRadius;
                      // Where this sample's line of sight crosses the ring plane.
                      const float u = sx * ringU.x + sy * ringU.y;
                      const float v = (-sx * sinf(tilt) + sy * cosf(tilt)) / ringSquash;
                      const Vec ringPoint = {ringU.x * u + ringV.x * v, ringU.y * u + ringV.y * v,
                                             ringV.z * v};
                      const float ringR = sqrtf(u * u + v * v);
                      const float density = ringDensity(ringR);
                      Rgb ring = ringColour(ringR) * (inPlanetShadow(ringPoint) ? 0.08f : 0.95f);
                      ring = ring + hex(0x020203);

                      Vec n;
                      const bool onPlanet = paintSphere(x, y, planetX, planetY, planetRadius, &n);
                      const bool ringInFront = ringPoint.z > 0.0f;
                      if (onPlanet) {
                          Rgb c = planetSurface(n);
                          if (ringInFront && density > 0.0f)
                              c = mix(c, ring, density * 0.95f);
                          paint(colour, opaque, c);
                      } else if (density > 0.04f) {
                          paint(colour, opaque, ring * (0.35f + 0.65f * density));
                      } else {
                          // A thin glow of atmosphere beyond the lit limb.
                          const float d = sqrtf(sx * sx + sy * sy) - 1.0f;
                          const Vec edge = normalized({sx, sy, 0.0f});
                          const float lit = fmaxf(dot(edge, light), 0.0f);
                          const float glow = expf(-d * planetRadius / 3.0f) * lit;
                          if (d < 0.05f && glow > 0.12f)
                              paint(colour, opaque, hex(0x8ab0ff) * glow);
                      }
                  });

    struct Moon {
        float x, y, radius;
        uint32_t seed;
        unsigned tint;
    };
    const Moon moons[] = {{652, 132, 36, 61, 0xd8d0c8}, {588, 492, 13, 67, 0xc8b8a0}};
    for (const Moon& m : moons) {
        forEachSample(canvas, m.x - m.radius, m.y - m.radius, m.x + m.radius, m.y + m.radius,
                      [&](float x, float y, Rgb& colour, uint8_t& opaque) {
                          Vec n;
                          if (paintSphere(x, y, m.x, m.y, m.radius, &n))
                              paint(colour, opaque, moonSurface(n, m.seed, hex(m.tint)));
                      });
    }
}
