// What every shipped level gives the player besides the fight, played through screen controls
// and the pointer: the task panel that says what the level asks, and looking around the city
// from the pause menu with the free camera rig.
#include <gtest/gtest.h>

#include <string>

#include "enemies/EnemyScript.h"
#include "frame/frame.h"
#include "hero/PlayerScript.h"
#include "host/engine/engine.h"
#include "host/ui/ui.h"

using namespace sc;

namespace {

// A path that finds nothing counts as not shown, just like an object that is switched off, so a
// false answer alone does not prove that the object exists.
bool shown(std::string_view path) {
    GameObject* o = scene::findByPath(path);
    return o && o->activeInHierarchy();
}

class LevelParts : public ::testing::Test {
protected:
    // The time scale is reached through free functions, not through the engine member, and the
    // pause test takes it down to 0, so each test begins by putting it back to 1.
    void SetUp() override { time::setScale(1); }
    // The frame after the click lets its effect show before the caller's next check. A failed
    // ASSERT leaves only this helper, not the test that called it, which goes on with its next
    // line.
    void press(std::string_view path) {
        ASSERT_TRUE(shown(path)) << path;
        engine.click(path);
        engine.frame();
    }
    host::Engine engine;
};

TEST_F(LevelParts, EveryLevelOpensOnItsTaskAndTheButtonClosesIt) {
    const struct {
        int level;
        const char* task;
    } cases[] = {{1, "Beat every enemy"}, {2, "Beat every enemy"}, {3, "No powers here: beat every enemy with your fists"}, {4, "Beat every enemy"},
                 {5, "Beat every enemy"}, {6, "Serve 3 stops"}, {7, "Free the hostage"}, {8, "Beat every enemy"},
                 {9, "Free the hostage"}, {10, "Beat every enemy"}};
    // One engine loads all ten levels in turn, so each panel has to be open again after the
    // previous level's was closed.
    for (auto& c : cases) {
        const std::string level = "Level" + std::to_string(c.level);
        SCOPED_TRACE(level);
        ASSERT_TRUE(engine.loadScene(level));
        engine.frame();
        ASSERT_TRUE(shown("/Canvas/TaskPanel"));
        EXPECT_EQ(scene::findByPath("/Canvas/TaskPanel/Text")->getComponent<TextLabel>()->text, c.task);
        press("/Canvas/TaskPanel/Close");
        EXPECT_FALSE(shown("/Canvas/TaskPanel"));
        EXPECT_EQ(time::scale(), 1.0f) << "the level goes on";
    }
}

TEST_F(LevelParts, ThePauseMenuLooksAroundWithTheFreeCameraAndComesBack) {
    ASSERT_TRUE(engine.loadScene("Level2"));
    engine.frame();
    press("/Canvas/PauseButton");
    press("/Canvas/PauseMenu/Look");
    EXPECT_FALSE(shown("/Canvas/PauseMenu"));
    EXPECT_TRUE(shown("/Canvas/LookBack"));
    GameObject* rig = scene::findByPath("/Hero/FreeCamera");
    ASSERT_TRUE(rig && rig->activeInHierarchy());
    EXPECT_EQ(host::renderingCamera(engine.world()), rig->getComponent<Camera>()) << "the view is the rig's";
    EXPECT_EQ(time::scale(), 0.0f) << "the level stays paused";

    // Dragging to the right turns the view to the left, also while the level is paused.
    const float yaw = rig->transform().eulerAngles().y;
    auto& in = engine.input();
    // The button goes down and a frame runs before the pointer moves, so the 320 units from x 640
    // to 960 are travelled with the button already held.
    in.setPointer({640, 360, 0});
    in.setPointerButton(0, true);
    engine.frame();
    in.setPointer({960, 360, 0});
    engine.frames(10);
    in.setPointerButton(0, false);
    engine.frame();
    // The turn is wrapped into the range from -180 to 180, so crossing 0 degrees does not look
    // like almost a full circle. From 10 to 350 degrees: 340 + 540 = 880, the remainder by 360 is
    // 160, less 180 gives -20, a small turn to the left.
    const float turned = std::fmod(rig->transform().eulerAngles().y - yaw + 540.0f, 360.0f) - 180.0f;
    EXPECT_LT(turned, -5.0f);
    // Holding the second button and dragging up lifts it.
    const float height = rig->transform().position().y;
    // The pointer still rests at y 360 from the first drag, so moving it to 560 is a pull of 200
    // upwards.
    in.setPointerButton(1, true);
    engine.frame();
    in.setPointer({960, 560, 0});
    engine.frames(5);
    in.setPointerButton(1, false);
    engine.frame();
    EXPECT_GT(rig->transform().position().y, height + 1);

    press("/Canvas/LookBack");
    EXPECT_FALSE(rig->activeInHierarchy());
    EXPECT_FALSE(shown("/Canvas/LookBack"));
    EXPECT_TRUE(shown("/Canvas/PauseMenu"));
    EXPECT_NE(host::renderingCamera(engine.world()), rig->getComponent<Camera>());
    press("/Canvas/PauseMenu/Resume");
    EXPECT_EQ(time::scale(), 1.0f);
}

TEST_F(LevelParts, TheLastLevelsAllyThrowsSpinnersDownTheAvenue) {
    ASSERT_TRUE(engine.loadScene("Level10"));
    GameObject* hand = scene::findByPath("/Ally/Thrower/Hand");
    ASSERT_NE(hand, nullptr);
    GameObject* spinner = nullptr;
    // Looks after every frame, for up to 300 of them, and stops at the first sight of a Spinner,
    // so that its starting place is read early in its flight.
    for (int i = 0; i < 60 * 5 && !spinner; ++i) {
        engine.frame();
        spinner = scene::findWithTag(tags::Spinner);
    }
    ASSERT_NE(spinner, nullptr) << "a Spinner is thrown within a few seconds";
    const float from = spinner->transform().position().z;
    engine.runFor(0.5f);
    // The pointer was kept over half a second of play, in which the Spinner could have been
    // destroyed, so it is checked before it is used again.
    ASSERT_TRUE(engine.world().alive(spinner));
    EXPECT_GT(spinner->transform().position().z, from + 3) << "down the avenue, away from him";
}

TEST_F(LevelParts, AGuardWalksBackToTheCrateHeKeeps) {
    ASSERT_TRUE(engine.loadScene("Level8"));
    GameObject* guard = scene::findByPath("/Enemies/CrateGuard");
    GameObject* crate = scene::findByPath("/Street/Crate1");
    ASSERT_TRUE(guard && crate);
    // Measured before any frame has run, so this is the distance the level starts with.
    EXPECT_GT(distance(guard->transform().position(), crate->transform().position()), 5);
    engine.runFor(4);
    EXPECT_LT(distance(guard->transform().position(), crate->transform().position()), 2);
}

// The hero set down `metres` in front of a scene object, facing it, and kept standing.
class FaceOff : public LevelParts {
protected:
    // Returns null when the level, the object or the hero is not found, since an ASSERT cannot be
    // used in a function that returns a value; callers assert on the result. The offset runs along
    // the world's z axis whichever way the object faces: with the object at z 10 and 6 metres, the
    // hero stands at z 16, turned by 180 degrees to look back at it.
    GameObject* faceOff(std::string_view level, std::string_view path, float metres) {
        if (!engine.loadScene(level)) return nullptr;
        GameObject* other = scene::findByPath(path);
        hero = scene::findWithTag(tags::Player);
        if (!other || !hero) return nullptr;
        hero->transform().setPosition(other->transform().position() + Vec3{0, 0, metres});
        hero->transform().setEulerAngles({0, 180, 0});
        engine.frame();
        return other;
    }
    // Needs the hero that faceOff found. Seconds become whole frames at 60 a second, so 0.1 gives
    // 6 frames.
    void stand(float seconds) {
        auto* cc = hero->getComponent<CharacterController>();
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            cc->simpleMove({0, 0, 0});
            engine.frame();
        }
    }
    GameObject* hero = nullptr;
};

