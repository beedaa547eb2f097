// The lock-on ray of the hero's throw: a "Target" within reach starts the slow-motion close-up.
#include <gtest/gtest.h>

#include <string>

#include "hero/PlayerScript.h"
#include "hero_fixture.h"

namespace sc::test {
namespace {

// The ray starts just in front of the hero's capsule and points along +Z. `extra` is spliced in
// as further scene objects.
std::string lockOnScene(const std::string& extra, bool withCloseUp = true) {
    // The close-up object is active and only its Camera component is off. The piece carries its
    // own trailing comma, so the scene stays valid JSON when it is left out.
    std::string closeUp = withCloseUp ? R"({"name": "CameraX", "components": [{"kind": "Camera", "enabled": false}]},)" : "";
    return R"({"objects": [
        {"name": "Street", "position": [0, -0.5, 0], "components": [{"kind": "Collider", "size": [20, 1, 20]}]},
        {"name": "Main Camera", "components": [{"kind": "Camera"}]},
        )" + closeUp + R"(
        {"name": "Hero", "tag": "Player",
         "components": [{"kind": "CharacterController"}, {"kind": "Animator"},
                        {"kind": "PlayerScript", "rayCaster": "./Aim", "mainCam": "/Main Camera"}],
         "children": [{"name": "Aim", "position": [0, 1, 0.7]}]})" +
           extra + "]}";
}

// A thin board standing across the ray, `distance` metres from its start.
std::string board(const char* name, const char* tag, float distance) {
    // The leading comma lets boards be chained after the hero in the object list. The ray starts
    // at z = 0.7, so a distance of 4.5 puts the board's centre at z = 5.2 and its near face 1 cm
    // closer.
    return std::string(R"(, {"name": ")") + name + R"(", "tag": ")" + tag + R"(", "position": [0, 1, )" +
           std::to_string(0.7f + distance) + R"(], "components": [{"kind": "Collider", "size": [2, 2, 0.02]}]})";
}

// `extra` holds the boards to add, and `locks` says whether the throw is expected to start the
// close-up.
struct LockOnCase {
    const char* name;
    std::string extra;
    bool withCloseUp;
    bool locks;
};

class HeroLockOn : public ::testing::TestWithParam<LockOnCase> {};

// Checks both outcomes in full: a lock changes the cameras and the time scale together, and a
// refusal must leave all of them as they were.
TEST_P(HeroLockOn, ThrowLocksOnOnlyToATargetWithinReach) {
    const LockOnCase& c = GetParam();
    host::Engine engine;
    ASSERT_TRUE(engine.loadSceneText(lockOnScene(c.extra, c.withCloseUp)))
        << ::testing::PrintToString(engine.recorder().logs);
    engine.frames(2);
    auto* player = engine.world().findByName("Hero")->getComponent<PlayerScript>();
    GameObject* mainCam = engine.world().findByPath("/Main Camera");
    player->callMethod("Throw");
    if (c.locks) {
        GameObject* closeUp = engine.world().findByPath("/CameraX");
        EXPECT_EQ(player->playerCam.get(), closeUp);
        EXPECT_TRUE(closeUp->getComponent<Camera>()->enabled());
        EXPECT_TRUE(closeUp->activeSelf());
        EXPECT_FALSE(mainCam->activeSelf());
        // The main camera goes off as a whole object, while the close-up is switched on through
        // its component.
        EXPECT_FLOAT_EQ(time::scale(), 0.2f);
    } else {
        EXPECT_TRUE(mainCam->activeSelf());
        // An earlier case leaves the scale at 0.2, so this also relies on it being back at 1 when
        // the next case starts.
        EXPECT_EQ(time::scale(), 1.0f);
        EXPECT_FALSE(player->playerCam);
        // In the case without a close-up camera the object does not exist, hence the check before
        // using it.
        if (GameObject* closeUp = engine.world().findByPath("/CameraX")) {
            EXPECT_FALSE(closeUp->getComponent<Camera>()->enabled());
        }
    }
}

// The distances 4.5 and 5.5 bracket the reach. The wall at 2 m stands before a target that would
// otherwise lock, so what the ray meets first decides. The last two cases lack a close-up camera
// and a target. The names become part of the test names, so they must be unique and contain no
// spaces.
INSTANTIATE_TEST_SUITE_P(
    Cases, HeroLockOn,
    ::testing::Values(LockOnCase{"TargetInReach", board("Target", "Target", 4.5f), true, true},
                      LockOnCase{"TargetOutOfReach", board("Target", "Target", 5.5f), true, false},
                      LockOnCase{"BlockedByAWall", board("Wall", "Untagged", 2) + board("Target", "Target", 4.5f),
                                 true, false},
                      LockOnCase{"NoCloseUpCamera", board("Target", "Target", 4.5f), false, false},
                      LockOnCase{"NothingThere", "", true, false}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace sc::test
