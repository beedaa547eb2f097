// Enemies in a small level, with real physics and the enemies' shipped controllers: the hero
// walks up, gets hit, and hits back.
#include <gtest/gtest.h>

#include "enemies/DiraDetectScript.h"
#include "enemies/DiraEnemyScript.h"
#include "enemies/EnemyScript.h"
#include "frame/frame.h"
#include "hero/PlayerScript.h"
#include "host/engine/engine.h"

using namespace sc;

namespace {

// The three kinds of enemy as a level lays them out, each a single object with its parts.
const char* const kBrawler = R"(
  {"name": "Enemy", "tag": "Enemy", "layer": "Enemy",
   "components": [
     {"kind": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
     {"kind": "RigidBody", "mass": 1, "useGravity": false, "drag": 3, "freezeRotation": true},
     {"kind": "Animator", "controller": "enemy"},
     {"kind": "Renderer", "mesh": "Capsule", "size": [0.8, 1.8, 0.8], "offset": [0, 0.9, 0]},
     {"kind": "MinimapMarker", "color": [1, 0, 0, 1]},
     {"kind": "EnemyScript", "character": "/Hero", "target": "/Hero", "Surrender": "./Surrender",
      "Camerax": "./DeathCam", "MainCam": "/MainCamera", "Punch": "./Fist"}
   ],
   "children": [
     {"name": "Surrender", "tag": "Surrender"},
     {"name": "DeathCam", "active": false, "position": [0, 2.5, -4], "rotation": [20, 0, 0],
      "components": [
        {"kind": "Camera"}
      ]},
     {"name": "Fist", "tag": "EPunch", "position": [0, 1.3, 0.8],
      "components": [
        {"kind": "Collider", "shape": "Sphere", "radius": 0.3, "isTrigger": true, "enabled": false}
      ]},
     {"name": "Detection",
      "components": [
        {"kind": "Collider", "shape": "Sphere", "radius": 12, "isTrigger": true},
        {"kind": "DetectPlayer", "anim": "..", "enemy": "..", "enemyScript": "..", "captain": "/Hero",
         "cc": "/Hero", "distancemin": 1.5, "speed": 4}
      ]}
   ]})";
// Three fields point at the one Muzzle child: gunParticles and gunLight each bind their own
// component there, and bulletShooter uses it as the bullet's starting point. Detection reaches 20
// units while distancemin is 10, so a hero at 8 is both noticed and close enough to be shot at
// without a chase.
const char* const kGunman = R"(
  {"name": "Gunman", "tag": "Enemy", "layer": "Enemy",
   "components": [
     {"kind": "CharacterController", "radius": 0.4, "height": 1.8, "center": [0, 0.9, 0]},
     {"kind": "RigidBody", "mass": 1, "useGravity": false, "drag": 3, "freezeRotation": true},
     {"kind": "Animator", "controller": "gunman"},
     {"kind": "Renderer", "mesh": "Capsule", "size": [0.8, 1.8, 0.8], "offset": [0, 0.9, 0]},
     {"kind": "MinimapMarker", "color": [1, 0.5, 0, 1]},
     {"kind": "EnemyScript", "character": "/Hero", "target": "/Hero", "Surrender": "./Surrender",
      "Camerax": "./DeathCam", "MainCam": "/MainCamera", "Punch": "./Fist", "gunParticles": "./Muzzle",
      "gunLight": "./Muzzle", "bullet": "EnemyBullet", "bulletShooter": "./Muzzle", "shootSpeed": 600}
   ],
   "children": [
     {"name": "Surrender", "tag": "Surrender"},
     {"name": "DeathCam", "active": false, "position": [0, 2.5, -4], "rotation": [20, 0, 0],
      "components": [
        {"kind": "Camera"}
      ]},
     {"name": "Fist", "tag": "EPunch", "position": [0, 1.3, 0.8],
      "components": [
        {"kind": "Collider", "shape": "Sphere", "radius": 0.3, "isTrigger": true, "enabled": false}
      ]},
     {"name": "Muzzle", "position": [0, 1.4, 0.7],
      "components": [
        {"kind": "ParticleEffect", "duration": 0.1, "color": [1, 0.8, 0.3, 1]},
        {"kind": "Light", "enabled": false, "color": [1, 0.8, 0.4, 1], "intensity": 2, "range": 4}
      ]},
     {"name": "Detection",
      "components": [
        {"kind": "Collider", "shape": "Sphere", "radius": 20, "isTrigger": true},
        {"kind": "EnemyShoot", "anim": "..", "enemy": "..", "enemyScript": "..", "captain": "/Hero",
         "cc": "/Hero", "distancemin": 10, "speed": 4}
      ]}
   ]})";
