/*
 * Hits props with tagged triggers and contacts, then checks the push, the burst, the paint and the
 * moment the prop is hidden. The helper prop() builds a car with a painted child, and knocks()
 * works out the velocity it should have gained. SetUp spawns the hero first, since the sideways
 * part of the push follows the hero's facing, here +X. Game time then runs past 3 s, when the prop
 * is hidden and its colour restored.
 */
#include "city/ForceImpact.h"

#include "city_fixture.h"

namespace sc::test {
namespace {

constexpr Color kPaint{0.8f, 0.2f, 0.1f, 1.0f};

struct Prop {
    GameObject* object;
    RigidBody* body;
    ParticleEffect* burst;
    Renderer* paint;
    ForceImpact* impact;
    // The velocity that n knocks give: each adds `UpForce` up and, if `along`, `force` along +X.
    Vec3 knocks(int n, bool along) const {
        // A force held for one fixed step changes velocity by force x step / mass. With UpForce
        // 150, mass 4 and a step of 0.02 s, one knock adds 0.75 upwards and two add 1.5.
        const float k = n * time::fixedStep() / body->mass;
        return Vec3::up() * (impact->UpForce * k) + (along ? Vec3::right() * (impact->force * k) : Vec3{});
    }
};

class ForceImpactTest : public CityTest {
protected:
    void SetUp() override { heroFacingX(); }

    Prop prop() {
        Prop p{};
        p.object = apart("Car");
        p.body = p.object->addComponent<RigidBody>();
        p.body->mass = 4;
        // Gravity would keep changing the upward speed, and the velocity could no longer be
        // compared with knocks().
        p.body->useGravity = false;
        p.object->addComponent<Collider>();
        p.burst = p.object->addComponent<ParticleEffect>();
        GameObject* shell = engine.spawn("Body", p.object);
        p.paint = shell->addComponent<Renderer>();
        // Painted before ForceImpact is added, because the colour present when that is first
        // enabled is the one it restores.
        p.paint->setColor(kPaint);
        p.impact = engine.add<ForceImpact>(p.object, [&](ForceImpact& f) {
            f.UpForce = 150;
            f.mat = shell;
        });
        engine.frame();
        return p;
    }
};

TEST_F(ForceImpactTest, LightBlowsThrowUpAndAlongSpinnersOnlyUp) {
    struct Case {
        const char* tag;
        bool contact;
        bool hit;
        bool along;
    };
    const Case cases[] = {
        {"Punch", false, true, true},    {"Kick", false, true, true},      {"Spinner", true, true, false},
        {"HPunch", false, false, false}, {"HKick", false, false, false},   {"Spinner", false, false, false},
        {"Punch", true, false, false},   {"Untagged", true, false, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.tag) + (k.contact ? " contact" : " trigger"));
        Prop p = prop();
        GameObject* other = tagged("Other", k.tag, !k.contact);
        k.contact ? touch(p.object, other) : enter(p.object, other);
        // Long enough for a physics step to turn the force into velocity, and far short of the 3 s
        // after which the prop is hidden.
        runFor(0.1);
        EXPECT_EQ(p.burst->timesPlayed(), k.hit ? 1 : 0);
        EXPECT_EQ(p.paint->color(), k.hit ? Color::black() : kPaint);
        EXPECT_TRUE(near(p.body->velocity(), k.hit ? p.knocks(1, k.along) : Vec3{}));
        runFor(3.0);
        EXPECT_EQ(p.object->activeSelf(), !k.hit);
        EXPECT_EQ(p.paint->color(), kPaint);
    }
}

TEST_F(ForceImpactTest, SecondHitPushesAgainButTheFirstSetsTheEnd) {
    Prop p = prop();
    GameObject* fist = tagged("Fist", tags::Punch);
    const double hit = now();
    enter(p.object, fist);
    // On its own, this second hit would hide the prop at 4 s. Still shown at 2.9 s and hidden by
    // 3.05 s, the prop is following the first hit's delay, which the second neither restarts nor
    // cancels.
    runUntil(hit + 1.0);
    enter(p.object, fist);
    runUntil(hit + 2.9);
    EXPECT_TRUE(p.object->activeSelf());
    EXPECT_EQ(p.burst->timesPlayed(), 2);
    EXPECT_TRUE(near(p.body->velocity(), p.knocks(2, true)));
    runUntil(hit + 3.05);
    EXPECT_FALSE(p.object->activeSelf());
    EXPECT_EQ(p.paint->color(), kPaint);
    runFor(1.5);  // the second call hides and restores again
    EXPECT_FALSE(p.object->activeSelf());
    EXPECT_EQ(p.paint->color(), kPaint);
}

// The colour put back is the one the prop had when it was first enabled, not whatever the
// material showed just before the hit.
TEST_F(ForceImpactTest, RestoresTheColourSavedWhenFirstEnabled) {
    Prop p = prop();
    p.paint->setColor(Color{0, 1, 0, 1});
    touch(p.object, tagged("Spinner", tags::Spinner, false));
    runFor(3.1);
    EXPECT_FALSE(p.object->activeSelf());
    EXPECT_EQ(p.paint->color(), kPaint);
    // Shown again by the scene, it wears its own colour.
    p.object->setActive(true);
    EXPECT_EQ(p.paint->color(), kPaint);
}

// With no body, burst, renderer or mat assigned, a hit has nothing to push, play or paint, yet the
// delayed hiding must still run.
TEST_F(ForceImpactTest, BarePropStillVanishes) {
    GameObject* o = apart("Crate");
    engine.add<ForceImpact>(o);
    engine.frame();
    enter(o, tagged("Kick", tags::Kick));
    runFor(3.1);
    EXPECT_FALSE(o->activeSelf());
}

}  // namespace
}  // namespace sc::test
