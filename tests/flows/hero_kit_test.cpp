// The hero's whole kit in a player's hands, on the shipped levels and the real physics: every
// move is reached through the stick, the keys and the screen controls only, the way a player
// reaches it, and judged by what the player would see.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>
#include <string>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/navigation/navigation.h"
#include "host/ui/ui.h"
#include "enemies/DiraEnemyScript.h"
#include "enemies/EnemyScript.h"
#include "hero/PlayerScript.h"
#include "hero/RageMeter.h"

using namespace sc;

namespace {

bool shown(std::string_view path) {
    GameObject* o = scene::findByPath(path);
    return o && o->activeInHierarchy();
}

class HeroKit : public ::testing::Test {
protected:
    void SetUp() override { time::setScale(1); }

    void load(std::string_view level) {
        ASSERT_TRUE(engine.loadScene(level));
        engine.frame();
        hero = scene::findWithTag(tags::Player);
        ASSERT_NE(hero, nullptr);
        cc = hero->getComponent<CharacterController>();
    }
    // Where a screen control sits, in the pointer's pixels.
    Vec3 spotOf(std::string_view path) {
        auto* ui = host::ScreenControls::current();
        for (auto& v : ui->layout(engine.world()))
            if (v.object == scene::findByPath(path))
                return {(v.rect.x0 + v.rect.x1) / 2, (v.rect.y0 + v.rect.y1) / 2, 0};
        ADD_FAILURE() << path << " is not on screen";
        return {};
    }
    void pointer(Vec3 at, bool down) {
        engine.input().setPointer(at);
        engine.input().setPointerButton(0, down);
    }
    void stick(float h, float v) {
        engine.input().setAxis(inputs::Horizontal, h);
        engine.input().setAxis(inputs::Vertical, v);
    }
    // Frames until `done` holds, at most `seconds` of game time; whether it came.
    template <class F> bool until(F done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            engine.frame();
        }
        return done();
    }
    float height() const { return hero->transform().position().y; }
    // The hero set down `metres` in front of `other`, facing it.
    void standBefore(GameObject* other, float metres) {
        Vec3 at = other->transform().position();
        Vec3 ahead = other->transform().forward();
        ahead.y = 0;
        hero->transform().setPosition(at + ahead.normalized() * metres);
        hero->transform().setRotation(Quat::lookRotation(-ahead.normalized()));
        engine.frame();
    }
    // One press of the punch button and the blow played out.
    void punch() {
        engine.click("/Canvas/Controls/PunchButton");
        engine.runFor(0.7f);
    }
    // Blows thrown into the air until the rage button shows, then pressed.
    void enrage() {
        for (int i = 0; i < 8 && !shown("/Canvas/Controls/RageButton"); ++i) punch();
        ASSERT_TRUE(shown("/Canvas/Controls/RageButton"));
        engine.click("/Canvas/Controls/RageButton");
        engine.frame();
        ASSERT_TRUE(hero->getComponent<RageMeter>()->raging);
        EXPECT_FALSE(shown("/Canvas/Controls/RageButton"));
    }
    Vec3 facing() const {
        Vec3 f = hero->transform().forward();
        f.y = 0;
        return f.normalized();
    }

    host::Engine engine;
    GameObject* hero = nullptr;
    CharacterController* cc = nullptr;
};

TEST_F(HeroKit, AJumpRisesOnAnArcShowsTheTakeOffButtonAndLandsWithTheMeleeButtonsBack) {
    load("Level1");
    ASSERT_TRUE(cc->isGrounded());
    engine.click("/Canvas/Controls/JumpButton");
    engine.frame();
    EXPECT_FALSE(shown("/Canvas/Controls/PunchButton"));
    EXPECT_FALSE(shown("/Canvas/Controls/KickButton"));
    float top = 0;
    bool sawTakeOff = false;
    ASSERT_TRUE(until([&] {
        top = std::max(top, height());
        sawTakeOff |= shown("/Canvas/Controls/FlyButton");
        return cc->isGrounded();
    }, 3));
    EXPECT_GT(top, 2.0f) << "a real arc";
    EXPECT_TRUE(sawTakeOff) << "the take-off button shows while he is in the air";
    EXPECT_NEAR(height(), 0, 0.05f);
    EXPECT_FALSE(shown("/Canvas/Controls/FlyButton"));
    // Landing on his feet gives the player his punch and kick again.
    ASSERT_TRUE(until([] { return shown("/Canvas/Controls/PunchButton"); }, 1));
    EXPECT_TRUE(shown("/Canvas/Controls/KickButton"));
    engine.click("/Canvas/Controls/PunchButton");
    EXPECT_TRUE(until([&] { return hero->getComponent<Animator>()->currentState() == "Punch"; }, 0.2f));
}

