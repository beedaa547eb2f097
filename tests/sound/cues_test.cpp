// Sounds the presentation adds from what the world shows: steps while the hero runs on a shipped
// level under the stick, and a blow landing when an animator within hearing enters its hit or
// death state.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/sound/sound.h"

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

// A parked car knocked away by the hero's punch lands with a clang of metal; a punch thrown at
// the air beside it does not, though both swing aloud. The level's enemies stand idle (their
// behaviours off, their markers still up) so that no blow of theirs lands meanwhile.
TEST(SoundCues, APunchedParkedCarClangsAndAPunchAtTheAirOnlySwings) {
    host::Engine engine;
    time::setScale(1);
    ASSERT_TRUE(engine.loadScene("Level5"));
    engine.frame();
    GameObject* hero = scene::findWithTag(tags::Player);
    ASSERT_NE(hero, nullptr);
    // The parked car farthest from every enemy, so that no punch of the hero's reaches one.
    GameObject* car = nullptr;
    float clearest = 0;
    for (int i = 1; GameObject* c = scene::findByPath("/Street/Car" + std::to_string(i)); ++i) {
        float nearest = 1e9f;
        for (GameObject* e : scene::findAllWithTag(tags::Enemy))
            nearest = std::min(nearest, distance(e->transform().position(), c->transform().position()));
        if (nearest > clearest) clearest = nearest, car = c;
    }
    ASSERT_NE(car, nullptr);
    for (GameObject* enemy : scene::findAllWithTag(tags::Enemy))
        for (auto& c : enemy->components())
            if (auto* b = dynamic_cast<Behaviour*>(c.get())) b->setEnabled(false);
    auto* burst = car->getComponent<ParticleEffect>();
    ASSERT_NE(burst, nullptr);
    auto punchFrom = [&](Vec3 side, Vec3 facing) {
        hero->transform().setPosition(car->transform().position() + side);
        hero->transform().setRotation(Quat::lookRotation(facing));
        engine.runFor(0.5f);
        engine.recorder().clear();
        engine.click("/Canvas/Controls/PunchButton");
        engine.runFor(1);
    };
    const Vec3 side = car->transform().right() * 1.7f;
    punchFrom(side, side);  // his back to the car
    EXPECT_EQ(burst->timesPlayed(), 0);
    EXPECT_EQ(engine.recorder().countSound("car_hit"), 0) << "a punch at the air";
    EXPECT_EQ(engine.recorder().countSound("swing"), 1) << "a miss is heard too";
    punchFrom(side, -side);
    ASSERT_EQ(burst->timesPlayed(), 1) << "the punch knocks the car away";
    EXPECT_EQ(engine.recorder().countSound("car_hit"), 1);
    EXPECT_EQ(engine.recorder().countSound("swing"), 1);
    EXPECT_EQ(time::scale(), 1.0f) << "the level goes on";
}

// The bus's engine idles while it stands and opens up as the stick drives it; it follows the bus.
TEST(SoundCues, TheBusEngineOpensUpAsTheBusGoesFaster) {
    host::Engine engine;
    time::setScale(1);
    ASSERT_TRUE(engine.loadScene("Level6"));
    engine.frames(5);
    auto* sound = host::SoundSystem::current();
    auto engineVoice = [&]() -> const host::Voice* {
        for (auto& v : sound->voices())
            if (v.clip && v.clip->name() == "bus_engine") return &v;
        return nullptr;
    };
    ASSERT_NE(engineVoice(), nullptr);
    const float idle = engineVoice()->volume;
    EXPECT_TRUE(engineVoice()->spatial);
    engine.input().setAxis(inputs::Vertical, 1);
    engine.runFor(4);
    ASSERT_NE(engineVoice(), nullptr);
    EXPECT_GT(engineVoice()->volume, idle + 0.2f);
    EXPECT_EQ(engine.recorder().countSound("bus_engine"), 1) << "one engine, started once";
}

// Explosions are found among the world's effects as they come and go: one destroyed leaves the
// others heard, each going off once per play, and an effect switched off with its object is not.
TEST(SoundCues, ExplosionsAreHeardAsEffectsComeAndGo) {
    host::Engine engine;
    engine.spawn("Hero")->setTag(std::string(tags::Player));
    auto explosion = [&](const char* name, Vec3 at) {
        GameObject* o = engine.spawn(name);
        o->transform().setPosition(at);
        o->addComponent<Light>();
        return o->addComponent<ParticleEffect>();
    };
    ParticleEffect* first = explosion("Explosion1", {1, 0, 0});
    ParticleEffect* second = explosion("Explosion2", {2, 0, 0});
    ParticleEffect* third = explosion("Explosion3", {3, 0, 0});
    ParticleEffect* flash = explosion("MuzzleFlash", {1, 0, 0});  // a light of its own, not a boom
    engine.frame();
    engine.world().destroyNow(&first->gameObject());
    third->play();
    flash->play();
    engine.frames(3);
    EXPECT_EQ(engine.recorder().countSound("explosion"), 1);
    second->play();
    engine.frame();
    EXPECT_EQ(engine.recorder().countSound("explosion"), 2);
    third->stop();
    engine.frame();
    third->play();
    engine.frame();
    EXPECT_EQ(engine.recorder().countSound("explosion"), 3) << "played again";
    GameObject& holder = second->gameObject();
    second->stop();
    holder.setActive(false);
    second->play();
    engine.frames(2);
    EXPECT_EQ(engine.recorder().countSound("explosion"), 3) << "switched off";
    engine.world().destroyNow(&flash->gameObject());  // moved into the first one's place
    const std::vector<ParticleEffect*>& left = engine.world().particleEffects();
    EXPECT_EQ(left.size(), 2u);
    EXPECT_EQ(std::count(left.begin(), left.end(), second) + std::count(left.begin(), left.end(), third), 2);
}
