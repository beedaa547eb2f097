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

// The rigid-body set-up: the human form on a body of its own, with no controller, walks and
// runs where the stick points as it does on a controller, and stands when the stick is let go.
TEST(CharacterMotion, TheHumanFormWalksOnABodyOfItsOwn) {
    host::Engine engine;
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Ground", "layer": 10, "position": [0, -0.5, 0], "components": [{"kind": "Collider", "size": [200, 1, 200]}]},
        {"name": "Human", "tag": "Player", "position": [0, 0.05, 0], "components": [
            {"kind": "Collider", "shape": "Capsule", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
            {"kind": "RigidBody", "mass": 1, "freezeRotation": true},
            {"kind": "Animator", "controller": "human", "applyRootMotion": true},
            {"kind": "HumanScript"}
        ]}
    ]})"));
    engine.frames(30);
    GameObject* human = scene::findByName("Human");
    ASSERT_NE(human, nullptr);
    struct Leg {
        float h, v;
        const char* state;
        float least, most;  // metres covered in a second
    };
    for (const Leg& leg : {Leg{0, 0.4f, "Walk", 1.2f, 2.5f}, Leg{0, 1, "Run", 4.5f, 6.5f}, Leg{0.7f, 0.7f, "Run", 4.5f, 6.5f}}) {
        SCOPED_TRACE(leg.state);
        engine.input().setAxis(inputs::Horizontal, leg.h);
        engine.input().setAxis(inputs::Vertical, leg.v);
        engine.runFor(0.5f);
        const Vec3 from = human->transform().position();
        engine.runFor(1);
        const Vec3 moved = human->transform().position() - from;
        EXPECT_EQ(human->getComponent<Animator>()->currentState(), leg.state);
        EXPECT_GT(Vec3(moved.x, 0, moved.z).length(), leg.least);
        EXPECT_LT(Vec3(moved.x, 0, moved.z).length(), leg.most);
        EXPECT_NEAR(human->transform().position().y, 0, 0.1f) << "on the ground";
        if (leg.h > 0) {
            EXPECT_GT(moved.x, 1.5f) << "towards the stick's right";
        }
    }
    engine.input().setAxis(inputs::Horizontal, 0);
    engine.input().setAxis(inputs::Vertical, 0);
    engine.runFor(0.5f);
    const Vec3 stopped = human->transform().position();
    engine.runFor(0.5f);
    EXPECT_LT(distance(human->transform().position(), stopped), 0.05f) << "and stands";
}
