// The level played on foot as the human form, through the stick and the screen buttons only: it
// walks and runs where the stick points, jumps and lands on the real physics, and its heavy
// blows wear an enemy down.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "enemies/EnemyScript.h"
#include "frame/frame.h"
#include "hero/HumanScript.h"
#include "host/engine/engine.h"

using namespace sc;

namespace {

class HumanLevel : public ::testing::Test {
protected:
    void SetUp() override {
        time::setScale(1);
        ASSERT_TRUE(engine.loadScene("Level3"));
        engine.frame();
        body = scene::findWithTag(tags::Player);
        ASSERT_NE(body, nullptr);
        human = body->getComponent<HumanScript>();
        ASSERT_NE(human, nullptr) << "the level is played as the human form";
        engine.click("/Canvas/TaskPanel/Close");
        engine.frame();
    }
    void stick(float h, float v, float seconds) {
        engine.input().setAxis(inputs::Horizontal, h);
        engine.input().setAxis(inputs::Vertical, v);
        engine.runFor(seconds);
    }
    Vec3 at() const { return body->transform().position(); }
    Vec3 flatForward() const {
        Vec3 f = body->transform().forward();
        return Vec3{f.x, 0, f.z}.normalized();
    }
    host::Engine engine;
    GameObject* body = nullptr;
    HumanScript* human = nullptr;
};

TEST_F(HumanLevel, TheStickWalksRunsAndTurnsIt) {
    const Vec3 start = at();
    stick(0, 0.4f, 1);
    EXPECT_EQ(human->currentState, HumanAnimationStates::Walk);
    const float walked = distance(at(), start);
    EXPECT_GT(walked, 1.2f);
    stick(0, 1, 1);
    EXPECT_EQ(human->currentState, HumanAnimationStates::Run);
    EXPECT_GT(distance(at(), start) - walked, 4) << "running is faster";
    // Up and to the right of the view: it turns that way as it runs.
    const Vec3 before = flatForward();
    stick(1, 1, 1);
    EXPECT_GT(cross(before, flatForward()).y, 0.3f) << "turned to the right";
    stick(0, 0, 0.5f);
    EXPECT_EQ(human->currentState, HumanAnimationStates::Idle);
    EXPECT_NEAR(at().y, 0, 0.05f) << "on its feet on the ground";
}

TEST_F(HumanLevel, TheJumpButtonLiftsItAndItLandsWithItsDust) {
    stick(0, 0, 0.5f);
    ASSERT_TRUE(human->grounded);
    engine.click("/Canvas/Controls/JumpButton");
    float top = 0;
    bool cleared = false;
    for (int i = 0; i < 60 * 3; ++i) {
        engine.frame();
        top = std::max(top, at().y);
        if (top > 0.5f && !engine.world().findByPath("/Hero")->getComponent<Animator>()->getBool("Jump")) {
            cleared = true;
            break;
        }
    }
    EXPECT_GT(top, 1.0f) << "the jump leaves the ground";
    EXPECT_TRUE(cleared) << "landing ends the jump";
    EXPECT_NEAR(at().y, 0, 0.1f);
    EXPECT_TRUE(human->grounded);
    EXPECT_TRUE(scene::findByPath("/Hero/Dust1")->getComponent<ParticleEffect>()->isPlaying());
}

TEST_F(HumanLevel, HeavyBlowsFromThePunchButtonWearAnEnemyDown) {
    GameObject* enemy = scene::findByPath("/Enemies/Enemy1");
    ASSERT_NE(enemy, nullptr);
    auto* script = enemy->getComponent<EnemyScript>();
    // Set down in front of the enemy, facing it.
    body->transform().setPosition(enemy->transform().position() + Vec3{0, 0, 1.6f});
    body->transform().setEulerAngles({0, 180, 0});
    engine.frame();
    const float health = script->EnemyHealth;
    for (int i = 0; i < 12 && !script->death; ++i) {
        engine.click("/Canvas/Controls/PunchButton");
        engine.runFor(0.7f);
    }
    EXPECT_LT(script->EnemyHealth, health);
    EXPECT_TRUE(script->death) << "a few heavy blows fell it";
}

}  // namespace
