/*
 * Checks that Waypoint and Camerainsidebus turn their objects upright towards a target and leave
 * the rotation alone when there is none. The turn is made during a frame, so the tests run at
 * least one after placing objects or changing the target, and only then compare axes or rotations.
 */
#include "city/Waypoint.h"

#include "city/Camerainsidebus.h"
#include "city_fixture.h"

namespace sc::test {
namespace {

class FacingTest : public CityTest {
protected:
    void SetUp() override {
        point = engine.spawn("Point");
        point->transform().setPosition({10, 5, 0});
    }
    // Faces the point, upright: forward at it, right axis level.
    static void expectFacing(const Transform& t, Vec3 at) {
        // The forward axis alone would leave roll free, so the level right axis rules out a tilt
        // and the positive up axis rules out hanging upside down.
        EXPECT_TRUE(near(t.forward(), (at - t.position()).normalized()));
        EXPECT_NEAR(t.right().y, 0.0f, 1e-4f);
        EXPECT_GT(t.up().y, 0.0f);
    }
    GameObject* point = nullptr;
};

TEST_F(FacingTest, PointerFacesItsTargetWithWorldUp) {
    GameObject* o = engine.spawn("Pointer");
    o->transform().setPosition({0, 1, 3});
    auto* w = engine.add<Waypoint>(o, [&](Waypoint& p) { p.target = &point->transform(); });
    engine.frame();
    expectFacing(o->transform(), {10, 5, 0});
    // It follows the target as it moves.
    point->transform().setPosition({-4, 1, 3});
    engine.frame();
    // From {0, 1, 3} the target now lies 4 units along -X at the same height, so forward has to be
    // {-1, 0, 0}.
    expectFacing(o->transform(), {-4, 1, 3});
    // Given a new target by name.
    GameObject* other = engine.spawn("Other");
    other->transform().setPosition({0, 1, 20});
    MethodArg arg;
    arg.placement = other->transform().id();
    EXPECT_TRUE(w->callMethod("lookat", arg));
    engine.frame();
    expectFacing(o->transform(), {0, 1, 20});
}

TEST_F(FacingTest, CameraFacesItsTargetWithWorldUp) {
    GameObject* o = engine.spawn("BusCamera");
    o->transform().setPosition({2, 2, 2});
    engine.add<Camerainsidebus>(o, [&](Camerainsidebus& c) { c.target = &point->transform(); });
    engine.frame();
    expectFacing(o->transform(), {10, 5, 0});
}

// Without a target, or once it is gone, both keep the way they face.
TEST_F(FacingTest, KeepOrientationWithoutATarget) {
    const Quat turned = Quat::euler(10, 70, 0);
    GameObject* a = engine.spawn("Pointer");
    a->transform().setRotation(turned);
    engine.add<Waypoint>(a);
    GameObject* b = engine.spawn("BusCamera");
    b->transform().setRotation(turned);
    engine.add<Camerainsidebus>(b, [&](Camerainsidebus& c) { c.target = &point->transform(); });
    engine.frame();
    // The frame before turned the camera towards the point. Setting the rotation again gives a
    // known start, so a change after the point is destroyed would show up.
    b->transform().setRotation(turned);
    world().destroyNow(point);
    engine.frames(3);
    // Compared without a tolerance, as both rotations must be left exactly as they were set.
    EXPECT_EQ(a->transform().rotation(), turned);
    EXPECT_EQ(b->transform().rotation(), turned);
}

}  // namespace
}  // namespace sc::test