TEST_F(HeroKit, JumpThenFlyClimbsToTheLimitAndLandingEndsTheFlight) {
    load("Level1");
    engine.click("/Canvas/Controls/JumpButton");
    ASSERT_TRUE(until([] { return shown("/Canvas/Controls/FlyButton"); }, 1));
    engine.click("/Canvas/Controls/FlyButton");
    engine.frame();
    ASSERT_TRUE(hero->getComponent<PlayerScript>()->flying);
    ASSERT_TRUE(shown("/Canvas/Controls/FlyUp"));
    EXPECT_FALSE(shown("/Canvas/Controls/Magic/Set1"));
    const float takeOff = height();
    engine.runFor(1);
    EXPECT_NEAR(height(), takeOff, 0.01f) << "flight holds him up";

    // Holding the climb button carries him up to the ceiling and no further.
    pointer(spotOf("/Canvas/Controls/FlyUp"), true);
    engine.runFor(11);
    pointer(spotOf("/Canvas/Controls/FlyUp"), false);
    engine.frame();
    EXPECT_GE(height(), 75.0f);
    EXPECT_LT(height(), 75.5f);
    // Descending works too.
    const float top = height();
    pointer(spotOf("/Canvas/Controls/FlyDown"), true);
    engine.runFor(1);
    pointer(spotOf("/Canvas/Controls/FlyDown"), false);
    engine.frame();
    EXPECT_LT(height(), top - 5);

    // The fly button again lands: he falls to the street and has his ground controls back.
    engine.click("/Canvas/Controls/FlyButton");
    engine.frame();
    EXPECT_FALSE(hero->getComponent<PlayerScript>()->flying);
    ASSERT_TRUE(until([&] { return cc->isGrounded(); }, 6));
    EXPECT_NEAR(height(), 0, 0.05f);
    engine.runFor(1);
    EXPECT_TRUE(shown("/Canvas/Controls/PunchButton"));
    EXPECT_TRUE(shown("/Canvas/Controls/JumpButton"));
    EXPECT_TRUE(shown("/Canvas/Controls/Magic/Set1")) << "the magic set chosen before take-off";
    EXPECT_TRUE(shown("/Canvas/Controls/MagicChooser"));
    EXPECT_FALSE(shown("/Canvas/Controls/FlyUp"));
    EXPECT_FALSE(shown("/Canvas/Controls/FlyButton"));
}

// The stick steers as the player sees it: away from the camera is forward, towards it is back.
TEST_F(HeroKit, TheStickSteersRelativeToTheCameraAndBackTurnsTheHeroRound) {
    load("Level1");
    const Vec3 start = hero->transform().position();
    const Vec3 ahead = facing();
    stick(0, -1);
    engine.runFor(1);
    EXPECT_TRUE(hero->getComponent<Animator>()->getBool(params::Run));
    EXPECT_LT(dot(facing(), ahead), -0.95f) << "he turned round";
    EXPECT_LT(dot(hero->transform().position() - start, ahead), -3.0f) << "and ran towards the camera";

    // Pushed to the side while running, he turns without stopping.
    stick(0, 1);
    engine.runFor(1);
    const Vec3 before = facing();
    stick(1, 1);
    engine.runFor(0.3f);
    EXPECT_TRUE(hero->getComponent<Animator>()->getBool(params::Run));
    EXPECT_GT(cross(before, facing()).y, 0.3f) << "turned right while running";
}

