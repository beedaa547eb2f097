// Enemy guns on the real host: projectile shots, bullets, the ray gun and the punch volume.
#include "enemies/AnimationEvents.h"
#include "enemies/BulletScript.h"
#include "enemies/EnemyScript.h"
#include "enemies/GunShoot.h"
#include "enemies/enemy_fixture.h"
#include "hero/PlayerScript.h"
#include "host/scene/content.h"

using namespace sc;

namespace {

// Names the two scripts that answer the same shooting and punching calls, and serves as the
// parameter that runs each shared test on both.
enum class Gun { EnemyScript, AnimationEvents };

// A gunman with a separate muzzle object. The script is held as a plain Behaviour and called by
// method name, so one test body serves both kinds of gun.
struct Gunfire : sc::testing::EnemyArena {
    GameObject* owner = nullptr;
    GameObject* muzzle = nullptr;
    ParticleEffect* flash = nullptr;
    Light* light = nullptr;
    Behaviour* gun = nullptr;

    TemplateRef bulletTemplate() { return TemplateRef{engine.content().findTemplate("EnemyBullet")}; }

    // A gun of either kind whose muzzle stands at (2, 1, 0) looking along +x.
    void build(Gun kind, float shootSpeed) {
        // The owner and the muzzle are separate objects, so a bullet's starting place and heading
        // show that they come from the muzzle and not from the gunman.
        owner = engine.spawn("Gunman");
        muzzle = engine.spawn("Muzzle", owner);
        muzzle->transform().setPosition({2, 1, 0});
        muzzle->transform().setEulerAngles({0, 90, 0});
        flash = muzzle->addComponent<ParticleEffect>();
        light = muzzle->addComponent<Light>();
        // Off at the start, so a lit light can only come from a call made by the test.
        light->setEnabled(false);
        // Generic because the two scripts share no typed base with these fields; both must keep
        // the same five field names for this to compile.
        auto configure = [&](auto& g) {
            g.gunParticles = flash;
            g.gunLight = light;
            g.bullet = bulletTemplate();
            g.bulletShooter = muzzle;
            g.shootSpeed = shootSpeed;
        };
        if (kind == Gun::EnemyScript)
            gun = engine.add<EnemyScript>(owner, configure);
        else
            gun = engine.add<AnimationEvents>(owner, configure);
        engine.frame();
    }
    // Searches the whole world by tag, so the counts hold only while nothing else in the test
    // makes bullets.
    std::vector<GameObject*> bullets() const { return scene::findAllWithTag(tags::Bullet); }
};

struct ProjectileGuns : Gunfire, ::testing::WithParamInterface<Gun> {};

TEST_P(ProjectileGuns, AShotFlashesLightsAndLaunchesANewBulletFromTheMuzzle) {
    ASSERT_TRUE(bulletTemplate());
    build(GetParam(), 500);
    ASSERT_TRUE(gun->callMethod("Shoot"));
    EXPECT_EQ(flash->timesPlayed(), 1);
    EXPECT_TRUE(flash->isPlaying());
    EXPECT_TRUE(light->enabled());
    ASSERT_EQ(bullets().size(), 1u);
    GameObject* shot = bullets()[0];
    EXPECT_NEAR(distance(shot->transform().position(), {2, 1, 0}), 0, 1e-4f);
    EXPECT_GT(dot(shot->transform().forward(), Vec3::right()), 0.999f);

    engine.frames(2);
    const Vec3 v = shot->getComponent<RigidBody>()->velocity();
    // A force acting for one step adds force times step to a bullet of unit mass. With a step of
    // 0.02 seconds, for example, 500 gives a speed of 10, where an impulse would give 500.
    EXPECT_NEAR(v.x, 500 * time::fixedStep(), 0.5f) << "one step of force, not an impulse";
    EXPECT_NEAR(v.y, 0, 1e-3f);

    gun->callMethod("Shoot");
    gun->callMethod("Shoot");
    EXPECT_EQ(bullets().size(), 3u) << "every shot is a bullet of its own";
    EXPECT_EQ(flash->timesPlayed(), 3);
}

TEST_P(ProjectileGuns, TheLightStaysOnHalfASecondAfterAShot) {
    build(GetParam(), 0);
    gun->callMethod("Shoot");
    // The two waits bracket the half second: still lit at 0.45, dark by 0.55.
    engine.runFor(0.45f);
    EXPECT_TRUE(light->enabled());
    engine.runFor(0.1f);
    EXPECT_FALSE(light->enabled());
}

TEST_P(ProjectileGuns, WithoutALaunchForceTheBulletIsNotPushed) {
    build(GetParam(), 0);
    gun->callMethod("Shoot");
    engine.frames(3);
    ASSERT_EQ(bullets().size(), 1u);
    // The full length is checked, so gravity must not move the bullet either.
    EXPECT_NEAR(bullets()[0]->getComponent<RigidBody>()->velocity().length(), 0, 1e-4f);
}

TEST_P(ProjectileGuns, MissingPartsSkipOnlyTheirOwnStep) {
    build(GetParam(), 500);
    // Takes a null pointer because the gun is one of two types: one of the casts below fails and
    // its call does nothing.
    auto forget = [](auto* g) {
        if (!g) return;
        g->bulletShooter.reset();
        g->gunParticles.reset();
    };
    forget(dynamic_cast<EnemyScript*>(gun));
    forget(dynamic_cast<AnimationEvents*>(gun));
    gun->callMethod("Shoot");
    EXPECT_EQ(flash->timesPlayed(), 0);
    // The light was left in place, so it must still come on and go out by itself although the
    // flash and muzzle are gone.
    EXPECT_TRUE(light->enabled());
    EXPECT_TRUE(bullets().empty()) << "no muzzle, no bullet";
    engine.runFor(0.6f);
    EXPECT_FALSE(light->enabled());
}

TEST_P(ProjectileGuns, PunchVolumeIsSwitchedByTheAttackCalls) {
    build(GetParam(), 0);
    auto* volume = engine.spawn("PunchVolume", owner);
    auto* collider = volume->addComponent<Collider>();
    collider->isTrigger = true;
    collider->setEnabled(false);
    if (auto* g = dynamic_cast<EnemyScript*>(gun)) g->Punch = volume;
    if (auto* a = dynamic_cast<AnimationEvents*>(gun)) a->Punch = volume;
    // Calling twice tells switching on from toggling: a toggle would be off again after the second
    // call.
    for (int twice = 0; twice < 2; ++twice) {
        gun->callMethod("EnemyAttack");
        EXPECT_TRUE(collider->enabled());
    }
    for (int twice = 0; twice < 2; ++twice) {
        gun->callMethod("EnemyAttackOff");
        EXPECT_FALSE(collider->enabled());
    }
}

// The parameterised tests above run only through this line, once for each kind of gun.
INSTANTIATE_TEST_SUITE_P(Enemies, ProjectileGuns, ::testing::Values(Gun::EnemyScript, Gun::AnimationEvents),
                         [](const auto& info) {
                             // Becomes the suffix of the test's name, so it must be unique and
                             // made of letters, digits or underscores. Without a generator the
                             // suffix would be a bare index.
                             return info.param == Gun::EnemyScript ? "EnemyScript" : "AnimationEvents";
                         });

TEST_F(Gunfire, FinalShootTurnsTheLightOffAfterAFifthOfASecond) {
    build(Gun::EnemyScript, 0);
    gun->callMethod("FinalShoot");
    EXPECT_TRUE(light->enabled());
    // Lit at 0.15 and dark by 0.25 seconds. The second check would fail if this call used the half
    // second of an ordinary shot.
    engine.runFor(0.15f);
    EXPECT_TRUE(light->enabled());
    engine.runFor(0.1f);
    EXPECT_FALSE(light->enabled());
}

// The model has no rigid body of its own, so the script must find the one on its parent. Blows are
// sent to the model, where the script sits.
TEST_F(Gunfire, ModelEventsFindTheBodyAboveAndNoteOnlyHeavyPunches) {
    auto* enemy = engine.spawn("Enemy");
    auto* body = enemy->addComponent<RigidBody>();
    auto* model = engine.spawn("Model", enemy);
    auto* events = engine.add<AnimationEvents>(model);
    engine.frame();
    EXPECT_EQ(events->rigi.get(), body);

    for (auto tag : {tags::Punch, tags::Kick, tags::HKick, tags::EPunch}) blow(model, tag);
    EXPECT_EQ(engine.recorder().countLog("Player hit"), 0);
    blow(model, tags::HPunch);
    EXPECT_EQ(engine.recorder().countLog("Player hit"), 1);
}

TEST_F(Gunfire, BulletGoesAMomentAfterTouchingTheHeroAndAfterItsLifetimeOtherwise) {
    auto* hitsHero = scene::clone(bulletTemplate(), {0, 0, 500}, Quat::identity());
    auto* hitsWall = scene::clone(bulletTemplate(), {0, 0, 600}, Quat::identity());
    ASSERT_TRUE(hitsHero && hitsWall);
    engine.frame();
    // These references turn false once their bullets are destroyed. The raw pointers would dangle
    // then, so the later checks use only the references.
    Ref<GameObject> first = hitsHero, second = hitsWall;
    auto* burst = hitsHero->getComponent<ParticleEffect>();

    touch(hitsHero, hero);
    touch(hitsWall, striker("Wall", false));
    EXPECT_EQ(burst->timesPlayed(), 1);
    EXPECT_FALSE(hitsWall->getComponent<ParticleEffect>()->isPlaying());
    // The bullet that touched the hero is still there after 0.03 seconds and gone by 0.08.
    engine.runFor(0.03f);
    EXPECT_TRUE(first);
    engine.runFor(0.05f);
    EXPECT_FALSE(first);
    // Waits add up from the cloning: the wall's bullet is alive at about 1.08 seconds and gone by
    // about 6.08.
    engine.runFor(1.0f);
    EXPECT_TRUE(second) << "a wall does not remove it";
    engine.runFor(5.0f);
    EXPECT_FALSE(second) << "the template's lifetime does, so that misses do not pile up";
}

// A gun at z = -200, so that the arena's hero at z = 10 lies beyond its range of 100 until a test
// moves him.
struct RayGun : sc::testing::EnemyArena {
    GameObject* gunObject = nullptr;
    GunShoot* gun = nullptr;
    LineRenderer* line = nullptr;
    Light* light = nullptr;

