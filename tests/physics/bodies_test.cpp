// Rigid bodies: forces act for one step in the continuous mode, drag and gravity, and the
// object's placement follows its body.
#include "physics/physics_fixture.h"

namespace sc::test {
namespace {

using Bodies = PhysicsScene;

TEST_F(Bodies, ForceActsForOneStepOnly) {
    struct Case {
        float mass, force, speed;
    };
    // The expected speed is force times the 0.02 s step divided by mass: 100 * 0.02 / 2 = 1 and 10
    // * 0.02 / 0.5 = 0.4.
    for (Case c : {Case{1, 100, 2}, Case{2, 100, 1}, Case{0.5f, 10, 0.4f}}) {
        GameObject* o = box("Crate", {0, 10, 0});
        RigidBody* rb = body(o, c.mass, false);
        rb->addForce({c.force, 0, 0});
        steps(1);
        EXPECT_NEAR(rb->velocity().x, c.speed, 1e-4f) << "mass " << c.mass;
        // The force is spent: another step keeps the speed instead of adding to it.
        steps(1);
        EXPECT_NEAR(rb->velocity().x, c.speed, 1e-4f) << "mass " << c.mass;
        // Both steps move the body at the full speed, so the force changes the velocity before the
        // position is advanced: at 2 m/s that makes 0.08 m.
        EXPECT_NEAR(o->transform().position().x, 2 * c.speed * 0.02f, 1e-4f);
        // Removed so that the next case's crate does not spawn inside this one.
        engine.world().destroyNow(o);
    }
}

TEST_F(Bodies, ForcesAddedInOneFrameAddUp) {
    RigidBody* rb = body(box("Crate", {0, 10, 0}), 1, false);
    rb->addForce({50, 0, 0});
    rb->addForce({50, 0, 0});
    steps(1);
    EXPECT_NEAR(rb->velocity().x, 2.0f, 1e-4f);
}

TEST_F(Bodies, DragTakesItsShareOfSpeedEachStep) {
    RigidBody* rb = body(box("Crate", {0, 10, 0}), 1, false);
    rb->drag = 1;
    rb->setVelocity({10, 0, 0});
    steps(1);
    // Drag is a linear cut per step, 10 to 9.8. Exponential decay would give 9.802, which the
    // tolerance of 0.001 tells apart.
    EXPECT_NEAR(rb->velocity().x, 10 * (1 - 0.02f), 1e-3f);
}

TEST_F(Bodies, FallsAndComesToRestOnTheFloor) {
    floor();
    GameObject* o = box("Crate", {0, 3, 0});
    body(o);
    // Three seconds, while the 2.5 m drop takes about 0.7, so the rest is time to settle.
    steps(150);
    EXPECT_NEAR(o->transform().position().y, 0.5f, 0.02f);
    EXPECT_NEAR(o->transform().position().x, 0.0f, 0.01f);
}

TEST_F(Bodies, WithoutAColliderStillFallsAndTakesForces) {
    GameObject* o = engine.spawn("Ghost");
    RigidBody* rb = body(o);
    steps(10);
    EXPECT_LT(o->transform().position().y, -0.1f);
    // Ten steps of gravity give about -1.96 m/s.
    EXPECT_LT(rb->velocity().y, -1.0f);
}

TEST_F(Bodies, MovingTheObjectPutsTheBodyThere) {
    floor();
    GameObject* o = box("Crate", {0, 0.5f, 0});
    RigidBody* rb = body(o);
    steps(5);
    o->transform().setPosition({20, 5, 0});
    steps(1);
    EXPECT_NEAR(o->transform().position().x, 20, 1e-3f);
    // One step of falling from rest costs only about 4 mm of height.
    EXPECT_GT(o->transform().position().y, 4.9f);
    EXPECT_LT(rb->velocity().y, 0.0f);  // falling again from there
}

TEST_F(Bodies, NothingMovesWhileTimeStands) {
    GameObject* o = box("Crate", {0, 10, 0});
    RigidBody* rb = body(o);
    rb->setVelocity({1, 0, 0});
    time::setScale(0);
    // Added while no step can run, so it has to be held over. When time resumes it gives 100 *
    // 0.02 = 2 m/s, less 0.196 from gravity in that same step.
    rb->addForce({0, 100, 0});
    steps(20);
    EXPECT_EQ(o->transform().position(), (Vec3{0, 10, 0}));
    time::setScale(1);
    steps(1);
    // The force waited for the next step and acted once.
    EXPECT_NEAR(rb->velocity().y, 2 - 9.81f * 0.02f, 1e-3f);
}

TEST_F(Bodies, InactiveBodyStaysPutAndResumesWhereItWas) {
    GameObject* o = box("Crate", {0, 10, 0});
    body(o);
    o->setActive(false);
    steps(10);
    // Compared exactly, since an inactive body must not be stepped at all, not even by a rounding
    // error.
    EXPECT_EQ(o->transform().position(), (Vec3{0, 10, 0}));
    o->setActive(true);
    steps(10);
    EXPECT_LT(o->transform().position().y, 10.0f);
}

TEST_F(Bodies, FrozenRotationKeepsTheObjectUpright) {
    floor();
    GameObject* o = box("Crate", {0, 2, 0});
    RigidBody* rb = body(o);
    rb->freezeRotation = true;
    o->transform().setEulerAngles({0, 0, 0});
    rb->setVelocity({3, 0, 0});
    rb->addForce({0, 0, 0});
    steps(100);
    Vec3 e = o->transform().eulerAngles();
    // Angles may read just below 360 instead of just below 0. Taking the smaller of e and 360 - e
    // turns 359.9995 into 0.0005, so a tiny tilt either way passes.
    EXPECT_NEAR(std::min(e.x, 360 - e.x), 0, 1e-3f);
    EXPECT_NEAR(std::min(e.z, 360 - e.z), 0, 1e-3f);
}

}  // namespace
}  // namespace sc::test