// The view holds still while he runs across it: the stick held to a side or a diagonal, from a
// stand or from a run, takes him to that side of the screen, a slab 3.5 m over within 4 s, on a
// straight line, with the camera's heading where it was. Let go, the camera comes round behind.
TEST_F(HeroKit, AStickHeldAcrossTheViewRunsHimThatWayWhileTheViewHoldsStill) {
    struct Case {
        const char* name;
        float h, v;
        bool running;
    };
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {"right, standing", 1, 0, false},        {"left, standing", -1, 0, false},
        {"right, running", 1, 0, true},          {"left, running", -1, 0, true},
        {"forward right, standing", d, d, false}, {"forward left, running", -d, d, true},
        {"back right, running", d, -d, true},    {"back left, standing", -d, -d, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        load("Level1");
        GameObject* cam = scene::findByPath("/Hero/MainCamera");
        ASSERT_NE(cam, nullptr);
        auto heading = [&] {
            Vec3 f = cam->transform().forward();
            f.y = 0;
            return f.normalized();
        };
        if (c.running) {
            stick(0, 1);
            engine.runFor(1);
            ASSERT_TRUE(hero->getComponent<Animator>()->getBool(params::Run));
        }
        const Vec3 ahead = heading();
        const Vec3 right = cross(Vec3::up(), ahead).normalized();
        const Vec3 wanted = (right * c.h + ahead * c.v).normalized();
        const Vec3 start = hero->transform().position();
        stick(c.h, c.v);
        float turned = 0;  // the camera's largest swing, in degrees
        Vec3 lastSecond = start;
        int frames = 0;
        const bool reached = until([&] {
            turned = std::max(turned, std::acos(std::min(1.0f, dot(heading(), ahead))) * kRadToDeg);
            if (++frames == 20) lastSecond = hero->transform().position();
            return dot(hero->transform().position() - start, right) * std::copysign(1.0f, c.h) >= 3.5f;
        }, 4);
        EXPECT_TRUE(reached) << "got " << dot(hero->transform().position() - start, right) << " m across";
        EXPECT_LT(turned, 5.0f) << "the view held still";
        engine.runFor(0.5f);
        const Vec3 run = hero->transform().position() - lastSecond;
        EXPECT_GT(dot(run.normalized(), wanted), 0.97f) << "on a straight line the stick's way on screen";
        stick(0, 0);
        engine.runFor(3.5f);
        EXPECT_GT(dot(heading(), facing()), 0.98f) << "let go, the view comes round behind him";
    }
}

// Heavy blows: a full rage bar lets each blow land heavy on top of the ordinary one.
TEST_F(HeroKit, ARagingBlowAlsoLandsHeavyAndCostsTheGiantPlayerHitMore) {
    load("Level5");
    GameObject* giant = scene::findByPath("/Enemies/Giant");
    ASSERT_NE(giant, nullptr);
    auto* dira = giant->getComponent<DiraEnemyScript>();
    enrage();
    standBefore(giant, 2.3f);
    const float full = dira->EnemyHealth;
    punch();
    EXPECT_FLOAT_EQ(dira->EnemyHealth, full - 2 * dira->playerHit) << "the ordinary blow and the heavy one";
    // Once the rage has run out the blows are ordinary again. The hero waits for that back at
    // his start, out of the giant's reach: his blows would beat him down meanwhile, and a hurt
    // hero throws no punch.
    hero->transform().setPosition({0, 0, 0});
    engine.runFor(8);
    EXPECT_FALSE(hero->getComponent<RageMeter>()->raging);
    standBefore(giant, 2.3f);
    const float before = dira->EnemyHealth;
    punch();
    EXPECT_FLOAT_EQ(dira->EnemyHealth, before - dira->playerHit);
}

TEST_F(HeroKit, ACivilianStruckByAHeavyBlowFallsIsShovedAlongAndIsGoneTwoSecondsLater) {
    load("Level2");
    enrage();
    GameObject* civilian = scene::findByPath("/Street/Civilian1");
    ASSERT_NE(civilian, nullptr);
    standBefore(civilian, 1.3f);
    const Vec3 before = civilian->transform().position();
    engine.click("/Canvas/Controls/PunchButton");
    auto* fall = civilian->findChild("Model")->getComponent<Animator>();
    ASSERT_TRUE(until([&] { return fall->getBool("Fall"); }, 0.6f));
    engine.runFor(0.5f);
    EXPECT_GT(dot(civilian->transform().position() - before, facing()), 0.5f) << "shoved along the hero's facing";
    engine.runFor(1.6f);
    EXPECT_FALSE(civilian->activeInHierarchy());
}

