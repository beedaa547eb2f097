// The free camera rig: turns, pans and zooms by the drag from the press point, per frame.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "hero/RotateCamera.h"
#include "host/engine/engine.h"

namespace sc::test {
namespace {

struct RigScene {
    host::Engine engine;
    GameObject* rig = nullptr;
    RotateCamera* camera = nullptr;

    RigScene() {
        rig = engine.spawn("Rig");
        rig->addComponent<Camera>();
        rig->transform().setPosition({1, 2, 3});
        camera = engine.add<RotateCamera>(rig);
        engine.frame();
    }
    void point(float x, float y) { engine.input().setPointer({x, y, 0}); }
    void press(int button, bool held) { engine.input().setPointerButton(button, held); }
    Transform& t() { return rig->transform(); }
};

constexpr float kW = RotateCamera::kViewWidth, kH = RotateCamera::kViewHeight;

TEST(RotateCameraTest, DragRightTurnsLeftAboutWorldUpEveryFrame) {
    RigScene s;
    s.point(500, 300);
    s.press(0, true);
    s.engine.frame();  // the press: no drag yet
    EXPECT_EQ(s.t().eulerAngles(), (Vec3{0, 0, 0}));
    s.point(500 + 0.25f * kW, 300);
    s.engine.frames(3);  // -0.25 x 4 = -1 degree a frame, held still
    EXPECT_NEAR(s.t().eulerAngles().y, 357, 1e-3);
    EXPECT_EQ(s.t().position(), (Vec3{1, 2, 3}));

    time::setScale(0);  // not scaled by time
    s.engine.frame();
    EXPECT_NEAR(s.t().eulerAngles().y, 356, 1e-3);
    time::setScale(1);

    s.press(0, false);
    s.engine.frames(3);
    EXPECT_NEAR(s.t().eulerAngles().y, 356, 1e-3);
}

TEST(RotateCameraTest, DragUpTurnsAboutItsOwnRightAxis) {
    RigScene s;
    s.point(0, 0);
    s.press(0, true);
    s.engine.frame();
    s.point(0, 0.5f * kH);  // +2 degrees about its right axis: the nose goes down
    s.engine.frame();
    const Vec3 f = s.t().forward();
    EXPECT_NEAR(f.y, -std::sin(2 * kDegToRad), 1e-4);
    EXPECT_NEAR(f.x, 0, 1e-5);
}

TEST(RotateCameraTest, PanAlongItsOwnAxesAndZoomAlongItsFacing) {
    RigScene s;
    s.t().setEulerAngles({0, 90, 0});  // facing +X; its right is -Z
    s.point(100, 100);
    s.press(1, true);
    s.engine.frame();
    s.point(100 + 0.5f * kW, 100 + 0.25f * kH);
    s.engine.frames(2);  // (2, 1, 0) a frame along its own axes
    Vec3 p = s.t().position();
    EXPECT_NEAR(p.x, 1, 1e-4);
    EXPECT_NEAR(p.y, 4, 1e-4);
    EXPECT_NEAR(p.z, -1, 1e-4);
    s.press(1, false);
    s.engine.frame();

    s.press(2, true);  // the zoom takes its own origin here
    s.engine.frame();
    s.point(100 + 0.5f * kW, 100 + 0.25f * kH - 0.5f * kH);  // down: back off, 2 a frame
    s.engine.frames(2);
    p = s.t().position();
    EXPECT_NEAR(p.x, -3, 1e-4);
    EXPECT_NEAR(p.y, 4, 1e-4);
}

TEST(RotateCameraTest, EveryPressTakesTheOriginAnew) {
    RigScene s;
    s.point(0, 0);
    s.press(0, true);
    s.press(1, true);  // both in one frame: one origin, both drags run
    s.engine.frame();
    s.point(0.25f * kW, 0);
    s.engine.frame();
    EXPECT_NEAR(s.t().eulerAngles().y, 359, 1e-3);
    EXPECT_NE(s.t().position(), (Vec3{1, 2, 3}));

    s.press(1, false);
    s.engine.frame();
    const float yaw = s.t().eulerAngles().y;
    s.press(2, true);  // a new press while turning restarts the turn's drag from here
    s.engine.frame();
    EXPECT_NEAR(s.t().eulerAngles().y, yaw, 1e-3);
}

}  // namespace
}  // namespace sc::test
