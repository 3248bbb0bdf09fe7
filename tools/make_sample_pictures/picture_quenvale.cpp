// A lake valley at dusk: a glowing sky over two ranges of hazy mountains,
// their reflection in the lake, and in front a black shore with pines, a
// broad tree, grass and a few birds, all left as the key colour.
#include "noise.h"
#include "pictures.h"

#include <math.h>

namespace {

constexpr float horizon = 372.0f;
constexpr float sunX = 512.0f;
constexpr float sunY = 346.0f;
constexpr float sunRadius = 30.0f;

Rgb skyAt(float x, float y) {
    static const Rgb stops[] = {hex(0x0a0a28), hex(0x1f1a4d), hex(0x4b2a66), hex(0x9c3f68),
                                hex(0xe0704f), hex(0xffb86a), hex(0xffd890)};
    const float t = clamp01(y / horizon);
    Rgb sky = ramp(stops, 7, powf(t, 1.6f));
    const float dx = x - sunX;
    const float dy = (y - sunY) * 1.4f;
    const float d = sqrtf(dx * dx + dy * dy);
    sky = sky + hex(0xffa050) * (0.50f * expf(-d / 70.0f)) +
          hex(0xff7040) * (0.22f * expf(-d / 240.0f));

    // Long thin clouds, lit from below: orange low down, violet higher up.
    const float n = fractalNoise(x / 210.0f, y / 16.0f, 5, 7);
    const float belt = smoothstep(120.0f, 190.0f, y) * (1.0f - smoothstep(300.0f, 350.0f, y));
    const float cloud = smoothstep(0.52f, 0.74f, n) * belt;
    const Rgb lit = mix(hex(0x5a3070), hex(0xff9870), smoothstep(150.0f, 330.0f, y));
    const float glow = expf(-fabsf(x - sunX) / 260.0f);
    sky = mix(sky, lit + hex(0x402010) * glow, cloud * 0.85f);

    // Stars fade in towards the top.
    if (y < 230.0f) {
        const float h = hashNoise(static_cast<int>(x), static_cast<int>(y), 11);
        if (h > 0.9972f) {
            const float bright = (h - 0.9972f) / 0.0028f * (1.0f - y / 230.0f);
            sky = mix(sky, hex(0xfff4e0), clamp01(bright * (1.0f - cloud)));
        }
    }
    return sky;
}

float farRidge(float x) {
    const float dip = 1.0f - 0.75f * expf(-powf((x - sunX) / 110.0f, 2.0f));
    return horizon - (18.0f + 95.0f * fractalNoise(x / 230.0f, 3.5f, 5, 3)) * dip;
}

float nearRidge(float x) {
    const float valley = 1.0f - 0.85f * expf(-powf((x - sunX - 20.0f) / 170.0f, 2.0f));
    return horizon - (6.0f + 80.0f * fractalNoise(x / 150.0f + 9.0f, 1.5f, 5, 5)) * valley;
}

// Everything behind the lake: sky, sun, the far and the near range.
Rgb sceneryAt(float x, float y) {
    Rgb c = skyAt(x, y);
    const float sdx = x - sunX;
    const float sdy = y - sunY;
    const float sd = sqrtf(sdx * sdx + sdy * sdy);
    if (sd < sunRadius)
        c = mix(hex(0xfff6d8), hex(0xffc070), powf(sd / sunRadius, 3.0f));

    const float far = farRidge(x);
    if (y > far) {
        // Haze: the range takes the sky's colour near the horizon.
        const float depth = clamp01((y - far) / 60.0f);
        const Rgb rock = mix(hex(0x7a4a78), hex(0x5a3a6a), depth);
        c = mix(skyAt(x, horizon - 4.0f), rock, 0.55f + 0.25f * depth);
    }
    const float near = nearRidge(x);
    if (y > near) {
        const float depth = clamp01((y - near) / 50.0f);
        c = mix(hex(0x3c2448), hex(0x261a38), depth);
        // Rim light along the crest on the sun's side.
        const float rim =
            (1.0f - smoothstep(0.0f, 2.5f, y - near)) * expf(-fabsf(x - sunX) / 200.0f);
        c = mix(c, hex(0xff9a60), rim * 0.8f);
    }
    return c;
}

Rgb lakeAt(float x, float y) {
    const float below = y - horizon;
    const float ripple =
        2.5f * sinf(y * 0.9f + 7.0f * valueNoise(x / 50.0f, y / 5.0f, 13)) * (0.3f + below / 80.0f);
    Rgb c = sceneryAt(x + ripple, horizon - below * 1.1f) * 0.78f + hex(0x0a0c22) * 0.5f;
    // Streaks of light on the water and the sun's glitter path.
    const float streak = smoothstep(0.62f, 0.85f, valueNoise(x / 70.0f, y / 2.2f, 17));
    c = c + hex(0x806070) * (streak * 0.18f);
    const float pathWidth = 14.0f + below * 0.45f;
    const float path = expf(-powf((x - sunX) / pathWidth, 2.0f));
    const float glitter = smoothstep(0.45f, 0.7f, valueNoise(x / 6.0f, y / 1.6f, 19));
    return c + hex(0xffd890) * (path * (0.25f + 0.75f * glitter) * 0.9f);
}

float groundLine(float x) {
    return 470.0f + 20.0f * sinf(x * 0.011f + 0.6f) +
           30.0f * (fractalNoise(x / 80.0f, 2.0f, 4, 21) - 0.5f) -
           95.0f * expf(-powf((x - 120.0f) / 160.0f, 2.0f)) -
           45.0f * expf(-powf((x - 770.0f) / 110.0f, 2.0f));
}

struct Pine {
    float x, height, halfWidth;
};

const Pine pines[] = {
    {28, 175, 30}, {62, 215, 36},  {96, 150, 27},  {238, 118, 21}, {262, 86, 16},
    {618, 92, 17}, {652, 140, 25}, {690, 190, 31}, {728, 235, 38}, {772, 200, 33},
};

bool inPine(const Pine& p, float x, float y) {
    const float base = groundLine(p.x) + 6.0f;
    const float top = base - p.height;
    if (y < top || y > base)
        return false;
    const float dx = fabsf(x - p.x);
    if (y > base - p.height * 0.12f && dx < 2.5f + p.halfWidth * 0.05f)
        return true; // trunk
    const float u = (y - top) / (p.height * 0.9f);
    if (u > 1.0f)
        return false;
    // Six tiers of drooping branches, each widest at its lower edge.
    const float tiers = 6.0f;
    const float v = u * tiers - floorf(u * tiers);
    const float jag =
        0.85f + 0.3f * hashNoise(static_cast<int>(y / 2.0f), static_cast<int>(p.x), 23);
    const float half = p.halfWidth * (0.12f + 0.88f * u) * (0.45f + 0.55f * v) * jag;
    return dx < half + 0.8f;
}

bool inBroadTree(float x, float y) {
    const float baseX = 168.0f;
    const float base = groundLine(baseX) + 4.0f;
    // Trunk leaning slightly left, with two boughs.
    const float trunkTop = base - 120.0f;
    if (y > trunkTop && y < base) {
        const float u = (base - y) / 120.0f;
        const float cx = baseX - 10.0f * u * u;
        if (fabsf(x - cx) < 7.0f - 3.0f * u)
            return true;
    }
    const float boughs[2][4] = {{160, 392, 122, 350}, {163, 385, 210, 345}};
    for (const auto& b : boughs) {
        const float dx = b[2] - b[0];
        const float dy = b[3] - b[1];
        const float t = clamp01(((x - b[0]) * dx + (y - b[1]) * dy) / (dx * dx + dy * dy));
        const float px = b[0] + dx * t - x;
        const float py = b[1] + dy * t - y;
        if (px * px + py * py < powf(4.0f - 2.5f * t, 2.0f))
            return true;
    }
    // Canopy: overlapping lumps with ragged edges.
    const float lumps[][3] = {{160, 318, 56}, {112, 338, 40}, {212, 334, 44},
                              {136, 292, 38}, {190, 292, 40}, {90, 356, 24}};
    const float ragged = 10.0f * (fractalNoise(x / 9.0f, y / 9.0f, 3, 29) - 0.5f);
    for (const auto& l : lumps) {
        const float dx = x - l[0];
        const float dy = (y - l[1]) * 1.15f;
        if (sqrtf(dx * dx + dy * dy) + ragged < l[2])
            return true;
    }
    return false;
}

bool inBird(float x, float y) {
    const float birds[][3] = {
        {300, 150, 9}, {322, 162, 7}, {340, 141, 6}, {610, 205, 5}, {356, 170, 5}};
    for (const auto& b : birds) {
        const float dx = (x - b[0]) / b[2];
        const float dy = (y - b[1]) / b[2];
        if (fabsf(dx) > 1.0f)
            continue;
        // Two wing arcs meeting at the body.
        const float wing = -0.55f * sinf(fabsf(dx) * pi) + 0.35f * fabsf(dx);
        if (fabsf(dy - wing) < 0.16f + 0.1f * (1.0f - fabsf(dx)))
            return true;
    }
    return false;
}

bool inForeground(float x, float y) {
    const float ground = groundLine(x);
    // Grass blades along the crest.
    const float blade = powf(valueNoise(x / 1.6f, 0.5f, 31), 3.0f) * 12.0f;
    if (y > ground - blade)
        return true;
    if (y > horizon - 260.0f && y < ground + 8.0f) {
        for (const Pine& p : pines)
            if (fabsf(x - p.x) < p.halfWidth * 1.2f && inPine(p, x, y))
                return true;
        if (x > 50.0f && x < 280.0f && inBroadTree(x, y))
            return true;
    }
    return y < horizon && inBird(x, y);
}

} // namespace

void drawQuenvale(Canvas& canvas) {
    forEachSample(canvas, [](float x, float y, Rgb& colour, uint8_t& opaque) {
        if (inForeground(x, y))
            return; // left as the key colour
        paint(colour, opaque, y < horizon ? sceneryAt(x, y) : lakeAt(x, y));
    });
}