// Knock-back moves the characters that ride a controller, through its sweeps: a punched
// enemy is thrown back and lands, and a wall behind him stops him.
TEST_F(HeroKit, APunchedEnemyIsThrownBackButNotThroughAWall) {
    struct Case {
        const char* where;
        Vec3 enemyAt;        // none: where the level puts him
        float wallFace;      // the wall's near face along the throw, or 0
    };
    // Level 1's northern city wall stands at z = 44.
    for (const Case& c : {Case{"on the open square", {}, 0}, Case{"against the city wall", {0, 0, 43}, 44}}) {
        SCOPED_TRACE(c.where);
        load("Level1");
        GameObject* enemy = scene::findByPath("/Enemies/Enemy1");
        ASSERT_NE(enemy, nullptr);
        if (c.wallFace != 0) {
            enemy->transform().setPosition(c.enemyAt);
            enemy->transform().setRotation(Quat::lookRotation(Vec3::back()));
        }
        standBefore(enemy, 1.6f);
        const Vec3 before = enemy->transform().position();
        punch();
        ASSERT_TRUE(enemy->getComponent<EnemyScript>()->death);
        engine.runFor(1);
        const Vec3 after = enemy->transform().position();
        EXPECT_NEAR(after.y, 0, 0.05f) << "back on the ground";
        if (c.wallFace == 0) {
            const float thrown = dot(after - before, facing());
            EXPECT_GT(thrown, 1.0f);
            EXPECT_LT(thrown, 4.0f);
        } else {
            EXPECT_LE(after.z, c.wallFace - 0.35f) << "stopped by the wall";
            EXPECT_GT(after.z, before.z) << "yet thrown back as far as it let him";
        }
    }
}

// Every one of the twelve magic attacks is chosen through the chooser panel and pressed on
// screen; the effect it sets going kills an enemy within its reach, and its detector tells the
// log whom it met.
TEST_F(HeroKit, EachMagicAttackChosenOnTheChooserKillsAnEnemyInItsReach) {
    for (int attack = 1; attack <= 12; ++attack) {
        SCOPED_TRACE("attack " + std::to_string(attack));
        load("Level1");
        GameObject* enemy = scene::findByPath("/Enemies/Enemy1");
        ASSERT_NE(enemy, nullptr);
        standBefore(enemy, 3.5f);
        const std::string set = "/Canvas/Controls/Magic/Set" + std::to_string((attack - 1) / 3 + 1);
        engine.click("/Canvas/Controls/MagicChooser");
        engine.frame();
        ASSERT_TRUE(shown("/Canvas/Controls/MagicPanel"));
        engine.click("/Canvas/Controls/MagicPanel/Choice" + std::to_string((attack - 1) / 3 + 1));
        engine.frame();
        ASSERT_TRUE(shown(set));
        const std::size_t markers = scene::countWithTag(tags::Surrender);
        engine.recorder().clear();
        engine.click(set + "/Attack" + std::to_string(attack));
        EXPECT_TRUE(until([&] { return enemy->getComponent<EnemyScript>()->death; }, 2.5f));
        EXPECT_EQ(scene::countWithTag(tags::Surrender), markers - 1);
        EXPECT_EQ(engine.recorder().countLog("O yes Enemy1"), 1);
        EXPECT_EQ(time::scale(), 1.0f) << "a magic death changes no camera and no speed";
    }
}

