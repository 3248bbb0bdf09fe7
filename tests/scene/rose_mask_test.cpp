#include "gl_window_environment.h"

#include "scene/rose_mask.h"
#include "scene/scene_state.h"
#include "scene/transition_renderer.h"

#include <cmath>
#include <cstdlib>
#include <iomanip>

namespace {

constexpr Pixel red = {255, 0, 0, 255};
constexpr Pixel green = {0, 255, 0, 255};

// The rim as the formula gives it, worked out here on its own: P = i pi in
// double, the sine's argument and the angle each rounded to float from P.
struct Point {
    double x, y;
};

Point expectedRim(int i, float k, float d) {
    const double p = i * static_cast<double>(3.1415927f);
    const float phi = static_cast<float>(p / 180.0);
    const float argument = static_cast<float>(static_cast<double>(k) * p / 180.0);
    const float r = 1.0f + d * static_cast<float>(std::sin(static_cast<double>(argument)));
    return {static_cast<double>(r * static_cast<float>(std::cos(static_cast<double>(phi)))),
            static_cast<double>(r * static_cast<float>(std::sin(static_cast<double>(phi))))};
}

TEST(RoseArithmetic, RimPointsFollowTheFormula) {
    const struct {
        int i;
        float k, d;
    } cases[] = {{0, 2.0f, 0.1f},
                 {1, 2.0f, 0.1f},
                 {90, 2.0f, 0.1f},
                 {359, 7.25f, 0.3f},
                 {360, 7.25f, 0.3f},
                 {720, 15.0f, 0.4f},
                 {1079, 15.0f, 0.4f},
                 {517, 3.9f, 0.17f},
                 {1000, 11.111f, 0.25f},
                 // Where the float sine or cosine differs by a step from the double one
                 // rounded: of the argument (368), of the angle (13 for sin, 49 for cos).
                 {368, 7.25f, 0.4f},
                 {13, 7.25f, 0.3f},
                 {49, 7.25f, 0.3f}};
    for (const auto& c : cases) {
        const RosePoint got = roseRimPoint(c.i, c.k, c.d);
        const Point want = expectedRim(c.i, c.k, c.d);
        EXPECT_EQ(static_cast<double>(got.x), want.x)
            << std::setprecision(9) << got.x << " at " << c.i << " " << c.k << " " << c.d;
        EXPECT_EQ(static_cast<double>(got.y), want.y)
            << std::setprecision(9) << got.y << " at " << c.i << " " << c.k << " " << c.d;
    }
    // Plain geometry as a cross-check: at 0 degrees the rim is at (1, 0); at
    // 90 degrees with k = 2, sin(180 degrees) is about 0, so r is about 1.
    EXPECT_NEAR(roseRimPoint(0, 5.0f, 0.4f).x, 1.0, 1e-6);
    EXPECT_NEAR(roseRimPoint(90, 2.0f, 0.1f).y, 1.0, 1e-5);
    EXPECT_NEAR(roseRimPoint(45, 2.0f, 0.4f).x, 1.4 * std::cos(M_PI / 4), 1e-5);
}

// A seed whose first rand() is n (the generator's values run 0..32767).
unsigned seedGiving(int n) {
    for (unsigned seed = 0; seed < 50000000u; ++seed) {
        srand(seed);
        if (rand() == n)
            return seed;
    }
    ADD_FAILURE() << "no seed gives " << n;
    return 0;
}

TEST(RoseArithmetic, RandomInRangeRoundsOnceAndReachesBothEnds) {
    const struct {
        int n;
        float a, b, expected;
    } cases[] = {
        {0, 2.0f, 15.0f, 2.0f},
        {32767, 2.0f, 15.0f, 15.0f},
        {16384, 2.0f, 15.0f, static_cast<float>(2.0 + 16384 / 32767.0 * 13.0)},
        {0, 0.1f, 0.4f, 0.1f},
        {32767, 0.1f, 0.4f, 0.4f},
        {16384, 0.1f, 0.4f, static_cast<float>(0.1f + 16384 / 32767.0 * (double{0.4f} - 0.1f))},
        // b - a taken in float would give 0.102902316.
        {317, 0.1f, 0.4f, 0.102902308f},
    };
    for (const auto& c : cases) {
        srand(seedGiving(c.n));
        const float got = randomInRange(c.a, c.b);
        EXPECT_EQ(got, c.expected)
            << std::setprecision(9) << got << " for " << c.n << " in " << c.a << ".." << c.b;
    }
}

TEST(RoseArithmetic, ParametersAreDrawnInOrderAndTheSenseToggles) {
    srand(1234);
    const int first = rand(), second = rand();
    srand(1234);
    sceneState.turnDirection = 0;
    sceneState.roseParamsChosen = 0;
    chooseRoseParameters();
    EXPECT_EQ(sceneState.petalFrequency, static_cast<float>(2.0 + first / 32767.0 * 13.0));
    EXPECT_EQ(sceneState.petalDepth,
              static_cast<float>(0.1f + second / 32767.0 * (double{0.4f} - 0.1f)));
    EXPECT_EQ(sceneState.turnDirection, 1);
    EXPECT_EQ(sceneState.roseParamsChosen, 1);
    chooseRoseParameters();
    EXPECT_EQ(sceneState.turnDirection, 0);
}

// What the capture square sees of a rose point: the window's perspective
// squeezed into 512 x 512.
struct Projection {
    double scale, angleDegrees;
    // capture pixel centre -> rose coordinates before scaling and turning
    Point toRose(double px, double py) const {
        const double f = 1.0 / std::tan(22.5 * M_PI / 180.0);
        const double ndcX = (px + 0.5) / 256.0 - 1.0;
        const double ndcY = (py + 0.5) / 256.0 - 1.0;
        const double xe = ndcX * 10.0 * (800.0 / 600.0) / f;
        const double ye = ndcY * 10.0 / f;
        const double a = -angleDegrees * M_PI / 180.0;
        return {(xe * std::cos(a) - ye * std::sin(a)) / scale,
                (xe * std::sin(a) + ye * std::cos(a)) / scale};
    }
};

// Whether a point lies in the union of the strip's wedges (three turns, rim
// points 0..1079 degrees; the strip is not closed).
bool insideRose(Point p, float k, float d) {
    double theta = std::atan2(p.y, p.x) * 180.0 / M_PI;
    if (theta < 0)
        theta += 360.0;
    const int degree = static_cast<int>(std::floor(theta));
    for (int turn = 0; turn < 3; ++turn) {
        const int i = degree + 360 * turn;
        if (i + 1 > 1079)
            continue;
        const Point a = expectedRim(i, k, d), b = expectedRim(i + 1, k, d);
        // inside the triangle (0, a, b): same side of ab as the origin
        const double cross = (b.x - a.x) * (p.y - a.y) - (b.y - a.y) * (p.x - a.x);
        if (cross >= 0)
            return true;
    }
    return false;
}

long expectedTransparentPixels(float k, float d, float time, int direction) {
    Projection projection{time, direction == 0 ? 30.0 * time : -30.0 * time};
    long count = 0;
    for (int y = 0; y < 512; ++y)
        for (int x = 0; x < 512; ++x)
            count += insideRose(projection.toRose(x, y), k, d);
    return count;
}

class RoseMask : public ::testing::Test {
  protected:
    void SetUp() override {
        for (GLuint& t : sceneState.slideTextures)
            t = 0;
        current = makeTexture(64, 64, [](int, int) { return red; });
        next = makeTexture(64, 64, [](int, int) { return green; });
        sceneState.slideTextures[0] = current;
        sceneState.slideTextures[1] = next;
        sceneState.currentSlide = 0;
    }
    void TearDown() override {
        glDeleteTextures(1, &current);
        glDeleteTextures(1, &next);
    }
    // One frame with the given rose, parameters already chosen.
    void drawWith(float k, float d, float time, int direction) {
        sceneState.petalFrequency = k;
        sceneState.petalDepth = d;
        sceneState.turnDirection = direction;
        sceneState.roseParamsChosen = 1;
        sceneState.slideTime = time;
        drawSceneFrame();
    }
    long transparentCapturePixels() {
        long count = 0;
        for (const Pixel& p : readCaptureTexture())
            count += p.a == 0;
        return count;
    }
    GLuint current = 0, next = 0;
};

TEST_F(RoseMask, CutsTheAreaOfTheThreeFans) {
    const struct {
        float k, d, time;
        int direction;
    } cases[] = {{2.0f, 0.1f, 1.0f, 0},
                 {7.3f, 0.3f, 2.0f, 1},
                 {15.0f, 0.4f, 2.5f, 0},
                 {4.6f, 0.25f, 4.0f, 1},
                 {11.0f, 0.4f, 0.5f, 0}};
    for (const auto& c : cases) {
        drawWith(c.k, c.d, c.time, c.direction);
        const long got = transparentCapturePixels();
        const long want = expectedTransparentPixels(c.k, c.d, c.time, c.direction);
        EXPECT_NEAR(static_cast<double>(got), static_cast<double>(want),
                    0.02 * static_cast<double>(want) + 50)
            << "k " << c.k << " d " << c.d << " t " << c.time;
    }
}

TEST_F(RoseMask, AtTimeZeroNothingShowsThrough) {
    drawWith(9.0f, 0.4f, 0.0f, 0);
    EXPECT_EQ(transparentCapturePixels(), 0);
    int greenPixels = 0;
    for (const Pixel& p : readBackBuffer(0, 0, 800, 600))
        greenPixels += p.g > 128;
    EXPECT_EQ(greenPixels, 0);
}

// Squeeze in the capture and stretch in the composite cancel: a nearly round
// rose reaches as far left as right and as far up as down, and as far across
// as up, on screen.
TEST_F(RoseMask, IsCentredAndKeepsItsShapeOnScreen) {
    drawWith(2.0f, 0.1f, 2.0f, 0);
    auto isNext = [](Pixel p) { return p.g > 128 && p.r < 128; };
    int left = 0, right = 0, up = 0, down = 0;
    while (isNext(backBufferPixel(400 - left - 1, 300)))
        ++left;
    while (isNext(backBufferPixel(400 + right + 1, 300)))
        ++right;
    while (isNext(backBufferPixel(400, 300 - up - 1)))
        ++up;
    while (isNext(backBufferPixel(400, 300 + down + 1)))
        ++down;
    EXPECT_GT(left, 100);
    EXPECT_NEAR(left, right, 4);
    EXPECT_NEAR(up, down, 4);
    // r = 1 +- 0.1 at scale 2 is 1.8..2.2 units; 72.4 pixels a unit at distance 10.
    EXPECT_NEAR(left, 2.0 * 72.4, 0.2 * 72.4);
    EXPECT_NEAR(up, 2.0 * 72.4, 0.2 * 72.4);
}

// A single petal marks the turn: turnDirection 1 turns by negative angles,
// clockwise on screen (y grows downward there).
TEST_F(RoseMask, TurnDirectionOneTurnsClockwiseOnScreen) {
    // k = 2 has lobes at 45 and 225 degrees (sin 2 phi = 1). Turned by a,
    // the lobe moves to 45 + a; find where the farthest rim lies on screen.
    auto lobeAngleOnScreen = [&](int direction) {
        drawWith(2.0f, 0.4f, 1.5f, direction); // turned by 45 degrees either way
        double bestR = 0, bestAngle = 0;
        for (int step = 0; step < 360; step += 2) {
            const double a = step * M_PI / 180.0;
            int r = 0;
            while (r < 290) {
                const int x = static_cast<int>(400 + std::cos(a) * (r + 1));
                const int y = static_cast<int>(300 - std::sin(a) * (r + 1)); // up on screen
                const Pixel p = backBufferPixel(x, y);
                if (!(p.g > 128 && p.r < 128))
                    break;
                ++r;
            }
            if (r > bestR) {
                bestR = r;
                bestAngle = step;
            }
        }
        return bestAngle; // counter-clockwise from the right, as seen on screen
    };
    const double positive = lobeAngleOnScreen(0);
    const double negative = lobeAngleOnScreen(1);
    auto nearAngle = [](double got, double want) {
        double delta = std::fmod(std::fabs(got - want), 180.0); // two lobes, 180 apart
        return std::min(delta, 180.0 - delta) < 8.0;
    };
    EXPECT_TRUE(nearAngle(positive, 90.0)) << positive; // 45 + 45: counter-clockwise
    EXPECT_TRUE(nearAngle(negative, 0.0)) << negative;  // 45 - 45: clockwise
}

TEST_F(RoseMask, ParametersChangeOnTheFirstFrameOfEachSlideAndHold) {
    srand(42);
    sceneState.turnDirection = 0;
    sceneState.roseParamsChosen = 0;
    sceneState.slideTime = 0;
    std::vector<int> directions;
    float k = -1, d = -1;
    for (int frame = 0; frame < 5 * 30; ++frame) {
        const bool firstOfSlide = sceneState.roseParamsChosen == 0;
        advanceScene(10.0f / 30); // 30 frames a slide
        drawSceneFrame();
        // drawSceneFrame may have moved to the next slide; what this frame drew is what counts
        if (firstOfSlide) {
            directions.push_back(sceneState.turnDirection);
            EXPECT_NE(sceneState.petalFrequency, k);
            k = sceneState.petalFrequency;
            d = sceneState.petalDepth;
            EXPECT_GE(k, 2.0f);
            EXPECT_LE(k, 15.0f);
            EXPECT_GE(d, 0.1f);
            EXPECT_LE(d, 0.4f);
        } else if (sceneState.roseParamsChosen == 1) {
            EXPECT_EQ(sceneState.petalFrequency, k);
            EXPECT_EQ(sceneState.petalDepth, d);
        }
    }
    ASSERT_GE(directions.size(), 4u);
    EXPECT_EQ(directions[0], 1); // the first slide turns by negative angles
    for (size_t i = 1; i < directions.size(); ++i)
        EXPECT_NE(directions[i], directions[i - 1]);
}

TEST_F(RoseMask, NeedNotCoverTheCornersBeforeTheSlideChanges) {
    // The troughs of the deepest rose are 6 units out at 10 s; the corners are 6.9.
    drawWith(15.0f, 0.4f, 9.99f, 0);
    int stillCurrent = 0;
    for (auto [x0, y0] : {std::pair{0, 0}, {720, 0}, {0, 520}, {720, 520}})
        for (const Pixel& p : readBackBuffer(x0, y0, 80, 80))
            stillCurrent += p.r > 200 && p.g < 50;
    EXPECT_GT(stillCurrent, 0); // some of the current slide still shows near the corners
    EXPECT_LT(backBufferPixel(400, 300).r, 50); // the middle is open
}

TEST_F(RoseMask, LeavesTexturingAndDepthTestOffAndTheColourTransparent) {
    sceneState.roseParamsChosen = 1;
    sceneState.slideTime = 1.0f;
    setPerspectiveProjection();
    glEnable(GL_TEXTURE_2D);
    glEnable(GL_DEPTH_TEST);
    drawRoseMask();
    EXPECT_FALSE(glIsEnabled(GL_TEXTURE_2D));
    EXPECT_FALSE(glIsEnabled(GL_DEPTH_TEST));
    GLfloat colour[4];
    glGetFloatv(GL_CURRENT_COLOR, colour);
    EXPECT_EQ(colour[0] + colour[1] + colour[2] + colour[3], 0.0f);
    GLfloat modelView[16];
    glGetFloatv(GL_MODELVIEW_MATRIX, modelView);
    EXPECT_EQ(modelView[0], 1.0f);
    EXPECT_EQ(modelView[14], 0.0f); // the translation was popped
}

} // namespace
