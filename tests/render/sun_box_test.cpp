// The box the sun's shadow map covers: it must always hold the ground the camera looks at, keep
// still (to the bit) while the camera moves inside one cell, and sit on whole texels.
#include <gtest/gtest.h>

#include <cmath>
#include <random>

#include "render/sun_box.h"

namespace sc::render {
namespace {

constexpr float kHalf = 42, kStep = 8;
constexpr int kMap = 1024;

struct Sun {
    const char* name;
    Vec3 dir;
};
const Sun kSuns[] = {
    {"morning", {0.3f, -1, 0.5f}},
    {"low and long", {-2.5f, -0.4f, 0.7f}},
    {"straight down", {0, -1, 0}},
    {"not of unit length", {0, -30, 12}},
};

float across(const SunBox& b, Vec3 axis, Vec3 p) { return dot(axis, p - b.center); }

TEST(SunBox, AlwaysHoldsTheGroundRoundTheFocus) {
    std::mt19937 rng(7);
    std::uniform_real_distribution<float> place(-400, 400);
    for (const Sun& sun : kSuns) {
        SCOPED_TRACE(sun.name);
        for (int i = 0; i < 500; ++i) {
            const Vec3 focus{place(rng), 0, place(rng)};
            const SunBox b = sunBox(sun.dir, focus, kHalf, kStep, kMap);
            ASSERT_TRUE(std::isfinite(b.center.x) && std::isfinite(b.center.z));
            EXPECT_LE(std::fabs(across(b, b.right, focus)) + kHalf, b.half * 1.0001f);
            EXPECT_LE(std::fabs(across(b, b.up, focus)) + kHalf, b.half * 1.0001f);
            // Along the light the box reaches far (the map's depth range); the centre stays near.
            EXPECT_LE(std::fabs(across(b, b.forward, focus)), kStep);
            // Its edges fall on the map's texels, so shadow edges do not crawl.
            const float texel = 2 * b.half / kMap;
            for (Vec3 axis : {b.right, b.up}) {
                const float t = dot(axis, b.center) / texel;
                EXPECT_NEAR(t, std::round(t), 1e-2f * std::max(1.0f, std::fabs(t) / 1000));
            }
        }
    }
}

TEST(SunBox, KeepsStillInsideACellAndStepsOneCellAtATime) {
    for (const Sun& sun : kSuns) {
        SCOPED_TRACE(sun.name);
        // Walk the focus across the city in small steps, as a running hero moves the camera.
        SunBox last = sunBox(sun.dir, {-120, 0, -90}, kHalf, kStep, kMap);
        int moves = 0;
        for (int i = 1; i <= 2400; ++i) {
            const Vec3 focus{-120 + i * 0.1f, 0, -90 + i * 0.075f};
            const SunBox b = sunBox(sun.dir, focus, kHalf, kStep, kMap);
            if (b.sameCell(last)) {
                EXPECT_EQ(b.center.x, last.center.x);
                EXPECT_EQ(b.center.y, last.center.y);
                EXPECT_EQ(b.center.z, last.center.z);
            } else {
                ++moves;
                for (std::size_t k = 0; k < 3; ++k) EXPECT_LE(std::labs(b.cell[k] - last.cell[k]), 1);
            }
            last = b;
        }
        // 300 m walked: the box moved now and then, never every frame.
        EXPECT_GT(moves, 10);
        EXPECT_LT(moves, 120);
    }
}

}  // namespace
}  // namespace sc::render