// Lock-on: a throw at an enemy within the aiming ray's reach starts the slow-motion close-up;
// the Spinner's kill hands over to his death camera and then back. A fallen enemy is no target.
TEST_F(HeroKit, AThrowAtAnEnemyFourMetresAheadStartsTheSlowMotionView) {
    load("Level1");
    GameObject* enemy = scene::findByPath("/Enemies/Enemy1");
    ASSERT_NE(enemy, nullptr);
    standBefore(enemy, 4);
    engine.click("/Canvas/Controls/SpinnerButton");
    ASSERT_TRUE(until([] { return time::scale() == 0.2f; }, 0.6f));
    EXPECT_TRUE(shown("/Hero/CameraX"));
    EXPECT_FALSE(shown("/Hero/MainCamera"));
    ASSERT_TRUE(until([&] { return enemy->getComponent<EnemyScript>()->death; }, 2));
    EXPECT_EQ(time::scale(), 0.4f);
    EXPECT_TRUE(shown("/Enemies/Enemy1/DeathCam"));
    engine.runFor(5.2f);
    EXPECT_EQ(time::scale(), 1.0f);
    EXPECT_TRUE(shown("/Hero/MainCamera"));

    // The body is no target any more: a throw at it leaves the game at normal speed.
    standBefore(enemy, 4);
    engine.click("/Canvas/Controls/SpinnerButton");
    engine.runFor(1.5f);
    EXPECT_EQ(time::scale(), 1.0f);
    EXPECT_TRUE(shown("/Hero/MainCamera"));
}

// The follow camera in the player's hands: a drag on empty screen (or the right stick) turns
// it round the hero; left alone it eases back behind him; a building behind him pulls it in.
TEST_F(HeroKit, TheFollowCameraOrbitsUnderADragAndRecentresWhenLeftAlone) {
    load("Level1");
    GameObject* cam = scene::findByPath("/Hero/MainCamera");
    ASSERT_NE(cam, nullptr);
    auto heading = [&] {
        Vec3 f = cam->transform().forward();
        f.y = 0;
        return f.normalized();
    };
    const Vec3 behind = heading();
    EXPECT_GT(dot(behind, facing()), 0.99f) << "it starts behind him";
    // A drag across open sky, away from every control.
    pointer({600, 580, 0}, true);
    for (int x = 600; x <= 800; x += 20) {
        engine.input().setPointer({static_cast<float>(x), 580, 0});
        engine.frame();
    }
    pointer({800, 580, 0}, false);
    engine.frame();
    EXPECT_LT(dot(heading(), behind), 0.7f) << "turned round him";
    EXPECT_GT(dot(facing(), behind), 0.99f) << "the hero himself did not turn";
    engine.runFor(4);
    EXPECT_GT(dot(heading(), facing()), 0.98f) << "and back behind him";

    // The right stick turns it too.
    engine.input().setAxis("LookHorizontal", 1);
    engine.runFor(0.5f);
    engine.input().setAxis("LookHorizontal", 0);
    EXPECT_LT(dot(heading(), facing()), 0.8f);
}

TEST_F(HeroKit, TheFollowCameraPullsInWhenABuildingStandsBehindTheHero) {
    load("Level4");
    GameObject* cam = scene::findByPath("/Hero/MainCamera");
    const float open = distance(cam->transform().position(), hero->transform().position());
    EXPECT_GT(open, 5.5f);
    // With his back to a block, two metres from its wall.
    GameObject* block = nullptr;
    for (GameObject* b : scene::findByPath("/City")->children())
        if (!block || b->transform().position().length() < block->transform().position().length()) block = b;
    ASSERT_NE(block, nullptr);
    const Vec3 wallAt = block->transform().position() + Vec3{0, 0, -6};  // the block's south face
    hero->transform().setPosition(wallAt + Vec3{0, 0, -2});
    hero->transform().setRotation(Quat::lookRotation(Vec3::back()));
    engine.runFor(3);
    const Vec3 at = cam->transform().position();
    EXPECT_LT(distance(at, hero->transform().position()), 3.0f) << "pulled in";
    EXPECT_LT(at.z, wallAt.z) << "and still on the hero's side of the wall";
}

