// Sounds the presentation adds from what the world shows: steps while the hero runs on a shipped
// level under the stick, and a blow landing when an animator within hearing enters its hit or
// death state.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "host/core/engine.h"

using namespace sc;

TEST(SoundCues, TheHeroRunningUnderTheStickStepsInTime) {
    host::Engine engine;
    ASSERT_TRUE(engine.loadScene("Level1"));
    engine.frames(5);
    EXPECT_EQ(engine.recorder().countSound("footstep"), 0) << "standing still";
    engine.input().setAxis("Vertical", 1);
    engine.frames(120);  // two seconds of running
    const int steps = engine.recorder().countSound("footstep");
    EXPECT_GE(steps, 4);
    EXPECT_LE(steps, 8);
}

TEST(SoundCues, ABlowOrAKillWithinHearingLandsWithAHit) {
    host::Engine engine;
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
      {"name": "Hero", "tag": "Player"},
      {"name": "Brawler", "tag": "Enemy", "position": [2, 0, 0], "components": [{"kind": "Animator", "controller": "enemy"}]},
      {"name": "FarAway", "tag": "Enemy", "position": [500, 0, 0], "components": [{"kind": "Animator", "controller": "enemy"}]}
    ]})"));
    engine.frames(2);
    EXPECT_EQ(engine.recorder().countSound("hit"), 0);
    scene::findByPath("/Brawler")->getComponent<Animator>()->play("GotHit");
    scene::findByPath("/FarAway")->getComponent<Animator>()->play("GotHit");
    engine.frames(2);
    EXPECT_EQ(engine.recorder().countSound("hit"), 1) << "only the blow within hearing";
    scene::findByPath("/Brawler")->getComponent<Animator>()->play("Death");
    engine.frames(2);
    EXPECT_EQ(engine.recorder().countSound("hit"), 2) << "the kill lands too";
}
