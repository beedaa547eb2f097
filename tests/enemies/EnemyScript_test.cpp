// An ordinary enemy struck by the hero's hit volumes, Spinners and magic, on the real host.
#include "enemies/EnemyScript.h"

#include "enemies/enemy_fixture.h"

using namespace sc;

namespace {

// One enemy with everything its deaths reach for.
struct Rig {
    // Plain pointers to objects in the engine's world, valid only while those objects exist. Tests
    // read and switch the parts through them.
    GameObject* body = nullptr;
    EnemyScript* enemy = nullptr;
    RigidBody* rigid = nullptr;
    Animator* anim = nullptr;
    MinimapMarker* mapMarker = nullptr;
    GameObject* surrender = nullptr;
    GameObject* camerax = nullptr;  // the enemy's own death camera
    GameObject* mainCam = nullptr;
    GameObject* cube = nullptr;

    // A death shows in three places that must agree: the script's flag, the animator's parameter
    // and the surrender marker, which is switched off.
    bool dead() const { return enemy->death && anim->getBool(params::Death) && !surrender->activeSelf(); }
};

// Holds one ready enemy in `r`. Tests that need an untouched enemy for each case make more with
// makeRig().
struct Enemy : sc::testing::EnemyArena {
    Rig r;
    GameObject* knockTarget = nullptr;

    void SetUp() override {
        // The base goes first, because makeRig() uses the engine's world and the hero that the
        // arena provides.
        EnemyArena::SetUp();
        knockTarget = engine.spawn("KnockTarget");
        // A half turn points the forward direction from +z to -z. Pushes from the hero go along
        // +x, so a test can tell from the axis of the velocity which of the two caused it.
        knockTarget->transform().setEulerAngles({0, 180, 0});  // pushes along -z
        r = makeRig();
        // The enemy gets its first frame here, so the tests begin with its starting health in
        // place.
        engine.frame();
    }

    Rig makeRig() {
        Rig g;
        g.surrender = marker("Surrender");
        g.camerax = engine.spawn("EnemyCam");
        g.camerax->addComponent<Camera>();
        g.camerax->setActive(false);
        g.mainCam = engine.spawn("MainCamera");
        g.mainCam->addComponent<Camera>();
        g.cube = engine.spawn("Cube");
        g.body = engine.spawn("Enemy");
        g.rigid = g.body->addComponent<RigidBody>();
        // Without gravity, vertical speed can only come from a blow, which is what the checks on y
        // rely on.
        g.rigid->useGravity = false;
        g.anim = g.body->addComponent<Animator>();
        g.mapMarker = g.body->addComponent<MinimapMarker>();
        // The references are filled in by the setup callback, so they are in place before the
        // enemy's created() could run.
        g.enemy = engine.add<EnemyScript>(g.body, [&](EnemyScript& e) {
            e.character = hero;
            e.target = &knockTarget->transform();
            e.Surrender = g.surrender;
            e.Camerax = g.camerax;
            e.MainCam = g.mainCam;
            e.Cube = g.cube;
            e.EnemyHealth = 5;  // the scene's value gives way to the starting health
        });
        return g;
    }

    // Lets the physics take up the forces of this frame.
    Vec3 velocityAfterAStep(const Rig& g) {
        engine.frames(2);
        return g.rigid->velocity();
    }
    Vec3 velocityAfterAStep() { return velocityAfterAStep(r); }
};

TEST_F(Enemy, StartsWithItsStartingHealthWhateverTheSceneSays) {
    EXPECT_FLOAT_EQ(r.enemy->EnemyHealth, 200);
    EXPECT_FALSE(r.enemy->death);
}

struct BlowCase {
    const char* tag;
    bool fells;
    // What a row expects after one blow. The two pushes are read from the velocity as more than
    // 0.1 along y and along x, and gotHit tells whether the animator is in the GotHit state.
    float healthAfter;
    bool pushedUp, pushedAlongHero;
    bool gotHit;
};

TEST_F(Enemy, EachBlowTagHasItsOwnEffectOnALiveEnemy) {
    // The light blows fell the enemy at once and leave its health at 200, so health does not tell
    // whether it is dead. The heavy ones take 10 each and only make it flinch.
    const BlowCase cases[] = {
        {"Punch", true, 200, true, true, false},
        {"Kick", true, 200, false, true, false},
        {"HPunch", false, 190, false, false, true},
        {"HKick", false, 190, false, false, true},
        {"EPunch", false, 200, false, false, false},
        {"Spinner", false, 200, false, false, false},  // a Spinner counts only as a contact
        {"Untagged", false, 200, false, false, false},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.tag);
        // Each case gets its own enemy, as a death or lost health from one blow would spoil the
        // next. The frame after it gives the new enemy its starting health.
        Rig g = makeRig();
        engine.frame();
        blow(g.body, c.tag);
        EXPECT_EQ(g.dead(), c.fells);
        EXPECT_FLOAT_EQ(g.enemy->EnemyHealth, c.healthAfter);
        EXPECT_EQ(g.anim->currentState() == states::GotHit, c.gotHit);
        EXPECT_EQ(g.mapMarker->removed(), c.fells);
        const Vec3 v = velocityAfterAStep(g);
        // The comparison is compared with the expected flag, so rows that expect no push are
        // checked as strictly as those that do.
        EXPECT_EQ(v.y > 0.1f, c.pushedUp) << toString(v);
        EXPECT_EQ(v.x > 0.1f, c.pushedAlongHero) << toString(v);
        EXPECT_NEAR(v.z, 0, 1e-3f) << "no blow pushes along the knock-back target";
    }
}