// NavAgent and NavFollow begin disabled, and the giant's test relies on that to see the agent
// switched on. Detection reaches 25 units and distancemin is 3.5, so a hero at 15 is chased and
// one at 3 is punched. The fist, centred 2.2 ahead with radius 0.8, reaches out to 3.0.
const char* const kGiant = R"(
  {"name": "Giant", "tag": "Enemy", "layer": "Enemy",
   "components": [
     {"kind": "CharacterController", "radius": 1.2, "height": 6, "center": [0, 3, 0]},
     {"kind": "RigidBody", "mass": 20, "useGravity": false, "drag": 3, "freezeRotation": true},
     {"kind": "Animator", "controller": "giant"},
     {"kind": "Renderer", "mesh": "Capsule", "size": [2.4, 6, 2.4], "offset": [0, 3, 0]},
     {"kind": "MinimapMarker", "color": [0.6, 0, 0.8, 1]},
     {"kind": "NavAgent", "enabled": false, "speed": 3, "radius": 1.2, "height": 6},
     {"kind": "NavFollow", "enabled": false},
     {"kind": "DiraEnemyScript", "character": "/Hero", "target": "/Hero", "Surrender": "./Surrender",
      "Punch": "./Fist"}
   ],
   "children": [
     {"name": "Surrender", "tag": "Surrender"},
     {"name": "Fist", "tag": "EPunch", "position": [0, 1.2, 2.2],
      "components": [
        {"kind": "Collider", "shape": "Sphere", "radius": 0.8, "isTrigger": true, "enabled": false}
      ]},
     {"name": "Detection",
      "components": [
        {"kind": "Collider", "shape": "Sphere", "radius": 25, "isTrigger": true},
        {"kind": "DiraDetectScript", "enemy": "..", "distancemin": 3.5}
      ]}
   ]})";

// The layout is pasted in as the last root object, so it must be one complete JSON object without
// a trailing comma. Its "/Hero" and "/MainCamera" paths rely on the two objects written before it.
// The hero starts at z 60, beyond the widest detection radius of 25, so no enemy notices him until
// a test moves him.
std::string levelWith(const char* enemy) {
    return R"({"objects": [
  {"name": "Hero", "tag": "Player", "layer": "Hero", "position": [0, 0, 60],
   "components": [{"kind": "CharacterController"}, {"kind": "PlayerScript"}]},
  {"name": "MainCamera", "components": [{"kind": "Camera"}]},
  )" + std::string(enemy) +
           R"(
]})";
}

// Each test gets its own engine and must call load first: the pointers are null until then, and
// placeHero and swing use them unchecked.
struct EnemyInALevel : ::testing::Test {
    host::Engine engine;
    GameObject* hero = nullptr;
    PlayerScript* heroScript = nullptr;
    GameObject* enemy = nullptr;

    // The name has to match the one inside the layout: "Enemy" for the brawler, "Gunman" or
    // "Giant" for the others.
    void load(const char* layout, std::string_view name) {
        ASSERT_TRUE(engine.loadSceneText(levelWith(layout)));
        hero = scene::findByName("Hero");
        heroScript = hero->getComponent<PlayerScript>();
        enemy = scene::findByName(name);
        ASSERT_TRUE(hero && heroScript && enemy);
        // These frames run with the hero still far off, so every test starts from an enemy that
        // has not seen him.
        engine.frames(2);
    }
    // The hero stands on firm ground wherever the test puts him.
    void placeHero(Vec3 at) {
        hero->transform().setPosition(at);
        // The level has no floor for the controller to find, so the flag is set by hand.
        hero->getComponent<CharacterController>()->grounded_ = true;
    }
    // A hero hit volume swung onto the enemy's body for a moment.
    void swing(std::string_view tag) {
        // A new volume for every swing makes each one a fresh contact, rather than one long
        // overlap that would count as a single entry.
        auto* volume = engine.spawn(std::string(tag) + "Volume");
        volume->setTag(std::string(tag));
        auto* c = volume->addComponent<Collider>();
        c->shape = ShapeKind::Sphere;
        c->radius = 0.3f;
        c->isTrigger = true;
        // The position is read anew on each swing, so the blow follows an enemy that has moved.
        // One unit up lies inside the capsule of the small enemies, 1.8 high, and of the giant, 6
        // high.
        volume->transform().setPosition(enemy->transform().position() + Vec3{0, 1, 0});
        // The overlap is found by the physics, not sent by hand, so frames have to run while the
        // volume exists. With the one after its removal, a swing takes four frames.
        engine.frames(3);
        scene::destroy(volume);
        engine.frame();
    }
    // Runs the game until done() holds or the given game time is used up. The condition is tested
    // before each frame, so one that already holds costs no frames, and the game stops on the very
    // frame it comes true.
    template <class F>
    bool within(float seconds, F done) {
        // Time is counted in simulated frames, not by the clock: at a frameTime of 1/30 s, 3
        // seconds are about 90 frames on any machine.
        for (float t = 0; t < seconds; t += engine.options().frameTime) {
            if (done()) return true;
            engine.frame();
        }
        // The last frame run has not been tested yet, so its outcome is looked at here.
        return done();
    }
};

