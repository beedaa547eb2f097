// The deformable ground: a shell's crater dents the ground's collider as well as its picture.
#include <gtest/gtest.h>

#include "frame/frame.h"
#include "host/engine/engine.h"

using namespace sc;

namespace {

struct Terrain : ::testing::Test {
    host::Engine engine;  // the shipped content: the Bomb and Explosion templates
    float groundAt(float x, float z) {
        auto hit = physics::raycast({x, 8, z}, Vec3::down(), 20);
        return hit ? hit->point.y : -100.0f;
    }
};

TEST_F(Terrain, AShellLeavesADentThatThingsDropInto) {
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Ground", "components": [
            {"kind": "Collider", "shape": "Box", "size": [40, 1, 40], "center": [0, -0.5, 0]},
            {"kind": "TerrainDeformer", "heightCellSize": 0.5}]},
        {"name": "Drop", "template": "Bomb", "position": [3, 6, 2]}]})"));
    auto* ground = scene::findByPath("/Ground")->getComponent<TerrainDeformer>();
    EXPECT_NEAR(groundAt(4, 3), 0, 0.02f);
    engine.runFor(2);
    ASSERT_EQ(ground->craters.size(), 1u);
    // A crater of size 10: 6 m across, 1 m deep at its middle, the ground untouched beyond.
    EXPECT_NEAR(groundAt(3, 2), -1.0f, 0.1f);
    EXPECT_LT(groundAt(4.5f, 2), -0.5f);
    EXPECT_NEAR(groundAt(7, 2), 0, 0.02f);
    EXPECT_NEAR(groundAt(-10, -10), 0, 0.02f);

    // A second shell on the same spot digs no deeper than one, and a ball rolls down into it.
    ground->crater({3, 0.3f, 2}, 10);
    EXPECT_NEAR(groundAt(3, 2), -1.0f, 0.1f);
    GameObject* ball = engine.world().createObject("Ball");
    ball->transform().setPosition({4.5f, 1, 2});
    ball->addComponent<Collider>()->shape = ShapeKind::Sphere;
    ball->addComponent<RigidBody>();
    engine.runFor(3);
    EXPECT_LT(ball->transform().position().y, 0.0f) << "a ball of 0.5 m on flat ground rests at 0.5";
}

}  // namespace