// A shove moves a character through its controller's sweeps, as walking does: a civilian struck
// heavy towards a thin wall stops at it, and one whose body has gravity stays on the ground.
TEST_F(HeroKit, AShovedCivilianStopsAtAWallAndStaysOnTheGround) {
    struct Case {
        const char* what;
        bool wall, gravity;
    };
    for (const Case& c : {Case{"towards a thin wall", true, false}, Case{"with gravity on its body", false, true}}) {
        SCOPED_TRACE(c.what);
        load("Level2");
        enrage();
        GameObject* civilian = scene::findByPath("/Street/Civilian1");
        ASSERT_NE(civilian, nullptr);
        standBefore(civilian, 1.3f);
        const Vec3 ahead = facing();
        const Vec3 before = civilian->transform().position();
        // A wall 20 cm thick, its near face half a metre beyond the civilian.
        const Vec3 wallAt = before + ahead * 0.6f + Vec3{0, 1.5f, 0};
        if (c.wall) {
            GameObject* wall = engine.spawn("Wall");
            wall->transform().setPosition(wallAt);
            wall->transform().setRotation(Quat::lookRotation(ahead));
            wall->addComponent<Collider>()->size = {6, 3, 0.2f};
        }
        if (c.gravity) civilian->getComponent<RigidBody>()->useGravity = true;
        engine.click("/Canvas/Controls/PunchButton");
        auto* fall = civilian->findChild("Model")->getComponent<Animator>();
        ASSERT_TRUE(until([&] { return fall->getBool("Fall"); }, 0.6f));
        float lowest = before.y, furthest = 0;
        for (int i = 0; i < 70; ++i) {
            engine.frame();
            lowest = std::min(lowest, civilian->transform().position().y);
            furthest = std::max(furthest, dot(civilian->transform().position() - before, ahead));
        }
        // Its capsule (0.35 m round) stops at the wall's face, half a metre out.
        if (c.wall) EXPECT_LT(furthest, 0.5f - 0.35f + 0.02f) << "stopped at the wall";
        else EXPECT_GT(furthest, 0.4f) << "shoved along";
        EXPECT_GT(lowest, before.y - 0.05f) << "never into the ground";
    }
}

// A hero struck down in the air, in a jump or in flight, falls to the ground and lies there.
TEST_F(HeroKit, AHeroStruckDownInTheAirFallsToTheGroundAndLiesThere) {
    for (bool flying : {false, true}) {
        SCOPED_TRACE(flying ? "in flight" : "in a jump");
        load("Level1");
        engine.click("/Canvas/Controls/JumpButton");
        ASSERT_TRUE(until([&] { return height() > 1.5f; }, 1));
        if (flying) {
            engine.click("/Canvas/Controls/FlyButton");
            engine.runFor(0.5f);
            ASSERT_TRUE(hero->getComponent<PlayerScript>()->flying);
        }
        ASSERT_GT(height(), 1.0f);
        auto* player = hero->getComponent<PlayerScript>();
        player->takeDamage(player->currentHealth, hero->transform().position());
        ASSERT_TRUE(shown("/Canvas/LosePanel"));
        EXPECT_TRUE(until([&] { return height() < 0.05f; }, 3)) << "he falls from " << height();
        engine.runFor(2);
        EXPECT_NEAR(height(), 0, 0.05f) << "and lies on the ground";
    }
}

// A giant near the hero is framed whole: as he comes at the hero, his head stays below the
// giant's bar and the timer along the top of the screen, and the hero's head stays in view.
TEST_F(HeroKit, AGiantComingAtTheHeroIsFramedWholeBelowTheBars) {
    for (const char* level : {"Level5", "Level10"}) {
        SCOPED_TRACE(level);
        load(level);
        engine.click("/Canvas/TaskPanel/Close");
        GameObject* giant = scene::findByPath("/Enemies/Giant");
        GameObject* cam = scene::findByPath("/Hero/MainCamera");
        ASSERT_TRUE(giant && cam);
        auto* body = giant->getComponent<CharacterController>();
        auto* ui = host::ScreenControls::current();
        const float w = ui->screenWidth(), hgt = ui->screenHeight();
        float barsBottom = hgt;
        for (auto& v : ui->layout(engine.world()))
            if (v.object == scene::findByPath("/Canvas/GiantBar") || v.object == scene::findByPath("/Canvas/Timer"))
                barsBottom = std::min(barsBottom, std::min(v.rect.y0, v.rect.y1));
        ASSERT_LT(barsBottom, hgt) << "the bars are on screen";
        // Where a point shows, in pixels from the bottom of the screen (none: behind the camera).
        auto screenY = [&](Vec3 p) -> std::optional<float> {
            const Vec3 local = cam->transform().rotation().inverse() * (p - cam->transform().position());
            if (local.z <= 0.1f) return std::nullopt;
            const float half = std::tan(cam->getComponent<Camera>()->fieldOfView / 2 * kDegToRad);
            return hgt / 2 * (1 + local.y / (local.z * half));
        };
        hero->getComponent<PlayerScript>()->currentHealth = 100000;  // the giant's blows do not end it
        standBefore(giant, 9);
        int samples = 0, cut = 0, lost = 0;
        for (int f = 0; f < 240; ++f) {
            engine.frame();
            if (f < 60 || f % 10) continue;  // the rig settles first
            const Vec3 top = giant->transform().position() + Vec3{0, body->center.y + body->height / 2, 0};
            const Vec3 feet = hero->transform().position();
            const auto y = screenY(top), heroHead = screenY(feet + Vec3{0, 1.8f, 0});
            ++samples;
            if (!y || *y > barsBottom) ++cut;
            if (!heroHead || *heroHead < 0 || *heroHead > barsBottom) ++lost;
        }
        (void)w;
        EXPECT_EQ(cut, 0) << "of " << samples << " frames had the giant's head under the bars or off the top";
        EXPECT_EQ(lost, 0) << "of " << samples << " frames lost the hero";
    }
}

