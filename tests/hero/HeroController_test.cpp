// The hero and the human form on their shipped animation controllers: the state hooks feed the
// idle dance, and the attack animations switch the hit volumes through the named methods.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "hero/HumanScript.h"
#include "hero/PlayerScript.h"
#include "host/engine/engine.h"

namespace sc::test {
namespace {

// Both hit volumes start disabled, so a volume seen enabled later must have been switched on while
// the test ran. The "./" paths name the hero's own children.
constexpr const char* kHeroScene = R"({"objects": [
    {"name": "Hero", "tag": "Player",
     "components": [{"kind": "CharacterController"}, {"kind": "Animator", "controller": "hero"},
                    {"kind": "PlayerScript", "punch": "./Fist", "kick": "./Foot"}],
     "children": [
        {"name": "Fist", "components": [{"kind": "Collider", "isTrigger": true, "enabled": false}]},
        {"name": "Foot", "components": [{"kind": "Collider", "isTrigger": true, "enabled": false}]}]}
]})";

// The pointers are borrowed from the engine's world and are good only as long as the engine member
// lives.
struct ControlledHero {
    host::Engine engine;
    GameObject* hero = nullptr;
    PlayerScript* player = nullptr;
    Animator* anim = nullptr;
    Collider* fist = nullptr;

    // gtest's ASSERT macros cannot be used in a constructor, so a failed load is reported with
    // EXPECT and the recorded logs.
    ControlledHero() {
        EXPECT_TRUE(engine.loadSceneText(kHeroScene)) << ::testing::PrintToString(engine.recorder().logs);
        hero = engine.world().findByName("Hero");
        player = hero->getComponent<PlayerScript>();
        anim = hero->getComponent<Animator>();
        fist = engine.world().findByPath("/Hero/Fist")->getComponent<Collider>();
        // The scene has no floor, so the grounded flag is set by hand, and before the first frame
        // runs.
        hero->getComponent<CharacterController>()->grounded_ = true;
        engine.frame();
    }
};

TEST(HeroController, DanceEndsWhenAPunchStateIsEntered) {
    ControlledHero s;
    // 450 frames are 7.5 s at 60 frames a second, long enough idle for the dance to have begun.
    s.engine.frames(7 * 60 + 30);
    EXPECT_TRUE(s.anim->getBool("Dance"));
    EXPECT_EQ(s.anim->currentState(), "Dance");
    EXPECT_EQ(s.player->currentState, DiraAnimationStates::Idle);  // the dance counts as idle

    s.player->callMethod("Punch");
    s.engine.frames(3);
    EXPECT_EQ(s.anim->currentState(), "Punch");
    EXPECT_EQ(s.player->currentState, DiraAnimationStates::Punch);
    EXPECT_FALSE(s.anim->getBool("Dance"));
    // An exact zero: the idle time gathered before the punch must be gone, and no new count begun.
    EXPECT_EQ(s.player->timer, 0);
}

TEST(HeroController, PunchAnimationSwitchesTheFistVolume) {
    ControlledHero s;
    s.player->callMethod("Punch");
    // The volume is on for only part of the punch, so every frame is sampled and the results are
    // ORed together.
    bool wasOn = false;
    for (int i = 0; i < 60; ++i) {
        s.engine.frame();
        wasOn |= s.fist->enabled();
    }
    EXPECT_TRUE(wasOn);
    // The whole punch, from switching on to the return to idle, has to fit in the 60 frames.
    EXPECT_FALSE(s.fist->enabled());
    EXPECT_EQ(s.player->currentState, DiraAnimationStates::Idle);
}

TEST(HumanController, SpeedAndAttackOnTheRealController) {
    host::Engine engine;
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Human", "components": [{"kind": "Collider", "shape": "Capsule"}, {"kind": "RigidBody"},
            {"kind": "Animator", "controller": "human"}, {"kind": "HumanScript"}]}
    ]})")) << ::testing::PrintToString(engine.recorder().logs);
    auto* human = engine.world().findByName("Human")->getComponent<HumanScript>();
    auto* anim = engine.world().findByName("Human")->getComponent<Animator>();
    engine.input().setAxis("Vertical", 1);
    engine.frames(10);
    EXPECT_EQ(anim->getFloat("Speed"), 1.0f);
    EXPECT_EQ(anim->getFloat("SpeedN"), 1.0f);
    human->callMethod("Punch");
    engine.frame();
    EXPECT_EQ(anim->currentState(), "Attack");
}

}  // namespace
}  // namespace sc::test