TEST_F(EnemyInALevel, BrawlerFindsTheHeroRunsAtHimAndPunchesHim) {
    load(kBrawler, "Enemy");
    auto* brawler = enemy->getComponent<EnemyScript>();
    EXPECT_EQ(brawler->character.get(), hero);
    EXPECT_EQ(scene::countWithTag(tags::Surrender), 1u);

    placeHero({0, 0, 8});  // inside the detection volume
    // Measured afresh at each call, as the enemy moves while within() runs.
    auto gap = [&] { return distance(enemy->transform().position(), hero->transform().position()); };
    // The limit equals the brawler's distancemin of 1.5, the distance at which it should have
    // closed in.
    ASSERT_TRUE(within(3.0f, [&] { return gap() <= 1.5f; })) << "ran up to the hero";
    // Health is read only after the run, so the loss measured below belongs to the punch.
    const int health = heroScript->currentHealth;
    ASSERT_TRUE(within(2.0f, [&] { return heroScript->currentHealth < health; })) << "and punched him";
    // within() stops at the first frame with lower health, so the loss is exactly one blow's
    // amount.
    EXPECT_EQ(heroScript->currentHealth, health - heroScript->amount);
}

TEST_F(EnemyInALevel, BrawlerFallsToTheHerosPunchAndStopsCounting) {
    load(kBrawler, "Enemy");
    auto* brawler = enemy->getComponent<EnemyScript>();
    swing(tags::HPunch);
    // An HPunch blow takes 10 from the starting 200.
    EXPECT_FLOAT_EQ(brawler->EnemyHealth, 190);
    // A Punch blow ends the fight at once, although 190 health was left.
    swing(tags::Punch);
    EXPECT_TRUE(brawler->death);
    EXPECT_EQ(scene::countWithTag(tags::Surrender), 0u);
    // The marker is gone as soon as the enemy dies, but the animator is given up to a second to
    // reach its Death state.
    EXPECT_TRUE(within(1.0f, [&] { return enemy->getComponent<Animator>()->currentState() == "Death"; }));
}

TEST_F(EnemyInALevel, GunmanShootsTheHeroFromAfarAndTheBulletGoes) {
    load(kGunman, "Gunman");
    placeHero({0, 0, 8});  // within its attack distance: it stands and shoots
    const int health = heroScript->currentHealth;
    ASSERT_TRUE(within(3.0f, [&] { return heroScript->currentHealth < health; }))
        << "a bullet reached the hero";
    EXPECT_EQ(heroScript->currentHealth, health - heroScript->amount);
    // The layout gives no position, so the gunman began at the origin; the exact comparison means
    // it has not moved at all.
    EXPECT_EQ(enemy->transform().position(), Vec3{}) << "a gunman in range stands still";
    // The bullet that hit is gone a moment later; the gunman keeps shooting.
    ASSERT_TRUE(within(0.5f, [&] { return scene::countWithTag(tags::Bullet) == 0; }));
}

TEST_F(EnemyInALevel, GiantStandsToPunchACloseHeroAndDiesAfterTwentyBlows) {
    load(kGiant, "Giant");
    auto* giant = enemy->getComponent<DiraEnemyScript>();
    auto* agent = enemy->getComponent<NavAgent>();
    EXPECT_FALSE(agent->enabled()) << "waits until the hero comes near";

    // 15 is inside the detection radius of 25 but beyond distancemin, so the giant has to run.
    placeHero({0, 0, 15});
    engine.frames(3);
    EXPECT_TRUE(agent->enabled());
    EXPECT_TRUE(enemy->getComponent<Animator>()->getBool(params::Run));

    // 3 is under the giant's distancemin of 3.5, so it stops to punch, and its agent must be off
    // again once the fist has landed.
    placeHero({0, 0, 3});
    const int health = heroScript->currentHealth;
    ASSERT_TRUE(within(3.0f, [&] { return heroScript->currentHealth < health; }))
        << "the giant's fist landed";
    EXPECT_FALSE(agent->enabled());

    // The hero leaves the detection volume first, so the blows are counted without a chase or
    // punches going on.
    placeHero({0, 0, 60});
    engine.frames(3);
    // Even turns use HKick and odd ones Kick, ten of each; death is read once, after the
    // twentieth.
    for (int i = 0; i < 20; ++i) swing(i % 2 ? tags::Kick : tags::HKick);
    EXPECT_TRUE(giant->death);
    EXPECT_EQ(scene::countWithTag(tags::Surrender), 0u);
    // The giant's death must leave game time running at normal speed.
    EXPECT_FLOAT_EQ(time::scale(), 1.0f);
}

}  // namespace