// A struck enemy shows it and loses his blow; after the hero's death nobody goes on hitting him.
TEST_F(HeroKit, NoEnemyGoesOnHittingAFallenHero) {
    load("Level1");
    GameObject* enemy = scene::findByPath("/Enemies/Enemy1");
    standBefore(enemy, 3);
    auto* player = hero->getComponent<PlayerScript>();
    player->currentHealth = 10;  // two blows from the end
    ASSERT_TRUE(until([&] { return player->currentHealth <= 0; }, 8));
    EXPECT_TRUE(shown("/Canvas/LosePanel"));
    engine.runFor(0.5f);
    const int after = player->currentHealth;
    engine.runFor(5);
    EXPECT_EQ(player->currentHealth, after) << "no blow lands on a fallen hero";
}

}  // namespace

// Lamps and trees are solid: the hero running at one under the stick stops against it, and the
// walkers' navigation mesh keeps clear of its foot. One of each, with a clear run-up along the
// way the camera looks and no enemy near.
TEST_F(HeroKit, LampsAndTreesStopTheHeroAndKeepOffTheWalkersMesh) {
    load("Level5");
    const Vec3 ahead = facing();
    GameObject* pavements = scene::findByPath("/Pavements");
    ASSERT_NE(pavements, nullptr);
    auto clearRunUp = [&](GameObject* thing) {
        const Vec3 at = thing->transform().position();
        for (GameObject* e : scene::findAllWithTag(tags::Enemy))
            if (distance(e->transform().position(), at) < 15) return false;
        for (GameObject* other : pavements->children()) {
            if (other == thing) continue;
            const Vec3 d = other->transform().position() - at;
            const float along = dot(d, ahead);
            if (along > -5.5f && along < 1 && std::abs(cross(ahead, d).y) < 1.2f) return false;
        }
        return true;
    };
    auto* nav = engine.world().subsystem<host::Navigation>();
    ASSERT_NE(nav, nullptr);
    for (const char* kind : {"_Lamp", "_Tree"}) {
        GameObject* thing = nullptr;
        for (GameObject* o : pavements->children())
            if (o->name().find(kind) != std::string::npos && clearRunUp(o)) {
                thing = o;
                break;
            }
        ASSERT_NE(thing, nullptr) << kind;
        SCOPED_TRACE(thing->name());
        const Vec3 at = thing->transform().position();
        hero->transform().setPosition(at - ahead * 4.5f);
        engine.runFor(0.5f);
        stick(0, 1);
        engine.runFor(2);
        stick(0, 0);
        const Vec3 d = hero->transform().position() - at;
        EXPECT_LT(dot(d, ahead), -0.3f) << "ran through it";
        EXPECT_GT(dot(d, ahead), -1.2f) << "stopped short of it";
        EXPECT_LT(std::abs(cross(ahead, d).y), 0.5f) << "slid round it";
        const auto onMesh = nav->nearestPoint(at + Vec3{0, 0.1f, 0});
        ASSERT_TRUE(onMesh.has_value());
        EXPECT_GT(std::hypot(onMesh->x - at.x, onMesh->z - at.z), 0.25f) << "walkers' paths cross its foot";
    }
}
