#include "city/CivilianForceImpact.h"

#include "city_fixture.h"

namespace sc::test {
namespace {

struct Civilian {
    GameObject* object;
    RigidBody* body;
    Animator* animator;
    CivilianForceImpact* knock;
    bool fallen() const { return animator->getBool(params::Fall); }
    // The velocity that n shoves along +X give the body.
    Vec3 shoves(int n) const { return Vec3::right() * (n * knock->force * time::fixedStep() / body->mass); }
};

class CivilianForceImpactTest : public CityTest {
protected:
    void SetUp() override { hero = heroFacingX(); }

    Civilian civilian() {
        Civilian c{};
        c.object = apart("Civilian");
        c.body = c.object->addComponent<RigidBody>();
        c.body->mass = 2;
        c.body->useGravity = false;  // the shove alone moves it
        c.object->addComponent<Collider>();
        c.animator = c.object->addComponent<Animator>();
        c.knock =
            engine.add<CivilianForceImpact>(c.object, [&](CivilianForceImpact& k) { k.anim = c.animator; });
        engine.frame();  // first frame: finds the hero and the body
        return c;
    }

    GameObject* hero = nullptr;
};

// Heavy blows and Spinners fell a civilian; light blows, enemy blows and Spinner triggers do not.
TEST_F(CivilianForceImpactTest, OnlyHeavyBlowsAndSpinnerContactsKnockDown) {
    struct Case {
        const char* tag;
        bool contact;  // a contact rather than a trigger entry
        bool falls;
    };
    const Case cases[] = {
        {"HPunch", false, true},   {"HKick", false, true},  {"Spinner", true, true},
        {"Punch", false, false},   {"Kick", false, false},  {"EPunch", false, false},
        {"Spinner", false, false}, {"HPunch", true, false}, {"Untagged", true, false},
    };
    for (const Case& k : cases) {
        SCOPED_TRACE(std::string(k.tag) + (k.contact ? " contact" : " trigger"));
        Civilian c = civilian();
        GameObject* other = tagged("Other", k.tag, !k.contact);
        k.contact ? touch(c.object, other) : enter(c.object, other);
        runFor(0.1);
        EXPECT_EQ(c.fallen(), k.falls);
        EXPECT_TRUE(near(c.body->velocity(), k.falls ? c.shoves(1) : Vec3{}));
        runFor(2.0);
        EXPECT_EQ(c.object->activeSelf(), !k.falls);
    }
}

TEST_F(CivilianForceImpactTest, GoneTwoSecondsAfterTheFirstHitAndNotDestroyed) {
    Civilian c = civilian();
    GameObject* blow = tagged("Fist", tags::HPunch);
    const double hit = now();
    enter(c.object, blow);
    runUntil(hit + 1.0);
    enter(c.object, blow);  // a second blow shoves again but does not put the end off
    runUntil(hit + 1.9);
    EXPECT_TRUE(c.object->activeSelf());
    EXPECT_TRUE(near(c.body->velocity(), c.shoves(2)));
    runUntil(hit + 2.05);
    EXPECT_FALSE(c.object->activeSelf());
    runFor(2.0);  // the second call finds it hidden already
    EXPECT_TRUE(Ref<GameObject>(c.object).present());
    EXPECT_FALSE(c.object->activeSelf());
}

// The shove follows the way the hero looks, not the line from him to the civilian.
TEST_F(CivilianForceImpactTest, ShoveFollowsTheHerosFacing) {
    hero->transform().setPosition({0, 0, -10});     // behind the civilian along Z...
    hero->transform().setEulerAngles({0, 270, 0});  // ...but looking along -X
    Civilian c = civilian();
    touch(c.object, tagged("Spinner", tags::Spinner, false));
    runFor(0.1);
    EXPECT_TRUE(near(c.body->velocity(), c.shoves(-1)));
}

TEST_F(CivilianForceImpactTest, WithoutAHeroOrBodyItStillFallsAndGoes) {
    world().destroyNow(hero);
    GameObject* o = apart("Loner");
    auto* a = o->addComponent<Animator>();
    auto* k = engine.add<CivilianForceImpact>(o, [&](CivilianForceImpact& c) { c.anim = a; });
    engine.frame();
    EXPECT_FALSE(k->target.present());
    enter(o, tagged("Kick", tags::HKick));
    runFor(2.1);
    EXPECT_TRUE(a->getBool(params::Fall));
    EXPECT_FALSE(o->activeSelf());
}

}  // namespace
}  // namespace sc::test
