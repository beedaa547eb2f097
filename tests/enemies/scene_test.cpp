// Enemies as scene files describe them: fields bound by name and path, then a fight.
#include <gtest/gtest.h>

#include "enemies/DetectPlayer.h"
#include "enemies/EnemyScript.h"
#include "frame/frame.h"
#include "host/engine/engine.h"

using namespace sc;

namespace {

// Loads a one-enemy scene from JSON text and checks that references and numbers written there
// arrive in the components' fields, then calls the enemy's attack, shot and death directly. The
// scene builder takes an optional extra field for the EnemyScript, which the second test uses to
// show that a scene naming a code-only field is refused. Paths starting with a slash are looked up
// from the root, "./" names a child and ".." the parent.
std::string brawlerScene(std::string_view extraEnemyField = "") {
    return R"({"objects": [
  {"name": "Hero", "tag": "Player", "position": [0, 0, 50], "components": [{"kind": "Collider"}]},
  {"name": "MainCamera", "components": [{"kind": "Camera"}]},
  {"name": "Brawler", "components": [
     {"kind": "RigidBody", "useGravity": false},
     {"kind": "Animator"},
     {"kind": "MinimapMarker"},
     {"kind": "EnemyScript", "character": "/Hero", "target": "/Hero", "Surrender": "./Surrender",
      "Camerax": "./DeathCam", "MainCam": "/MainCamera", "Punch": "./PunchVolume", "heroStates": 2,
      "bullet": "EnemyBullet", "bulletShooter": "./Muzzle", "shootSpeed": 300)" +
           std::string(extraEnemyField) + R"(}],
   "children": [
     {"name": "Surrender", "tag": "Surrender"},
     {"name": "DeathCam", "active": false, "components": [{"kind": "Camera"}]},
     {"name": "PunchVolume", "tag": "EPunch",
      "components": [{"kind": "Collider", "isTrigger": true, "enabled": false}]},
     {"name": "Muzzle", "position": [0, 1.5, 0.5]},
     {"name": "Detection", "components": [
        {"kind": "DetectPlayer", "anim": "..", "enemy": "..", "enemyScript": "..", "captain": "/Hero",
         "distancemin": 1.5, "speed": 4}]}
   ]}
]})";
}

TEST(EnemyScene, FieldsBindByNameAndPathAndTheEnemyFights) {
    host::Engine engine;
    ASSERT_TRUE(engine.loadSceneText(brawlerScene()));
    auto* brawler = scene::findByName("Brawler");
    ASSERT_TRUE(brawler);
    auto* enemy = brawler->getComponent<EnemyScript>();
    auto* detect = brawler->findChild("Detection")->getComponent<DetectPlayer>();
    ASSERT_TRUE(enemy && detect);
    EXPECT_EQ(enemy->character.get(), scene::findByName("Hero"));
    EXPECT_EQ(enemy->Surrender.get(), brawler->findChild("Surrender"));
    EXPECT_EQ(enemy->MainCam.get(), scene::findByName("MainCamera"));
    // The scene stores the number 2, which has to arrive as the enum value Run.
    EXPECT_EQ(enemy->heroStates, DiraAnimationStates::Run);
    EXPECT_FLOAT_EQ(enemy->shootSpeed, 300);
    // The scene gives no EnemyHealth, so 200 is the component's own value.
    EXPECT_FLOAT_EQ(enemy->EnemyHealth, 200);
    // Both anim and enemyScript are written as ".." in the scene; the field's type decides which
    // component of the parent is bound.
    EXPECT_EQ(detect->anim.get(), brawler->getComponent<Animator>());
    EXPECT_EQ(detect->enemyScript.get(), enemy);
    EXPECT_FLOAT_EQ(detect->distancemin, 1.5f);

    engine.frame();
    enemy->EnemyAttack();
    // The scene stores this collider disabled, so finding it enabled shows that the attack
    // switched it on.
    EXPECT_TRUE(brawler->findChild("PunchVolume")->getComponent<Collider>()->enabled());
    enemy->Shoot();
    EXPECT_EQ(scene::countWithTag(tags::Bullet), 1u);
    // Attacking and shooting leave the Surrender marker alone; it goes only with the death below,
    // and is gone without another frame being run.
    EXPECT_EQ(scene::countWithTag(tags::Surrender), 1u);
    enemy->MagicDeath();
    EXPECT_EQ(scene::countWithTag(tags::Surrender), 0u);
}

TEST(EnemyScene, FieldsOnlyCodeWritesCannotBeSetByAScene) {
    host::Engine engine;
    // The text is spliced in straight after the shootSpeed value, inside the EnemyScript object,
    // so it has to bring its own leading comma.
    EXPECT_FALSE(engine.loadSceneText(brawlerScene(R"(, "startingHealth": 5)")));
    bool named = false;
    // Any log line may carry the name; the wording of the message is left free.
    for (auto& line : engine.recorder().logs) named |= line.find("startingHealth") != std::string::npos;
    EXPECT_TRUE(named);
}

}  // namespace
