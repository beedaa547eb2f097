// The character controller: grounded on what it stands on, falls off ledges and lands again,
// slides along walls, climbs small steps only, blocks rigid bodies and sets off triggers.
#include "physics/physics_fixture.h"

namespace sc::test {
namespace {

struct Characters : PhysicsScene {
    // A controller whose capsule (radius 0.5, height 2) stands with its feet at `feet`.
    CharacterController* walker(Vec3 feet, std::string name = "Walker") {
        GameObject* o = engine.spawn(std::move(name));
        o->transform().setPosition(feet);
        return o->addComponent<CharacterController>();
    }
    // Walks with `velocity` for `n` frames, as a behaviour would on every frame.
    void walk(CharacterController* cc, Vec3 velocity, int n) {
        for (int i = 0; i < n; ++i) {
            engine.frame();
            cc->simpleMove(velocity);
        }
    }
    Vec3 feet(CharacterController* cc) { return cc->transform().position(); }
};

TEST_F(Characters, StandsOnTheFloorAndWalksAlongIt) {
    floor();
    CharacterController* cc = walker({0, 0.5f, 0});
    walk(cc, {0, 0, 0}, 30);
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(feet(cc).y, 0, 0.01f);

    walk(cc, {2, 0, 0}, 50);  // one second at 2 m/s
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(feet(cc).x, 2, 0.01f);
    EXPECT_NEAR(feet(cc).y, 0, 0.01f);
    EXPECT_EQ(cc->capsuleCenter(), (Vec3{0, 1, 0}));
}

TEST_F(Characters, WalksOffALedgeFallsAndLandsAgain) {
    box("Roof", {0, 4.5f, 0}, {4, 1, 4});  // top at y = 5, edge at x = 2
    floor("Street");
    CharacterController* cc = walker({0, 5, 0});
    walk(cc, {0, 0, 0}, 2);
    ASSERT_TRUE(cc->isGrounded());

    int frames = 0;
    while (cc->isGrounded() && frames < 100) {
        walk(cc, {3, 0, 0}, 1);
        ++frames;
    }
    EXPECT_FALSE(cc->isGrounded());
    EXPECT_GT(feet(cc).x, 2.0f);  // past the edge, where the capsule no longer rests on the roof
    EXPECT_LT(feet(cc).x, 3.0f);

    frames = 0;
    while (!cc->isGrounded() && frames < 200) {
        walk(cc, {0, 0, 0}, 1);
        ++frames;
    }
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_NEAR(feet(cc).y, 0, 0.01f);
    // A five metre fall under gravity takes about a second.
    EXPECT_NEAR(frames * 0.02f, std::sqrt(2 * 5 / 9.81f), 0.1f);
}

TEST_F(Characters, SlidesAlongWallsAndIsStoppedByThem) {
    floor();
    box("Wall", {3, 1.5f, 0}, {1, 3, 20});  // face at x = 2.5
    CharacterController* cc = walker({0, 0, 0});
    walk(cc, {3, 0, 3}, 50);
    EXPECT_NEAR(feet(cc).x, 2.0f, 0.02f);  // radius 0.5 short of the face
    EXPECT_GT(feet(cc).z, 2.5f);           // kept going along it
    EXPECT_TRUE(cc->isGrounded());
}

TEST_F(Characters, ClimbsStepsUpToItsStepOffset) {
    struct Case {
        float rise;
        bool climbs;
    };
    for (Case c : {Case{0.2f, true}, Case{0.6f, false}}) {
        floor();
        GameObject* step = box("Step", {3, c.rise / 2, 0}, {2, c.rise, 4});  // riser at x = 2
        CharacterController* cc = walker({0, 0, 0});
        walk(cc, {2, 0, 0}, 75);
        if (c.climbs) {
            EXPECT_GT(feet(cc).x, 2.5f) << c.rise;
            EXPECT_NEAR(feet(cc).y, c.rise, 0.01f) << c.rise;
        } else {
            EXPECT_NEAR(feet(cc).x, 1.5f, 0.05f) << c.rise;
            EXPECT_NEAR(feet(cc).y, 0, 0.01f) << c.rise;
        }
        EXPECT_TRUE(cc->isGrounded()) << c.rise;
        engine.world().destroyNow(step);
        engine.world().destroyNow(&cc->gameObject());
        engine.world().destroyNow(engine.world().findByName("Floor"));
    }
}

TEST_F(Characters, IsBlockedBySolidBodiesAndBlocksThem) {
    floor();
    GameObject* crate = box("Crate", {3, 0.5f, 0});
    body(crate, 50);
    CharacterController* cc = walker({0, 0, 0});
    walk(cc, {2, 0, 0}, 50);
    EXPECT_NEAR(feet(cc).x, 2.0f, 0.05f);  // stopped at the crate's face

    // A box dropped onto the controller rests on its head.
    GameObject* falling = box("Falling", {2, 5, 0}, {0.5f, 0.5f, 0.5f});
    body(falling);
    walk(cc, {0, 0, 0}, 100);
    EXPECT_NEAR(falling->transform().position().y, 2.25f, 0.05f);
}

TEST_F(Characters, ItsCapsuleSetsOffTriggersAndTouchesTheGround) {
    floor("Ground");
    GameObject* zone = box("Zone", {3, 1, 0}, {1, 2, 1}, true);
    PhysicsProbe* z = probe(zone);
    CharacterController* cc = walker({0, 0, 0}, "Hero");
    PhysicsProbe* h = probe(&cc->gameObject());
    walk(cc, {2, 0, 0}, 75);
    EXPECT_EQ(z->count("enter Hero"), 1);
    EXPECT_GE(z->count("stay Hero"), 5);
    EXPECT_EQ(h->count("enter Zone"), 1);
    EXPECT_EQ(h->count("begin Ground"), 1);
    EXPECT_EQ(h->count("end Ground"), 0);
}

// Rising into something is a touch like any other: a jump into a low ceiling begins a contact
// with it on both sides, and the ceiling stops the rise.
TEST_F(Characters, ALeapIntoACeilingTouchesIt) {
    floor("Ground");
    GameObject* ceiling = box("Ceiling", {0, 3.0f, 0}, {4, 0.5f, 4});
    PhysicsProbe* c = probe(ceiling);
    CharacterController* cc = walker({0, 0, 0}, "Jumper");
    PhysicsProbe* j = probe(&cc->gameObject());
    walk(cc, {}, 5);
    cc->launch(8);
    float top = 0;
    for (int i = 0; i < 40; ++i) {
        walk(cc, {}, 1);
        top = std::max(top, feet(cc).y);
    }
    EXPECT_EQ(j->count("begin Ceiling"), 1);
    EXPECT_EQ(c->count("begin Jumper"), 1);
    EXPECT_LT(top, 0.8f) << "the ceiling's underside, 2.75 m up, stops a 2 m capsule";
    EXPECT_NEAR(feet(cc).y, 0, 0.05f) << "and it falls back to the floor";
}

TEST_F(Characters, FirstMoveFindsAFloorMadeInTheSameFrame) {
    engine.frame();
    floor();
    CharacterController* cc = walker({0, 0, 0});
    cc->simpleMove({1, 0, 0});
    EXPECT_TRUE(cc->isGrounded());
    EXPECT_GE(feet(cc).y, 0.0f);
}

TEST_F(Characters, ControllersBlockOneAnother) {
    floor();
    CharacterController* standing = walker({3, 0, 0}, "Standing");
    CharacterController* cc = walker({0, 0, 0});
    walk(cc, {2, 0, 0}, 50);
    EXPECT_NEAR(feet(cc).x, 2.0f, 0.01f);  // two radii short of the other's axis
    EXPECT_EQ(feet(standing).x, 3.0f);
    EXPECT_NEAR(feet(cc).y, 0, 0.01f);
}

TEST_F(Characters, WalksUpGentleRampsButNotSteepOnes) {
    struct Case {
        float degrees;
        bool climbs;
    };
    for (Case c : {Case{20, true}, Case{60, false}}) {
        GameObject* ground = floor();
        // A long plank tilted about z, rising towards +x from x = 2.
        GameObject* ramp = box("Ramp", {0, 0, 0}, {20, 0.2f, 4});
        float a = c.degrees * kDegToRad;
        ramp->transform().setPosition({2 + 10 * std::cos(a), 10 * std::sin(a) - 0.1f * std::cos(a), 0});
        ramp->transform().setEulerAngles({0, 0, c.degrees});
        CharacterController* cc = walker({0, 0, 0});
        walk(cc, {2, 0, 0}, 100);
        if (c.climbs) {
            EXPECT_GT(feet(cc).y, 0.5f) << c.degrees;
            EXPECT_TRUE(cc->isGrounded()) << c.degrees;
        } else {
            EXPECT_LT(feet(cc).y, 0.35f) << c.degrees;
            EXPECT_LT(feet(cc).x, 2.3f) << c.degrees;
        }
        engine.world().destroyNow(ramp);
        engine.world().destroyNow(ground);
        engine.world().destroyNow(&cc->gameObject());
    }
}

TEST_F(Characters, StandsStillWhileTimeStands) {
    floor();
    CharacterController* cc = walker({0, 3, 0});
    time::setScale(0);
    walk(cc, {5, 0, 5}, 20);
    EXPECT_EQ(feet(cc), (Vec3{0, 3, 0}));
    EXPECT_FALSE(cc->isGrounded());
}

TEST_F(Characters, SwitchedOffControllerDoesNotMove) {
    floor();
    CharacterController* cc = walker({0, 0, 0});
    walk(cc, {}, 2);
    cc->setEnabled(false);
    walk(cc, {5, 0, 0}, 10);
    EXPECT_EQ(feet(cc).x, 0.0f);
}

}  // namespace
}  // namespace sc::test
