// The climb and descend buttons of flight mode.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "hero/FlyDown.h"
#include "hero/FlyUpScript.h"
#include "hero_fixture.h"
#include "host/engine/engine.h"
#include "missions/GameManager.h"

namespace sc::test {
namespace {

// The hero under a parent lifted 10 m, so that local and world heights differ.
struct FlightScene {
    host::Engine engine;
    GameObject* rig = nullptr;
    GameObject* hero = nullptr;
    FlyUpScript* up = nullptr;
    FlyDown* down = nullptr;

    explicit FlightScene(float localHeight) {
        rig = engine.spawn("Rig");
        rig->transform().setPosition({0, 10, 0});
        hero = engine.spawn("Hero", rig);
        hero->transform().setLocalPosition({0, localHeight, 0});
        up = engine.add<FlyUpScript>(engine.spawn("ClimbButton"), [&](FlyUpScript& f) { f.tron = &hero->transform(); });
        down = engine.add<FlyDown>(engine.spawn("DescendButton"), [&](FlyDown& f) { f.tron = &hero->transform(); });
        engine.frame();
    }
    float height() const { return hero->transform().localPosition().y; }
};

constexpr float kStep = 100.0f / 60.0f;  // one frame at the default speed

TEST(FlyUp, ClimbsWhileHeldAndStopsOnceNotBelowTheCeiling) {
    FlightScene s(74.9f);
    s.up->callMethod("buttonpress");
    s.engine.frame();
    EXPECT_NEAR(s.height(), 74.9f + kStep, 1e-3);  // the last step may overshoot
    s.engine.frames(5);
    EXPECT_NEAR(s.height(), 74.9f + kStep, 1e-3);
}

TEST(FlyUp, ClimbsAlongItsOwnUpAxisAtTheSetSpeed) {
    FlightScene s(0);
    s.hero->transform().setLocalEulerAngles({0, 0, 90});  // lying on its side: own up is world -X
    s.up->upSpeed = 60;
    s.up->callMethod("buttonpress");
    s.engine.frames(30);
    EXPECT_NEAR(s.hero->transform().position().x, -30, 1e-2);
    EXPECT_NEAR(s.height(), 0, 1e-3);
}

TEST(FlyUp, NothingAfterReleaseOrWhilePaused) {
    FlightScene s(0);
    s.up->callMethod("buttonpress");
    s.engine.frames(6);
    const float reached = s.height();
    EXPECT_NEAR(reached, 6 * kStep, 1e-3);
    time::setScale(0);
    s.engine.frames(10);
    EXPECT_EQ(s.height(), reached);
    time::setScale(1);
    s.up->callMethod("buttonpressN");
    s.engine.frames(10);
    EXPECT_EQ(s.height(), reached);
}

TEST(FlyDownTest, DescendsToTheLowerLimitWithoutAFloor) {
    FlightScene s(-39);
    EXPECT_FALSE(s.down->grounded);
    s.down->callMethod("buttonpress");
    s.engine.frame();
    EXPECT_NEAR(s.height(), -39 - kStep, 1e-3);
    s.engine.frames(5);
    EXPECT_NEAR(s.height(), -39 - kStep, 1e-3);
    s.down->callMethod("buttonpressN");
    s.hero->transform().setLocalPosition({0, 0, 0});
    s.engine.frames(5);
    EXPECT_EQ(s.height(), 0);
}

// A slab under the hero (world height 10): its top `gap` metres below.
GameObject* slabBelow(host::Engine& engine, const char* tag, float gap) {
    GameObject* slab = engine.spawn("Slab");
    slab->setTag(tag);
    slab->transform().setPosition({0, 10 - gap - 0.5f, 0});
    slab->addComponent<Collider>()->size = {4, 1, 4};
    return slab;
}

TEST(FlyDownTest, StopsOverAFloorWithinReach) {
    struct Case {
        const char* tag;
        float gap;
        bool stops;
    };
    for (Case c : {Case{"Floor", 1.5f, true}, Case{"Floor", 2.5f, false}, Case{"Untagged", 1.5f, false}}) {
        FlightScene s(0);
        slabBelow(s.engine, c.tag, c.gap);
        s.engine.frame();
        EXPECT_EQ(s.down->grounded, c.stops) << c.tag << " " << c.gap;
        s.down->callMethod("buttonpress");
        s.engine.frame();
        if (c.stops) EXPECT_EQ(s.height(), 0) << c.tag << " " << c.gap;
        else EXPECT_LT(s.height(), 0) << c.tag << " " << c.gap;
    }
}

TEST(FlyDownTest, NothingWhilePaused) {
    FlightScene s(0);
    s.down->callMethod("buttonpress");
    time::setScale(0);
    s.engine.frames(10);
    EXPECT_EQ(s.height(), 0);
    time::setScale(1);
}

TEST(FlightButtons, MissingTransformIsSkipped) {
    host::Engine engine;
    auto* up = engine.add<FlyUpScript>(engine.spawn("Climb"));
    auto* down = engine.add<FlyDown>(engine.spawn("Descend"));
    up->buttonpress();
    down->buttonpress();
    engine.frames(3);
    EXPECT_FALSE(down->grounded);
}

// The flight button goes through the level behaviour; while it flies, the hero's on-foot
// airborne rules leave "Jump" and the take-off button as take-off found them.
TEST(FlightMode, TakeOffFreezesTheOnFootAirborneRulesUntilLanding) {
    HeroScene s;
    s.build();
    auto* gm = s.engine.add<GameManager>(s.engine.spawn("GameManager"), [&](GameManager& g) {
        g.playerScript = s.player;
        g.anim = s.anim;
        g.time = 1000;  // no countdown defeat during the test
    });
    s.engine.frame();
    gm->callMethod("flyFunction");
    EXPECT_TRUE(s.player->flying);
    EXPECT_TRUE(s.param("Fly"));

    s.cc->grounded_ = false;  // up in the air
    s.engine.frames(3);
    EXPECT_FALSE(s.param("Jump"));
    EXPECT_FALSE(s.flyingButton->activeSelf());

    gm->callMethod("flyFunction");
    EXPECT_FALSE(s.player->flying);
    s.engine.frame();  // landing hands the airborne rules back
    EXPECT_TRUE(s.param("Jump"));
    EXPECT_TRUE(s.flyingButton->activeSelf());
}

}  // namespace
}  // namespace sc::test
