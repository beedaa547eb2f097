// The effect packages on the headless engine: particle effects that finish or loop, and effect
// objects that switch themselves off.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "host/engine/engine.h"

using namespace sc;

namespace {

struct Effects : ::testing::Test {
    host::Engine engine;  // 60 frames a second
};

}  // namespace

TEST_F(Effects, AnEffectObjectSwitchesItselfOffAfterItsTimeOfGameTime) {
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Blast", "active": false, "components": [{"kind": "SelfDeactivate", "seconds": 0.5}]}]})"));
    auto* blast = scene::findByPath("/Blast");
    engine.frames(60);
    blast->setActive(true);
    engine.frames(29);
    EXPECT_TRUE(blast->activeSelf());
    engine.frames(2);
    EXPECT_FALSE(blast->activeSelf());

    // Each activation counts afresh, and slow motion stretches it.
    time::setScale(0.5f);
    blast->setActive(true);
    engine.frames(58);
    EXPECT_TRUE(blast->activeSelf());
    engine.frames(3);
    EXPECT_FALSE(blast->activeSelf());
}

TEST_F(Effects, ParticleEffectsPlayOnceLoopOrStopWithTheirObject) {
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Burst", "components": [{"kind": "ParticleEffect", "duration": 0.5}]},
        {"name": "Smoke", "active": false, "components": [{"kind": "ParticleEffect", "playOnAwake": true, "loop": true, "duration": 0.5}]}]})"));
    auto* burst = scene::findByPath("/Burst")->getComponent<ParticleEffect>();
    auto* smoke = scene::findByPath("/Smoke")->getComponent<ParticleEffect>();
    EXPECT_FALSE(burst->isPlaying());
    EXPECT_FALSE(smoke->isPlaying()) << "nothing plays on an inactive object";

    burst->play();
    smoke->gameObject().setActive(true);
    EXPECT_TRUE(smoke->isPlaying());
    engine.frames(20);
    burst->stop();
    burst->play();  // stop then play starts again from the beginning
    engine.frames(25);
    EXPECT_TRUE(burst->isPlaying());
    engine.frames(10);
    EXPECT_FALSE(burst->isPlaying()) << "a single burst is over after its duration";
    EXPECT_EQ(burst->timesPlayed(), 2);
    EXPECT_TRUE(smoke->isPlaying()) << "a looping effect runs until stopped";

    smoke->gameObject().setActive(false);
    EXPECT_FALSE(smoke->isPlaying());
}