    void SetUp() override {
        EnemyArena::SetUp();
        gunObject = engine.spawn("RayGun");
        gunObject->transform().setPosition({0, 1, -200});
        line = gunObject->addComponent<LineRenderer>();
        line->setEnabled(false);
        light = gunObject->addComponent<Light>();
        light->setEnabled(false);
        gun = engine.add<GunShoot>(gunObject);
        engine.frame();
    }
};

TEST_F(RayGun, TakesItsLineAndLightOnCreationAndAMissDrawsTheFullRange) {
    EXPECT_EQ(gun->gunLine.get(), line);
    EXPECT_EQ(gun->gunLight.get(), light);
    gunObject->transform().setEulerAngles({0, -90, 0});  // looking along -x, at nothing
    gun->callMethod("Shoot");
    EXPECT_TRUE(light->enabled());
    EXPECT_TRUE(line->enabled());
    EXPECT_EQ(line->points[0], (Vec3{0, 1, -200}));
    // The range is 100 units, so a shot along -x from x = 0 ends at x = -100 with height and depth
    // unchanged.
    EXPECT_NEAR(distance(line->points[1], {-100, 1, -200}), 0, 1e-3f);
}

// The gun stands at (0, 1, -200) looking along +z; what it shoots at stands 50 units ahead.
TEST_F(RayGun, OnlyTheHeroLayerStopsTheRayAndOnlyAHeroIsHurt) {
    const int heroLayer = physics::layerNumber(layers::Hero);
    // A negative number would mean the layer name is unknown, and the setLayer calls below would
    // have no meaning.
    ASSERT_GE(heroLayer, 0);
    auto* heroScript = engine.add<PlayerScript>(hero);
    hero->setLayer(heroLayer);
    hero->transform().setPosition({0, 1, -150});
    auto* wall = striker("Wall", false);
    wall->transform().setPosition({0, 1, -175});
    // Halfway between gun and hero, and wide enough to cross the ray. It keeps its own layer, so
    // the ray must pass through it.
    wall->getComponent<Collider>()->size = {10, 10, 1};
    auto* decoy = striker("Decoy", false);  // on the hero's layer, but no hero
    decoy->setLayer(heroLayer);
    // Lets the physics take in the new positions before the ray is cast; the same wait follows
    // each later move.
    engine.frames(2);
    const int health = heroScript->currentHealth;

    gun->callMethod("Shoot");
    EXPECT_EQ(heroScript->currentHealth, health - 1) << "through the wall, into the hero";
    // The ray stops on the near face of a collider one unit deep: -150 - 0.5 = -150.5, which is
    // 49.5 units from the gun at -200.
    EXPECT_NEAR(line->points[1].z, -150.5f, 1e-2f);
    EXPECT_NEAR(gun->shootHit.distance, 49.5f, 1e-2f);

    // The hero goes 700 units ahead, out of range, while the decoy comes to 80 units, within it.
    // The line must end on the decoy's face at -120.5 and health must stay as it was.
    hero->transform().setPosition({0, 1, 500});
    decoy->transform().setPosition({0, 1, -120});
    engine.frames(2);
    gun->callMethod("Shoot");
    EXPECT_EQ(heroScript->currentHealth, health - 1);
    EXPECT_NEAR(line->points[1].z, -120.5f, 1e-2f) << "the line ends on whatever the hero layer put there";

    decoy->transform().setPosition({0, 1, 500});
    engine.frames(2);
    gun->callMethod("Shoot");
    EXPECT_NEAR(distance(line->points[1], {0, 1, -100}), 0, 1e-3f)
        << "nothing on the hero layer: the full range";
}

TEST_F(RayGun, OnlyFinalShootHidesTheLightAndLine) {
    gun->callMethod("Shoot");
    // A full second is far longer than either switch-off delay, so light and line staying on shows
    // that an ordinary shot here starts no timer.
    engine.runFor(1.0f);
    EXPECT_TRUE(light->enabled());
    EXPECT_TRUE(line->enabled());

    gun->callMethod("FinalShoot");
    engine.runFor(0.15f);
    EXPECT_TRUE(line->enabled());
    engine.runFor(0.1f);
    EXPECT_FALSE(light->enabled());
    EXPECT_FALSE(line->enabled());
}

}  // namespace