TEST_F(Enemy, FallingDropsTheMarkerCountInTheSameFrameAndRemovesTheMapMarkerLater) {
    const auto before = scene::countWithTag(tags::Surrender);
    blow(r.body, tags::Kick);
    // No frame has run since the blow: the marker is switched off inside the call, and the tag
    // index counts active objects only.
    EXPECT_EQ(scene::countWithTag(tags::Surrender), before - 1);
    EXPECT_TRUE(r.mapMarker->removed());
    EXPECT_FALSE(r.mapMarker->removedImmediately_);
}

TEST_F(Enemy, LightBlowsFellADeadEnemyAgainWithANewPushAndANewReturnToTheMainCamera) {
    blow(r.body, tags::Punch);
    const Vec3 first = velocityAfterAStep();
    engine.runFor(1.0f);
    // Two frames and 1 s after the punch, so about 1.03 s. The punch's return to the main camera
    // is due at 2 s and the kick's at about 3.03 s; the runs below end at about 2.07 s and 3.07 s,
    // just past each.
    blow(r.body, tags::Kick);
    const Vec3 second = velocityAfterAStep();
    EXPECT_GT(second.x, first.x + 0.1f) << "pushed again";
    EXPECT_NEAR(second.y, first.y, 1e-3f) << "the kick adds no upward push";

    engine.runFor(1.0f);  // 2 s after the punch: the first return
    EXPECT_TRUE(r.mainCam->activeSelf());
    // Switched off by hand, since a second return could not be seen on a camera that is already
    // on.
    r.mainCam->setActive(false);
    engine.runFor(1.0f);  // 2 s after the kick: a second one
    EXPECT_TRUE(r.mainCam->activeSelf());
    EXPECT_FLOAT_EQ(r.enemy->EnemyHealth, 200);
}

TEST_F(Enemy, HeavyBlowsLeaveADeadEnemyAlone) {
    blow(r.body, tags::Kick);
    // Putting the animator into a state of its own makes a replayed hit reaction visible: the
    // heavy blows would otherwise move it to GotHit.
    r.anim->play("Dead");
    for (auto tag : {tags::HPunch, tags::HKick}) blow(r.body, tag);
    EXPECT_FLOAT_EQ(r.enemy->EnemyHealth, 200);
    EXPECT_EQ(r.anim->currentState(), "Dead");
}

TEST_F(Enemy, TwentiethHeavyBlowKillsAlongTheTargetAndNineteenLeaveTen) {
    // Nineteen blows of 10 take 190 from 200 and leave 10. Both heavy tags alternate, so they must
    // draw on the same health.
    for (int i = 0; i < 19; ++i) blow(r.body, i % 2 ? tags::HKick : tags::HPunch);
    EXPECT_FLOAT_EQ(r.enemy->EnemyHealth, 10);
    EXPECT_FALSE(r.enemy->death);
    EXPECT_TRUE(r.surrender->activeSelf());
    // A heavy blow that does not kill gives no push at all; only the twentieth one moves the body.
    EXPECT_NEAR(velocityAfterAStep().length(), 0, 1e-4f);

    blow(r.body, tags::HPunch);
    EXPECT_FLOAT_EQ(r.enemy->EnemyHealth, 0);
    EXPECT_TRUE(r.dead()) << "health exactly 0 counts as dead";
    EXPECT_EQ(r.anim->currentState(), states::GotHit);
    const Vec3 v = velocityAfterAStep();
    // The knock-back target faces -z, so a push along its forward direction shows as negative z.
    // The light blows push along x instead.
    EXPECT_LT(v.z, -0.1f) << "pushed along the target's forward";
    EXPECT_NEAR(v.x, 0, 1e-3f);
    EXPECT_NEAR(v.y, 0, 1e-3f);

    // The main camera has been on since makeRig(), so it is switched off to make the return
    // visible.
    r.mainCam->setActive(false);
    engine.runFor(2.05f);
    EXPECT_TRUE(r.mainCam->activeSelf()) << "every death returns to the main camera";
}

