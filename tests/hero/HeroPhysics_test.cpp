// The hero in the physics world: enemy volumes and bullets reach it through real trigger and
// contact events, and its controller's grounded flag drives the airborne rules.
#include <gtest/gtest.h>

#include "hero/PlayerScript.h"
#include "hero_fixture.h"

namespace sc::test {
namespace {

// The slab's top lies at y = 0 (centre -0.5, height 1) and its edges at z = -3 and 3, so the hero
// starts 5 cm above it and 3 m from the edge. The enemy fist overlaps him from the start but is
// disabled, so it costs nothing until a test enables it.
constexpr const char* kStreet = R"({"objects": [
    {"name": "Street", "position": [0, -0.5, 0], "components": [{"kind": "Collider", "size": [6, 1, 6]}]},
    {"name": "Hero", "tag": "Player", "position": [0, 0.05, 0],
     "components": [{"kind": "CharacterController"}, {"kind": "Animator"},
                    {"kind": "PlayerScript", "flyingButton": "/TakeOff"}]},
    {"name": "TakeOff", "active": false},
    {"name": "EnemyFist", "tag": "EPunch", "position": [0, 1, 0.6],
     "components": [{"kind": "Collider", "isTrigger": true, "size": [0.3, 0.3, 0.3], "enabled": false}]}
]})";

struct Street {
    host::Engine engine;
    GameObject* hero = nullptr;
    PlayerScript* player = nullptr;
    CharacterController* cc = nullptr;
    Street() {
        EXPECT_TRUE(engine.loadSceneText(kStreet)) << ::testing::PrintToString(engine.recorder().logs);
        hero = engine.world().findByName("Hero");
        player = hero->getComponent<PlayerScript>();
        cc = hero->getComponent<CharacterController>();
        engine.frame();
    }
};

TEST(HeroPhysics, AnEnemyFistCostsOneBlowPerSwing) {
    Street s;
    Collider* fist = s.engine.world().findByName("EnemyFist")->getComponent<Collider>();
    fist->setEnabled(true);
    s.engine.frames(20);  // the fist stays inside the hero: entering counts once
    EXPECT_EQ(s.player->currentHealth, 95);
    // Two frames with the volume off end the overlap, so enabling it again counts as a second
    // entry: 100 - 5 - 5 = 90.
    fist->setEnabled(false);
    s.engine.frames(2);
    fist->setEnabled(true);
    s.engine.frames(2);
    EXPECT_EQ(s.player->currentHealth, 90);
}

TEST(HeroPhysics, ABulletStrikingTheHeroCostsAmount) {
    Street s;
    GameObject* bullet = s.engine.spawn("Bullet");
    bullet->setTag("Bullet");
    bullet->transform().setPosition({0, 1, 3});
    bullet->addComponent<Collider>()->shape = ShapeKind::Sphere;
    auto* body = bullet->addComponent<RigidBody>();
    // Without gravity the bullet keeps its height of 1 m and flies level into the hero.
    body->useGravity = false;
    s.engine.frame();
    body->setVelocity({0, 0, -20});
    // At 20 m/s, 20 frames cover about 6.7 m, more than the 3 m to the hero; even so only one loss
    // of 5 is expected.
    s.engine.frames(20);
    EXPECT_EQ(s.player->currentHealth, 95);
}

TEST(HeroPhysics, WalkingOffTheEdgeTurnsOnJumpAndTheTakeOffButton) {
    Street s;
    GameObject* takeOff = s.engine.world().findByName("TakeOff");
    Animator* anim = s.hero->getComponent<Animator>();
    // The cap of 60 frames makes a hero who never settles fail the ASSERT below instead of looping
    // forever.
    for (int i = 0; i < 60 && !s.cc->isGrounded(); ++i) {  // settle onto the street
        s.cc->simpleMove({0, 0, 0});
        s.engine.frame();
    }
    ASSERT_TRUE(s.cc->isGrounded());
    s.engine.frame();
    EXPECT_FALSE(anim->getBool("Jump"));
    int frame = 0;
    // At 6 m/s the edge is about 0.5 s away, some 30 frames, well inside the cap of 120. The move
    // comes before the frame, so the hero's update in that same frame already sees the lost
    // ground, and no extra frame is needed before the checks.
    while (s.cc->isGrounded() && frame++ < 120) {
        s.cc->simpleMove({0, 0, 6});
        s.engine.frame();
    }
    ASSERT_FALSE(s.cc->isGrounded());
    EXPECT_TRUE(anim->getBool("Jump"));
    EXPECT_TRUE(takeOff->activeSelf());
}

}  // namespace
}  // namespace sc::test
