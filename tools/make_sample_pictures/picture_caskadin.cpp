// An emblem on black: a gold ring set with studs around a blue enamel disc,
// an eight-pointed star of gold and silver facets, a ruby at the centre, and
// rays reaching out from the ring. Everything around it is the key colour.
#include "pictures.h"

#include <math.h>

namespace {

constexpr float centreX = 400.0f;
constexpr float centreY = 300.0f;
constexpr float lightAngle = -2.3f; // from the upper left (screen y down)

const Rgb goldLight = hex(0xfff0b0);
const Rgb goldMid = hex(0xe0a838);
const Rgb goldDark = hex(0x7a4a10);
const Rgb silverLight = hex(0xffffff);
const Rgb silverMid = hex(0xb8c4d0);
const Rgb silverDark = hex(0x4a5462);

// Metal lit from one side: `facing` runs from -1 (away) to 1 (towards the light).
Rgb metal(Rgb dark, Rgb mid, Rgb light, float facing) {
    facing = clamp01(facing * 0.5f + 0.5f);
    return facing < 0.5f ? mix(dark, mid, facing * 2.0f) : mix(mid, light, (facing - 0.5f) * 2.0f);
}

float angleDiff(float a, float b) {
    float d = fmodf(a - b, 2.0f * pi);
    if (d > pi)
        d -= 2.0f * pi;
    if (d < -pi)
        d += 2.0f * pi;
    return d;
}

// A round band between two radii, shaded as a rounded (convex) profile.
Rgb roundedBand(float r, float theta, float inner, float outer, Rgb dark, Rgb mid, Rgb light) {
    const float across = (r - inner) / (outer - inner) * 2.0f - 1.0f; // -1..1
    const float towards = cosf(angleDiff(theta, lightAngle));
    // The outer slope faces outwards, the inner one inwards.
    const float facing = across * towards * 0.9f + (1.0f - across * across) * 0.35f;
    Rgb c = metal(dark, mid, light, facing);
    if (fabsf(across) > 0.86f)
        c = c * 0.55f; // engraved edge lines
    return c;
}

// Which arm of the star covers a point, and its shading, or false.
bool starArm(float r, float theta, Rgb* out) {
    for (int k = 0; k < 8; ++k) {
        const bool cardinal = (k % 2) == 0;
        const float armAngle = static_cast<float>(k) * pi / 4.0f - pi / 2.0f;
        const float length = cardinal ? 158.0f : 104.0f;
        const float halfWidth = cardinal ? 30.0f : 22.0f;
        const float d = angleDiff(theta, armAngle);
        const float along = r * cosf(d);
        const float across = r * sinf(d);
        if (along <= 0.0f || along > length)
            continue;
        if (fabsf(across) > halfWidth * (1.0f - along / length))
            continue;
        // Two facets per arm, meeting along its spine: the one turned to the
        // light is bright.
        const float side = across >= 0.0f ? 1.0f : -1.0f;
        const float facetNormal = armAngle + side * pi / 2.0f;
        const float facing = 0.2f + 0.8f * cosf(angleDiff(facetNormal, lightAngle));
        const float sheen = 0.15f * (along / length);
        *out = cardinal ? metal(goldDark, goldMid, goldLight, facing - sheen)
                        : metal(silverDark, silverMid, silverLight, facing - sheen);
        if (fabsf(across) < 0.9f)
            *out = *out * 0.8f; // the spine
        return true;
    }
    return false;
}

bool outerRay(float r, float theta, Rgb* out) {
    for (int k = 0; k < 16; ++k) {
        const bool major = (k % 4) == 0;
        const bool middle = (k % 2) == 0;
        const float rayAngle = static_cast<float>(k) * pi / 8.0f - pi / 2.0f;
        const float reach = major ? 292.0f : (middle ? 262.0f : 244.0f);
        const float halfWidth = major ? 13.0f : (middle ? 9.0f : 6.0f);
        const float d = angleDiff(theta, rayAngle);
        const float along = r * cosf(d) - 218.0f;
        const float across = r * sinf(d);
        const float length = reach - 218.0f;
        if (along <= 0.0f || along > length)
            continue;
        if (fabsf(across) > halfWidth * (1.0f - along / length))
            continue;
        const float side = across >= 0.0f ? 1.0f : -1.0f;
        const float facing = 0.2f + 0.8f * cosf(angleDiff(rayAngle + side * pi / 2.0f, lightAngle));
        *out = metal(goldDark, goldMid, goldLight, facing);
        return true;
    }
    return false;
}

Rgb enamel(float r, float theta) {
    // Deep blue, lighter at the centre, with a fine engine-turned pattern.
    Rgb c = mix(hex(0x3a78d0), hex(0x0a1a48), smoothstep(0.0f, 168.0f, r));
    const float guilloche = sinf(r * 0.75f + 5.0f * sinf(theta * 12.0f));
    c = c * (0.9f + 0.1f * guilloche);
    // A soft highlight as from a glazed surface.
    const float hx = r * cosf(theta) + 60.0f;
    const float hy = r * sinf(theta) + 70.0f;
    const float highlight = expf(-(hx * hx + hy * hy) / (2.0f * 45.0f * 45.0f));
    return c + hex(0x6080c0) * (0.35f * highlight);
}

Rgb emblemAt(float x, float y, bool* inside) {
    const float dx = x - centreX;
    const float dy = y - centreY;
    const float r = sqrtf(dx * dx + dy * dy);
    const float theta = atan2f(dy, dx);
    *inside = true;
    Rgb c;
    if (r < 36.0f) {
        if (r < 27.0f) {
            // The ruby: bright where the light strikes, deep at the far side.
            const float hx = dx + 9.0f;
            const float hy = dy + 10.0f;
            const float spot = expf(-(hx * hx + hy * hy) / 60.0f);
            c = mix(hex(0xd0203a), hex(0x50061a),
                    smoothstep(0.0f, 27.0f, r + dx * 0.4f + dy * 0.4f));
            c = mix(c, hex(0xffe0e8), spot);
        } else {
            c = roundedBand(r, theta, 27.0f, 36.0f, goldDark, goldMid, goldLight);
        }
        return c;
    }
    if (r < 166.0f && starArm(r, theta, &c))
        return c;
    if (r < 166.0f)
        return enamel(r, theta);
    if (r < 176.0f)
        return roundedBand(r, theta, 166.0f, 176.0f, silverDark, silverMid, silverLight);
    if (r < 196.0f) {
        // The stud band: 24 gold studs on dark enamel.
        const float step = 2.0f * pi / 24.0f;
        const float nearest = floorf(theta / step + 0.5f) * step;
        const float sx = centreX + 186.0f * cosf(nearest) - x;
        const float sy = centreY + 186.0f * sinf(nearest) - y;
        const float sd = sqrtf(sx * sx + sy * sy);
        if (sd < 6.5f) {
            // Domed: the side towards the light is bright.
            const float facing = (-sx * cosf(lightAngle) - sy * sinf(lightAngle)) / 6.5f;
            return metal(goldDark, goldMid, goldLight, -facing * 0.9f + 0.2f);
        }
        return mix(hex(0x101c40), hex(0x1a2c5a), 0.5f + 0.5f * cosf(angleDiff(theta, lightAngle)));
    }
    if (r < 222.0f)
        return roundedBand(r, theta, 196.0f, 222.0f, goldDark, goldMid, goldLight);
    if (outerRay(r, theta, &c))
        return c;
    *inside = false;
    return c;
}

// Small four-pointed sparkles around the emblem.
bool sparkle(float x, float y, Rgb* out) {
    const float spots[][3] = {{118, 92, 16},  {690, 118, 12}, {662, 508, 18},
                              {140, 470, 11}, {728, 300, 8},  {70, 300, 8}};
    for (const auto& s : spots) {
        const float dx = fabsf(x - s[0]);
        const float dy = fabsf(y - s[1]);
        // An astroid-like star: thin points along the axes.
        const float shape = sqrtf(dx / s[2]) + sqrtf(dy / s[2]);
        if (shape < 1.0f) {
            *out = mix(goldLight, goldMid, shape);
            return true;
        }
    }
    return false;
}

} // namespace

void drawCaskadin(Canvas& canvas) {
    forEachSample(canvas, [](float x, float y, Rgb& colour, uint8_t& opaque) {
        bool inside = false;
        Rgb c = emblemAt(x, y, &inside);
        if (inside || sparkle(x, y, &c))
            paint(colour, opaque, c);
    });
}
