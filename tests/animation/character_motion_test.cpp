// Characters are carried by the root motion of their animation state, through their controller.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "host/core/engine.h"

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

TEST(CharacterMotion, RunningCarriesTheHeroForwardAtTheStatesSpeed) {
    Runner r;
    ASSERT_EQ(r.anim->currentState(), "Idle");
    Vec3 start = r.hero->transform().position();
    r.anim->setBool(params::Run, true);
    r.engine.runFor(1.0f);
    Vec3 moved = r.hero->transform().position() - start;
    EXPECT_NEAR(moved.z, r.anim->rootForwardSpeed(), 1.0f) << "about one second of running";
    EXPECT_NEAR(moved.x, 0, 0.05f);
    EXPECT_NEAR(r.hero->transform().position().y, 0, 0.1f) << "kept on the ground, not sunk into it";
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
