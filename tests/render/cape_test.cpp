// The hero's cape as cloth: it hangs at rest, streams back as he runs, and stays behind him
// whatever he does, stepped frame by frame as the renderer steps it.
#include <gtest/gtest.h>

#include <cmath>

#include "render/cape.h"

namespace sc::render {
namespace {

struct Move {
    const char* name;
    Vec3 velocity;     // metres per second
    float lean;        // the torso's forward lean, degrees
    float turnRate;    // degrees per second about the vertical
    float firstAtLeast, firstAtMost;  // the top length's swing after two seconds, degrees
};

TEST(CapeCloth, HangsAtRestStreamsBackAtSpeedAndNeverEntersTheBody) {
    const Move moves[] = {
        {"standing", {0, 0, 0}, 0, 0, -2, 12},
        {"running ahead", {0, 0, 7}, 14, 0, 30, 95},
        {"flying fast", {0, 0, 20}, 78, 0, -90, 30},  // lying along the flight, it trails his legs
        {"backing up", {0, 0, -4}, 0, 0, -2, 15},     // pushed at his back, it stays behind it
        {"spinning", {0, 0, 0}, 0, 540, -2, 90},
        {"falling", {0, -15, 0}, 0, 0, 30, 180},      // the air blows it up behind him
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        CapeCloth cape;
        Vec3 at{0, 1.4f, 0};
        float yaw = 0;
        const float dt = 1 / 60.0f;
        for (int i = 0; i < 120; ++i) {
            at = at + m.velocity * dt;
            yaw += m.turnRate * dt;
            const Quat torso = Quat::euler(0, yaw, 0) * Quat::euler(m.lean, 0, 0);
            cape.step({at, torso, 1}, dt);
            // Every point behind the plane of his back, and none above his shoulders.
            for (int k = 1; k <= CapeCloth::kLengths; ++k) {
                const Vec3 local = torso.inverse() * (cape.points()[k] - at);
                ASSERT_LT(local.z, 0.001f) << "point " << k << " in front of his back at frame " << i;
                ASSERT_LT(local.y, 0.11f) << "point " << k << " over his shoulders at frame " << i;
            }
        }
        const float first = cape.swings()[0];
        EXPECT_GE(first, m.firstAtLeast);
        EXPECT_LE(first, m.firstAtMost);
        // The lengths keep to their size: the cloth neither stretches nor shrinks.
        const float lengths[] = {0.32f, 0.31f, 0.33f};
        for (int k = 0; k < CapeCloth::kLengths; ++k)
            EXPECT_NEAR(distance(cape.points()[k], cape.points()[k + 1]), lengths[k], 0.03f);
    }
}

TEST(CapeCloth, StandsStillWhileTheGameDoesAndStartsAfreshAfterAJump) {
    CapeCloth cape;
    const Quat upright = Quat::identity();
    for (int i = 0; i < 60; ++i) cape.step({{0, 1.4f, i * 0.1f}, upright, 1}, 1 / 60.0f);
    const auto running = cape.swings();
    cape.step({{0, 1.4f, 6}, upright, 1}, 0);  // paused: time stands still
    EXPECT_FLOAT_EQ(cape.swings()[0], running[0]);
    // Set down far away (a restart, another scene): it hangs there at once, not flung across.
    cape.step({{100, 1.4f, 100}, upright, 1}, 1 / 60.0f);
    EXPECT_LT(std::abs(cape.swings()[0]), 10);
    EXPECT_LT(distance(cape.points()[3], Vec3{100, 1.4f - 0.96f, 100}), 0.2f);
}

}  // namespace
}  // namespace sc::render