TEST_F(Enemy, SpinnerDeathSlowsTheGameOnTheEnemyCameraForTwoGameSeconds) {
    // The close-up camera is found by its name, so it must exist before the Spinner touches the
    // enemy. The next test leaves it out, and playerCam then stays empty.
    auto* closeUp = engine.spawn(std::string(names::CameraX));
    auto* closeUpCamera = closeUp->addComponent<Camera>();
    r.mainCam->setActive(false);  // the lock-on had switched to the close-up
    const auto before = scene::countWithTag(tags::Surrender);

    touch(r.body, striker(tags::Spinner, false));
    EXPECT_TRUE(r.dead());
    EXPECT_EQ(scene::countWithTag(tags::Surrender), before - 1);
    EXPECT_TRUE(r.mapMarker->removed());
    EXPECT_FALSE(r.mapMarker->removedImmediately_);
    EXPECT_EQ(r.enemy->playerCam.get(), closeUp);
    EXPECT_FALSE(closeUpCamera->enabled());
    EXPECT_FALSE(closeUp->activeSelf());
    EXPECT_TRUE(r.camerax->activeSelf());
    EXPECT_FLOAT_EQ(time::scale(), 0.4f);
    EXPECT_FALSE(r.cube->activeSelf());
    const Vec3 v = velocityAfterAStep();
    EXPECT_GT(v.y, 0.1f);
    EXPECT_GT(v.x, 0.1f);

    engine.runFor(4.9f);  // 1.96 s of game time
    EXPECT_FLOAT_EQ(time::scale(), 0.4f);
    EXPECT_TRUE(r.camerax->activeSelf());
    // Another 0.2 s at scale 0.4 adds 0.08 s of game time to the 1.96 s, which passes the 2 s
    // mark. The delay follows game time, so it lasts about 5 s on the clock.
    engine.runFor(0.2f);
    EXPECT_FLOAT_EQ(time::scale(), 1.0f);
    EXPECT_FALSE(r.camerax->activeSelf());
    EXPECT_TRUE(r.mainCam->activeSelf());
}

TEST_F(Enemy, SpinnerDeathWithoutACloseUpCameraStillRunsEveryOtherStep) {
    touch(r.body, striker(tags::Spinner, false));
    EXPECT_TRUE(r.dead());
    EXPECT_FALSE(r.enemy->playerCam);
    EXPECT_TRUE(r.camerax->activeSelf());
    EXPECT_FLOAT_EQ(time::scale(), 0.4f);
}

TEST_F(Enemy, SpinnerOnADeadEnemyAndOtherContactsChangeNothing) {
    touch(r.body, striker(tags::Untagged, false));
    // The tag alone is not enough: Punch fells the enemy as a hit volume but does nothing as a
    // contact.
    touch(r.body, striker(tags::Punch, false));
    EXPECT_FALSE(r.enemy->death);

    blow(r.body, tags::Kick);
    // The cube is switched on so that a second Spinner death would show by switching it off again.
    r.cube->setActive(true);
    touch(r.body, striker(tags::Spinner, false));
    EXPECT_FLOAT_EQ(time::scale(), 1.0f);
    EXPECT_TRUE(r.cube->activeSelf());
    EXPECT_FALSE(r.camerax->activeSelf());
}

TEST_F(Enemy, MagicDeathTouchesNoCameraNorTimeAndNeverReturnsToTheMainCamera) {
    r.mainCam->setActive(false);
    // Called by name first, which also checks that the method is registered under it; the second
    // call below is direct.
    ASSERT_TRUE(r.enemy->callMethod("MagicDeath"));
    EXPECT_TRUE(r.dead());
    EXPECT_TRUE(r.mapMarker->removed());
    EXPECT_EQ(engine.recorder().countLog("eFFECT"), 1);
    EXPECT_FLOAT_EQ(time::scale(), 1.0f);
    EXPECT_FALSE(r.camerax->activeSelf());
    EXPECT_TRUE(r.cube->activeSelf());
    const Vec3 v = velocityAfterAStep();
    EXPECT_GT(v.y, 0.1f);
    EXPECT_GT(v.x, 0.1f);

    // Longer than the 2 s after which the other deaths return to the main camera, so a return
    // would have happened by now.
    engine.runFor(3.0f);
    EXPECT_FALSE(r.mainCam->activeSelf());

    r.enemy->MagicDeath();
    EXPECT_EQ(engine.recorder().countLog("eFFECT"), 1) << "a dead enemy dies no second magic death";
    // The velocity is still the one from the first death, so the second call added no push.
    EXPECT_NEAR((r.rigid->velocity() - v).length(), 0, 1e-3f);
}

TEST_F(Enemy, MissingReferencesSkipOnlyTheirOwnSteps) {
    r.enemy->character.reset();
    r.enemy->target.reset();
    r.enemy->Surrender.reset();
    r.enemy->Camerax.reset();
    r.enemy->MainCam.reset();
    r.enemy->Cube.reset();
    blow(r.body, tags::Punch);
    EXPECT_TRUE(r.enemy->death);
    const Vec3 v = velocityAfterAStep();
    EXPECT_GT(v.y, 0.1f) << "the upward push needs no hero";
    // Without the hero there is no direction for the sideways push, so that part is left out while
    // the upward one stays.
    EXPECT_NEAR(v.x, 0, 1e-3f);
    // Runs past the 2 s at which the return to the main camera falls due, so that this step too
    // meets its missing reference.
    engine.runFor(2.1f);
    EXPECT_FLOAT_EQ(time::scale(), 1.0f);
}

}  // namespace
