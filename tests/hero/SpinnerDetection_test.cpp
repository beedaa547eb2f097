// The detection volume around an enemy starts the close-up when a Spinner flies in.
#include <gtest/gtest.h>

#include "enemies/EnemyScript.h"
#include "frame/frame.h"
#include "hero/SpinnerDetection.h"
#include "host/engine/engine.h"

namespace sc::test {
namespace {

// A living enemy with a trigger volume as its child, an active main camera and, unless withCloseUp
// is false, a close-up camera. The detection is given the main camera and the enemy as it is
// added. The close-up camera is not handed over, so it has to be found by its name, CameraX.
struct DetectionScene {
    host::Engine engine;
    GameObject* mainCam = nullptr;
    GameObject* closeUp = nullptr;
    Camera* closeUpCamera = nullptr;
    EnemyScript* enemy = nullptr;
    GameObject* volume = nullptr;
    SpinnerDetection* detection = nullptr;

    explicit DetectionScene(bool withCloseUp = true) {
        mainCam = engine.spawn("Main Camera");
        mainCam->addComponent<Camera>();
        if (withCloseUp) {
            closeUp = engine.spawn("CameraX");
            closeUpCamera = closeUp->addComponent<Camera>();
            // Only the component is off. The object itself stays active, since an inactive CameraX
            // would not be found, as the last test shows.
            closeUpCamera->setEnabled(false);
        }
        GameObject* body = engine.spawn("Enemy");
        body->setTag("Enemy");
        enemy = engine.add<EnemyScript>(body);
        volume = engine.spawn("Detection", body);
        volume->addComponent<Collider>()->isTrigger = true;
        detection = engine.add<SpinnerDetection>(volume, [&](SpinnerDetection& d) {
            d.mainCam = mainCam;
            d.enemy = enemy;
        });
        engine.frame();
    }
    // Hands the entry straight to the volume, with a new tagged object each time. No frame follows
    // it in these tests, so what they check has to happen during this call.
    void enter(std::string_view tag) {
        GameObject* o = engine.spawn("Thing");
        o->setTag(std::string(tag));
        engine.world().sendTrigger(*volume, *o->addComponent<Collider>(), kTriggerEntered);
    }
};

TEST(SpinnerDetectionTest, SpinnerStartsTheCloseUpWhileTheEnemyLives) {
    DetectionScene s;
    s.enter("Spinner");
    EXPECT_EQ(s.detection->playerCam.get(), s.closeUp);
    EXPECT_TRUE(s.closeUpCamera->enabled());
    EXPECT_FALSE(s.mainCam->activeSelf());
    EXPECT_FLOAT_EQ(time::scale(), 0.2f);
}

TEST(SpinnerDetectionTest, OnlySpinnersAndOnlyWhileTheEnemyLives) {
    struct Case {
        const char* tag;
        bool dead;
        bool hasEnemy;
    };
    // Three wrong tags, then the right tag with a dead enemy and with no enemy at all. The
    // lower-case spinner shows that the tag must match in case too.
    for (Case c : {Case{"Punch", false, true}, Case{"Player", false, true}, Case{"spinner", false, true},
                   Case{"Spinner", true, true}, Case{"Spinner", false, false}}) {
        DetectionScene s;
        s.enemy->death = c.dead;
        // Cleared after the first frame, so the missing enemy is met at the moment of entry.
        if (!c.hasEnemy) s.detection->enemy = nullptr;
        s.enter(c.tag);
        EXPECT_FALSE(s.closeUpCamera->enabled()) << c.tag << " dead=" << c.dead;
        EXPECT_TRUE(s.mainCam->activeSelf()) << c.tag;
        EXPECT_EQ(time::scale(), 1.0f) << c.tag;
    }
}

TEST(SpinnerDetectionTest, NoCloseUpCameraNoChange) {
    DetectionScene s(false);
    s.enter("Spinner");
    EXPECT_TRUE(s.mainCam->activeSelf());
    EXPECT_EQ(time::scale(), 1.0f);
    EXPECT_FALSE(s.detection->playerCam);

    // An inactive "CameraX" is not found either.
    GameObject* hidden = s.engine.spawn("CameraX");
    hidden->setActive(false);
    s.enter("Spinner");
    EXPECT_EQ(time::scale(), 1.0f);
}

}  // namespace
}  // namespace sc::test
