#include "city/CivilianScript.h"

#include <cmath>
#include <vector>

#include "city_fixture.h"

namespace sc::test {
namespace {

class CivilianScriptTest : public CityTest {
protected:
    CivilianScript* civilian(const std::function<void(CivilianScript&)>& configure = {}) {
        GameObject* o = apart("Civilian");
        o->addComponent<CharacterController>();
        return engine.add<CivilianScript>(o, configure);
    }
    static float yaw(const CivilianScript* c) { return c->transform().eulerAngles().y; }
    static Vec3 flat(Vec3 v) { return {v.x, 0, v.z}; }
};

TEST_F(CivilianScriptTest, FirstHeadingIsAWholeDegreeFacedAtOnce) {
    for (int n = 0; n < 40; ++n) {
        CivilianScript* c = civilian();
        const float first = c->targetRotation.y;  // already the first drift from the start heading
        // The start heading is not kept apart, but the object faces it before any frame runs.
        const float start = yaw(c);
        EXPECT_NEAR(start, std::round(start), 1e-3f) << "start yaw " << start;
        EXPECT_GE(start, 0.0f);
        EXPECT_LT(start, 360.0f);
        EXPECT_LE(std::fabs(first - start), 30.0f + 1e-3f);
    }
}

// The drift is clamped at 0 and 360, never wrapped round: a civilian near north stays on its
// own side of it.
TEST_F(CivilianScriptTest, HeadingDriftsWithinItsLimitWithoutWrapping) {
    struct Case {
        float from, change, low, high;
    };
    const Case cases[] = {
        {5, 30, 0, 35}, {359, 30, 329, 360}, {180, 30, 150, 210}, {10, 0, 10, 10}, {350, 45, 305, 360},
    };
    CivilianScript* c = civilian();
    for (const Case& k : cases) {
        float lo = 1e9f, hi = -1e9f;
        for (int draw = 0; draw < 400; ++draw) {
            c->heading = k.from;
            c->maxHeadingChange = k.change;
            c->NewHeadingRoutine();
            lo = std::min(lo, c->heading);
            hi = std::max(hi, c->heading);
            EXPECT_EQ(c->targetRotation, (Vec3{0, c->heading, 0}));
        }
        EXPECT_GE(lo, k.low) << "from " << k.from;
        EXPECT_LE(hi, k.high) << "from " << k.from;
        // The whole range is used, right up to the clamped ends.
        EXPECT_LT(lo, k.low + 0.05f * (k.high - k.low) + 1e-3f) << "from " << k.from;
        EXPECT_GT(hi, k.high - 0.05f * (k.high - k.low) - 1e-3f) << "from " << k.from;
    }
}

// Over a long walk, every choice stays within the limit of the one before and inside [0, 360].
TEST_F(CivilianScriptTest, ChoicesComeEveryIntervalAndStayInRange) {
    CivilianScript* c = civilian([](CivilianScript& s) { s.directionChangeInterval = 0.5f; });
    std::vector<float> choices{c->heading};
    for (int f = 0; f < 60 * 30; ++f) {
        engine.frame();
        if (c->heading != choices.back()) choices.push_back(c->heading);
    }
    // One choice on creation, then one per half second.
    EXPECT_NEAR(static_cast<double>(choices.size()), 61.0, 2.0);
    for (std::size_t k = 1; k < choices.size(); ++k) {
        EXPECT_LE(std::fabs(choices[k] - choices[k - 1]), 30.0f + 1e-3f);
        EXPECT_GE(choices[k], 0.0f);
        EXPECT_LE(choices[k], 360.0f);
    }
}

// Each frame closes (frame time x interval) of the remaining yaw, so a longer interval also
// means a quicker turn.
TEST_F(CivilianScriptTest, EachFrameClosesItsFractionOfTheTurn) {
    for (float interval : {0.5f, 1.0f, 2.0f}) {
        CivilianScript* c = civilian([&](CivilianScript& s) { s.directionChangeInterval = interval; });
        // A known start and target, away from 0/360 so the yaw reads back without wrapping.
        c->transform().setEulerAngles({0, 100, 0});
        c->heading = 130;
        c->targetRotation = {0, 130, 0};
        engine.frame();
        const float fraction = world().deltaTime() * interval;
        EXPECT_NEAR(yaw(c), 100 + 30 * fraction, 1e-2f) << "interval " << interval;
        const float afterOne = yaw(c);
        engine.frame();
        EXPECT_NEAR(yaw(c), afterOne + (130 - afterOne) * fraction, 1e-2f) << "interval " << interval;
    }
}

TEST_F(CivilianScriptTest, WalksForwardAtItsSpeed) {
    CivilianScript* c = civilian([](CivilianScript& s) {
        s.speed = 3;
        s.maxHeadingChange = 0;  // keeps the first heading, so the path is a straight line
    });
    const float heading = yaw(c);
    const Vec3 start = c->transform().position();
    runFor(2.0);
    const Vec3 moved = flat(c->transform().position() - start);
    EXPECT_NEAR(moved.length(), 3 * static_cast<float>(now()), 0.1f);
    EXPECT_TRUE(
        near(moved.normalized(), flat(Quat::euler(0, heading, 0) * Vec3::forward()).normalized(), 1e-2f));
    EXPECT_NEAR(yaw(c), heading, 1e-2f);
}

// An interval of 0 chooses a heading on every frame but turns by a fraction of 0: the civilian
// walks straight along its first heading for ever.
TEST_F(CivilianScriptTest, ZeroIntervalWalksStraightForEver) {
    CivilianScript* c = civilian([](CivilianScript& s) { s.directionChangeInterval = 0; });
    const float heading = yaw(c);
    const Vec3 start = c->transform().position();
    int choices = 0;
    float last = c->heading;
    for (int f = 0; f < 600; ++f) {
        engine.frame();
        choices += c->heading != last;
        last = c->heading;
    }
    EXPECT_GT(choices, 500);
    EXPECT_NEAR(yaw(c), heading, 1e-2f);
    const Vec3 moved = flat(c->transform().position() - start);
    EXPECT_TRUE(
        near(moved.normalized(), flat(Quat::euler(0, heading, 0) * Vec3::forward()).normalized(), 1e-2f));
    EXPECT_NEAR(moved.length(), 5 * static_cast<float>(now()), 0.2f);
}

TEST_F(CivilianScriptTest, WithoutAControllerItTurnsButStaysPut) {
    GameObject* o = engine.spawn("Statue");
    auto* c = engine.add<CivilianScript>(o);
    runFor(1.0);
    EXPECT_EQ(c->transform().position(), Vec3{});
}

}  // namespace
}  // namespace sc::test