TEST_F(FaceOff, ARayGunmanHitsAtOnceAlongItsBarrelAndFallsSilentWhenItFalls) {
    GameObject* gunman = faceOff("Level8", "/Enemies/RayGunman9", 12);
    ASSERT_NE(gunman, nullptr);
    auto* player = hero->getComponent<PlayerScript>();
    auto* line = scene::findByPath("/Enemies/RayGunman9/Surrender/Gun")->getComponent<LineRenderer>();
    bool drawn = false;
    for (int i = 0; i < 60 * 4; ++i) {
        hero->getComponent<CharacterController>()->simpleMove({0, 0, 0});
        engine.frame();
        // Remembers whether the line was on in any frame, because it may be off again by the end;
        // this is why the loop is written out here instead of calling stand.
        drawn = drawn || line->enabled();
    }
    EXPECT_TRUE(drawn) << "each shot draws its line";
    EXPECT_LT(player->currentHealth, 100) << "and hits";
    gunman->getComponent<EnemyScript>()->MagicDeath();
    // Read with no frame between the fall and the reading, so a hit in the following three seconds
    // would show as a difference.
    const int health = player->currentHealth;
    stand(3);
    EXPECT_EQ(player->currentHealth, health) << "a fallen gunman shoots no more";
}

TEST_F(FaceOff, ASpinnerSmashesACrate) {
    GameObject* crate = faceOff("Level4", "/Street/Crate4", 6);
    ASSERT_NE(crate, nullptr);
    engine.click("/Canvas/TaskPanel/Close");
    stand(0.1f);
    engine.click("/Canvas/Controls/SpinnerButton");
    stand(2);
    // Looked up by its path again, because the pointer from before may no longer lead to a living
    // object.
    EXPECT_EQ(scene::findByPath("/Street/Crate4"), nullptr) << "the crate is gone";
}

}  // namespace
