// Characters are carried by the root motion of their animation state, through their controller.
#include <gtest/gtest.h>

#include <algorithm>

#include "frame/frame.h"
#include "host/engine/engine.h"

using namespace sc;

namespace {

struct Runner {
    host::Engine engine;
    GameObject* hero = nullptr;
    Animator* anim = nullptr;
    CharacterController* cc = nullptr;

    Runner() {
        auto* ground = engine.spawn("Ground");
        ground->setLayer(layers::kGroundNumber);
        auto* box = ground->addComponent<Collider>();
        box->size = {200, 1, 200};
        ground->transform().setPosition({0, -0.5f, 0});
        hero = engine.spawn("Hero");
        hero->transform().setPosition({0, 0.05f, 0});
        cc = hero->addComponent<CharacterController>();
        cc->radius = 0.4f;
        cc->height = 1.8f;
        cc->center = {0, 0.9f, 0};
        anim = hero->addComponent<Animator>();
        anim->controller = "hero";
        anim->applyRootMotion = true;
        // The controller's file is read when the animator becomes live; this one was added live.
        engine.frames(3);
    }
};

}  // namespace

// The run's pace follows how far the stick is pushed (straight ahead here: no camera rides with
// this hero, so the stick's up is the world's forward).
TEST(CharacterMotion, RunningCarriesTheHeroForwardAtTheStatesSpeedTimesThePush) {
    for (float push : {1.0f, 0.5f}) {
        SCOPED_TRACE(push);
        Runner r;
        ASSERT_EQ(r.anim->currentState(), "Idle");
        Vec3 start = r.hero->transform().position();
        r.engine.input().setAxis(inputs::Vertical, push);
        r.anim->setBool(params::Run, true);
        r.engine.runFor(1.0f);
        Vec3 moved = r.hero->transform().position() - start;
        EXPECT_NEAR(moved.z, r.anim->rootForwardSpeed() * push, 1.0f) << "about one second of running";
        EXPECT_NEAR(moved.x, 0, 0.05f);
        EXPECT_NEAR(r.hero->transform().position().y, 0, 0.1f) << "kept on the ground, not sunk into it";
    }
}

// A state with lift throws him up once as he enters it standing; his gravity brings him back.
TEST(CharacterMotion, AJumpStateLiftsTheHeroOnceAndGravityBringsHimDown) {
    Runner r;
    r.engine.runFor(0.5f);
    ASSERT_TRUE(r.cc->isGrounded());
    r.anim->setBool(params::Jump, true);
    float top = 0;
    for (int i = 0; i < 120; ++i) {
        r.engine.frame();
        top = std::max(top, r.hero->transform().position().y);
    }
    EXPECT_GT(top, 2.0f);
    EXPECT_TRUE(r.cc->isGrounded()) << "down again though still in the jump state";
    EXPECT_EQ(r.anim->currentState(), "Jump");
    r.engine.runFor(1.0f);
    EXPECT_NEAR(r.hero->transform().position().y, 0, 0.05f) << "no second lift without a new entry";
}

TEST(CharacterMotion, IdleHeroStandsAndANudgedOneFallsToTheGround) {
    Runner r;
    r.hero->transform().setPosition({0, 3, 0});
    r.engine.runFor(2.0f);
    EXPECT_NEAR(r.hero->transform().position().y, 0, 0.1f);
    EXPECT_TRUE(r.cc->isGrounded());
    Vec3 rest = r.hero->transform().position();
    r.engine.runFor(1.0f);
    EXPECT_LT(distance(rest, r.hero->transform().position()), 0.01f);
}

TEST(CharacterMotion, NothingMovesAtTimeScaleZero) {
    Runner r;
    r.anim->setBool(params::Run, true);
    r.engine.frames(5);
    time::setScale(0);
    Vec3 at = r.hero->transform().position();
    r.engine.frames(30);
    EXPECT_EQ(r.hero->transform().position(), at);
}
