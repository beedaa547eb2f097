// Whole-game runs on the shipped levels and menus: every level loads and plays, a level whose
// enemies all fall is won and opens the next one, a countdown that runs out loses, and the menus
// lead a player into the first level.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "enemies/DiraEnemyScript.h"
#include "enemies/EnemyScript.h"
#include "enemies/NavFollow.h"
#include "hero/PlayerScript.h"
#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/ui/ui.h"
#include "missions/GameManager.h"

using namespace sc;

namespace {

std::string levelName(int n) { return "Level" + std::to_string(n); }

bool shown(std::string_view path) {
    GameObject* o = scene::findByPath(path);
    return o && o->activeInHierarchy();
}

GameManager* gameManager() {
    GameObject* o = scene::findByPath("/Managers/GameManager");
    return o ? o->getComponent<GameManager>() : nullptr;
}

// Log lines that say the content is wrong (the loader's and the subsystems' complaints).
std::vector<std::string> complaints(host::Engine& engine) {
    std::vector<std::string> out;
    for (auto& line : engine.recorder().logs)
        if (line.find(".json") != std::string::npos || line.find("missing") != std::string::npos ||
            line.find("unknown") != std::string::npos || line.find("no usable") != std::string::npos)
            out.push_back(line);
    return out;
}

// Every enemy of the level falls: the ordinary ones through their own death path, the giant to
// the hero's punches, delivered through the hero's own punch volume.
void defeatEveryEnemy(host::Engine& engine) {
    GameObject* punch = scene::findByPath("/Hero/PunchVolume");
    ASSERT_NE(punch, nullptr);
    auto* volume = punch->getComponent<Collider>();
    for (GameObject* e : scene::findAllWithTag(tags::Enemy)) {
        if (auto* enemy = e->getComponent<EnemyScript>()) enemy->MagicDeath();
        if (auto* giant = e->getComponent<DiraEnemyScript>())
            for (int i = 0; i < 100 && !giant->death; ++i) engine.world().sendTrigger(*e, *volume, kTriggerEntered);
    }
}

class Levels : public ::testing::Test {
protected:
    void SetUp() override { time::setScale(1); }
    host::Engine engine;
};

TEST_F(Levels, EveryLevelLoadsCleanlyAndPlaysTenSeconds) {
    std::size_t previousMarkers = 0;
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(levelName(n));
        engine.recorder().clear();
        ASSERT_TRUE(engine.loadScene(levelName(n)));
        GameObject* hero = scene::findWithTag(tags::Player);
        ASSERT_NE(hero, nullptr);
        const std::size_t markers = scene::countWithTag(tags::Surrender);
        // The bus route has stops to serve instead of enemies.
        if (scene::countWithTag(tags::Enemy) > 0) {
            EXPECT_GT(markers, previousMarkers) << "more enemies as the levels go on";
            previousMarkers = markers;
        }
        // A giant hunts the hero from the start, along the level's navigation mesh.
        GameObject* giant = scene::findByPath("/Enemies/Giant");
        const float before = giant ? distance(giant->transform().position(), hero->transform().position()) : 0;

        engine.runFor(10);
        EXPECT_EQ(scene::activeName(), levelName(n));
        EXPECT_EQ(complaints(engine), std::vector<std::string>{});
        auto* gm = gameManager();
        ASSERT_NE(gm, nullptr);
        EXPECT_EQ(gm->enemyCount, static_cast<int>(markers));
        // The hunters may well have beaten the hero by now; the clock runs on regardless.
        EXPECT_FALSE(gm->islevelfailed);
        EXPECT_FALSE(shown("/Canvas/WinPanel"));
        EXPECT_EQ(time::scale(), 1.0f);
        if (giant) {
            EXPECT_LT(distance(giant->transform().position(), hero->transform().position()), before - 5);
        }
    }
}

TEST_F(Levels, BeatingEveryEnemyWinsAndTheNextButtonOpensTheNextLevel) {
    for (int n = 1; n <= 10; ++n) {
        SCOPED_TRACE(levelName(n));
        time::setScale(1);
        ASSERT_TRUE(engine.loadScene(levelName(n)));
        engine.frame();
        if (scene::countWithTag(tags::Enemy) == 0) continue;  // the bus route: its own tests
        defeatEveryEnemy(engine);
        EXPECT_EQ(scene::countWithTag(tags::Surrender), 0u);
        engine.recorder().clear();
        engine.runFor(1.8f);
        EXPECT_FALSE(shown("/Canvas/WinPanel")) << "the win comes two seconds after the last marker";
        engine.runFor(0.4f);
        ASSERT_TRUE(shown("/Canvas/WinPanel"));
        EXPECT_EQ(time::scale(), 0.0f);
        EXPECT_EQ(engine.recorder().countSound("fanfare"), 1);

        engine.click("/Canvas/WinPanel/Next");
        engine.frame();
        EXPECT_EQ(scene::activeName(), "Level_selection");
        EXPECT_EQ(time::scale(), 1.0f);
        EXPECT_EQ(prefs::getString(keys::savedlevel), levelName(n < 10 ? n + 1 : 10));
    }
    // Every level is open now.
    engine.frame();
    EXPECT_FALSE(shown("/Canvas/Levels/Level10/Lock"));
}

// Whether the control is on the screen this frame, as the player would see it.
bool laidOut(host::Engine& engine, std::string_view path) {
    GameObject* o = scene::findByPath(path);
    for (auto& v : host::ScreenControls::current()->layout(engine.world()))
        if (v.object == o) return true;
    return false;
}

// What the stored progress shows on the level selection: a tick on every won level. Reaching the
// last level ("savedlevel" "Level10", as saves from before the last level's win was kept say)
// opens it without a tick; its own win puts the tick there.
TEST(LevelSelection, TicksTheLevelsWonAndTheLastOnlyOnceItIsWon) {
    struct Case {
        const char* savedlevel;  // nullptr: a fresh device
        bool lastWon;
        bool open10, tick9, tick10;
    };
    const Case cases[] = {
        {nullptr, false, false, false, false},
        {"Level9", false, false, false, false},
        {"Level10", false, true, true, false},
        {"Level10", true, true, true, true},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.savedlevel ? c.savedlevel : "fresh") + (c.lastWon ? ", last won" : ""));
        host::Engine engine;  // a fresh data folder
        if (c.savedlevel) prefs::setString(keys::savedlevel, c.savedlevel);
        if (c.lastWon) prefs::setInt(keys::lastlevelwon, 1);
        ASSERT_TRUE(engine.loadScene("Level_selection"));
        engine.frames(2);
        EXPECT_EQ(!shown("/Canvas/Levels/Level10/Lock"), c.open10);
        EXPECT_EQ(laidOut(engine, "/Canvas/Levels/Level9/Button/Won"), c.tick9);
        EXPECT_EQ(laidOut(engine, "/Canvas/Levels/Level10/Button/Won"), c.tick10);
    }
}

TEST_F(Levels, TheHeroesPunchButtonStrikesThroughItsPunchVolume) {
    ASSERT_TRUE(engine.loadScene("Level1"));
    engine.frame();
    auto* volume = scene::findByPath("/Hero/PunchVolume")->getComponent<Collider>();
    ASSERT_FALSE(volume->enabled());
    engine.click("/Canvas/Controls/PunchButton");
    bool struck = false;
    for (int i = 0; i < 60 && !struck; ++i) {
        engine.frame();
        struck = volume->enabled();
    }
    EXPECT_TRUE(struck) << "the punch animation switches the volume on";
    engine.runFor(1);
    EXPECT_FALSE(volume->enabled()) << "and off again";

    GameObject* enemy = scene::findWithTag(tags::Enemy);
    ASSERT_NE(enemy, nullptr);
    const std::size_t markers = scene::countWithTag(tags::Surrender);
    engine.world().sendTrigger(*enemy, *volume, kTriggerEntered);
    EXPECT_TRUE(enemy->getComponent<EnemyScript>()->death);
    EXPECT_EQ(scene::countWithTag(tags::Surrender), markers - 1);
}

TEST_F(Levels, TheScreenControlsReachTheHeroAndTheLevel) {
    ASSERT_TRUE(engine.loadScene("Level2"));
    engine.frame();
    auto press = [&](std::string_view path, float seconds = 0) {
        ASSERT_TRUE(shown(path)) << path;
        engine.click(path);
        engine.frame();
        if (seconds > 0) engine.runFor(seconds);
    };

    // A throw spends one Spinner and launches three.
    press("/Canvas/Controls/SpinnerButton", 0.5f);
    EXPECT_EQ(scene::countWithTag(tags::Spinner), 3u);
    EXPECT_EQ(scene::findByPath("/Canvas/Controls/SpinnerButton/Count")->getComponent<TextLabel>()->text, "14");

    // The first magic attack lights its effect half a second later; the effect puts itself out.
    press("/Canvas/Controls/Magic/Set1/Attack1", 0.6f);
    EXPECT_TRUE(shown("/Hero/Magic/Effect1"));
    engine.runFor(2.5f);
    EXPECT_FALSE(shown("/Hero/Magic/Effect1"));
    // The chooser swaps the set of magic buttons for another.
    press("/Canvas/Controls/MagicChooser");
    press("/Canvas/Controls/MagicPanel/Choice3");
    EXPECT_FALSE(shown("/Canvas/Controls/MagicPanel"));
    EXPECT_FALSE(shown("/Canvas/Controls/Magic/Set1"));
    EXPECT_TRUE(shown("/Canvas/Controls/Magic/Set3"));

    // Flight swaps the ground controls for the climb and descend buttons.
    scene::findByPath("/Managers/GameManager")->getComponent<GameManager>()->flyFunction();
    engine.frame();
    EXPECT_TRUE(shown("/Canvas/Controls/FlyUp"));
    EXPECT_FALSE(shown("/Canvas/Controls/PunchButton"));
    EXPECT_FALSE(shown("/Canvas/Controls/Magic/Set3"));

    press("/Canvas/PauseButton");
    EXPECT_TRUE(shown("/Canvas/PauseMenu"));
    EXPECT_EQ(time::scale(), 0.0f);
    press("/Canvas/PauseMenu/Resume");
    EXPECT_FALSE(shown("/Canvas/PauseMenu"));
    EXPECT_EQ(time::scale(), 1.0f);
    press("/Canvas/PauseButton");
    press("/Canvas/PauseMenu/Home");
    press("/Canvas/Leave/Yes");
    EXPECT_EQ(scene::activeName(), "MainMenu");
}

TEST_F(Levels, TheMissionPointCutsToItsSquadAndWakesIt) {
    ASSERT_TRUE(engine.loadScene("Level7"));
    engine.frame();
    GameObject* hero = scene::findWithTag(tags::Player);
    GameObject* point = scene::findByPath("/Mission/MissionPoint");
    ASSERT_TRUE(hero && point);
    const std::size_t markers = scene::countWithTag(tags::Surrender);
    engine.world().sendTrigger(*point, *hero->getComponent<CharacterController>(), kTriggerEntered);
    EXPECT_TRUE(shown("/Mission/SquadCam"));
    EXPECT_TRUE(shown("/Canvas/MissionImage"));
    EXPECT_FALSE(shown("/Hero/MainCamera"));
    engine.runFor(4.1f);
    EXPECT_TRUE(shown("/Hero/MainCamera"));
    EXPECT_FALSE(shown("/Mission/SquadCam"));
    EXPECT_EQ(scene::countWithTag(tags::Surrender), markers + 3);

    // The hostage goes free only once nobody is left standing anywhere in the level.
    for (GameObject* e : scene::findByPath("/Mission/Squad")->children()) e->getComponent<EnemyScript>()->MagicDeath();
    engine.runFor(2.1f);
    EXPECT_FALSE(shown("/Mission/Freed"));
    defeatEveryEnemy(engine);
    engine.frame();
    EXPECT_TRUE(shown("/Mission/Freed"));
    engine.runFor(2.1f);
    EXPECT_TRUE(shown("/Canvas/MissionDone"));
    EXPECT_TRUE(shown("/Canvas/WinPanel"));
}

TEST_F(Levels, TheCountdownRunningOutLosesAndRestartPlaysAgain) {
    ASSERT_TRUE(engine.loadScene("Level1"));
    // The enemies stand still, so that only the clock can end this level.
    for (GameObject* e : scene::findAllWithTag(tags::Enemy)) {
        if (auto* f = e->getComponent<NavFollow>()) f->setEnabled(false);
        if (GameObject* eyes = e->findChild("Detection")) eyes->setActive(false);
    }
    auto* gm = gameManager();
    ASSERT_NE(gm, nullptr);
    const float limit = gm->time;
    ASSERT_FLOAT_EQ(limit, 120);
    engine.frames(2);
    // The clock lags one frame behind the time left.
    EXPECT_EQ(scene::findByPath("/Canvas/Timer")->getComponent<TextLabel>()->text, "1:59");

    engine.runFor(limit - 1);
    EXPECT_FALSE(gm->islevelfailed);
    engine.runFor(2.5f);
    EXPECT_TRUE(gm->islevelfailed);
    EXPECT_TRUE(shown("/Canvas/LosePanel"));
    EXPECT_FALSE(shown("/Canvas/Controls"));
    EXPECT_EQ(time::scale(), 0.0f);
    EXPECT_TRUE(audio::listenerPaused());
    EXPECT_EQ(scene::findByPath("/Canvas/Timer")->getComponent<TextLabel>()->text, "0:00");

    engine.click("/Canvas/LosePanel/Restart");
    engine.frame();
    EXPECT_EQ(scene::activeName(), "Level1");
    EXPECT_FALSE(shown("/Canvas/LosePanel"));
    EXPECT_EQ(time::scale(), 1.0f);
    EXPECT_FALSE(audio::listenerPaused());
}

TEST_F(Levels, TheMenusLeadIntoTheFirstLevelThroughTheLoadingScreen) {
    ASSERT_TRUE(engine.loadScene("MainMenu"));
    engine.frame();
    for (const char* path : {"/Canvas/PrivacyPanel/Accept", "/Canvas/RateUs/Later", "/Canvas/PlayButton"}) {
        engine.click(path);
        engine.frame();
    }
    ASSERT_EQ(scene::activeName(), "GamePromo");
    engine.click("/Canvas/Later");
    engine.frame();
    ASSERT_EQ(scene::activeName(), "Level_selection");
    engine.frame();
    engine.click("/Canvas/Levels/Level1/Button");
    engine.frames(2);
    engine.click("/Canvas/Play");
    engine.frame();
    ASSERT_EQ(scene::activeName(), "LoadingLevel");
    for (int i = 0; i < 60 * 20 && scene::activeName() == "LoadingLevel"; ++i) engine.frame();
    ASSERT_EQ(scene::activeName(), "Level1");
    engine.frame();
    EXPECT_NE(scene::findWithTag(tags::Player), nullptr);
    EXPECT_GT(scene::countWithTag(tags::Surrender), 0u);
    EXPECT_EQ(time::scale(), 1.0f);
}


// The fights themselves, on the real physics: the enemies see, run, strike and shoot; the hero's
// punch fells them. The hero is kept standing each frame, as his controller would be.
class Fights : public Levels {
protected:
    // The hero, placed `metres` in front of the enemy and facing it.
    void faceOff(std::string_view level, std::string_view enemyPath, float metres) {
        ASSERT_TRUE(engine.loadScene(level));
        hero = scene::findWithTag(tags::Player);
        enemy = scene::findByPath(enemyPath);
        ASSERT_TRUE(hero && enemy);
        const Vec3 at = enemy->transform().position() + Vec3{0, 0, metres};
        hero->transform().setPosition(at);
        hero->transform().setEulerAngles({0, 180, 0});
        player = hero->getComponent<PlayerScript>();
    }
    void stand(float seconds) {
        auto* cc = hero->getComponent<CharacterController>();
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            cc->simpleMove({0, 0, 0});
            engine.frame();
        }
    }
    float apart() const { return distance(hero->transform().position(), enemy->transform().position()); }

    GameObject* hero = nullptr;
    GameObject* enemy = nullptr;
    PlayerScript* player = nullptr;
};

TEST_F(Fights, AnEnemyRunsAtTheHeroItSeesStrikesHimAndFallsToHisPunch) {
    faceOff("Level1", "/Enemies/Enemy1", 6);
    stand(0.2f);
    EXPECT_GT(apart(), 5);
    stand(2);
    EXPECT_LT(apart(), 2) << "the enemy ran at the hero";
    stand(2);
    EXPECT_LT(player->currentHealth, 100) << "and struck him";

    const std::size_t markers = scene::countWithTag(tags::Surrender);
    for (int i = 0; i < 4 && !enemy->getComponent<EnemyScript>()->death; ++i) {
        engine.click("/Canvas/Controls/PunchButton");
        stand(0.6f);
    }
    EXPECT_TRUE(enemy->getComponent<EnemyScript>()->death);
    EXPECT_EQ(scene::countWithTag(tags::Surrender), markers - 1);
    stand(1);  // the blow's knock-back plays out
    const Vec3 fell = enemy->transform().position();
    stand(2);
    EXPECT_LT(distance(enemy->transform().position(), fell), 0.1f) << "a fallen enemy stays down";
}

TEST_F(Fights, ASpinnerFellsAnEnemyInSlowMotionAndTheGameThenGoesOn) {
    faceOff("Level1", "/Enemies/Enemy1", 8);
    stand(0.1f);
    engine.click("/Canvas/Controls/SpinnerButton");
    for (int i = 0; i < 90 && !enemy->getComponent<EnemyScript>()->death; ++i) stand(1.0f / 60);
    ASSERT_TRUE(enemy->getComponent<EnemyScript>()->death);
    EXPECT_EQ(time::scale(), 0.4f);
    EXPECT_TRUE(shown("/Enemies/Enemy1/DeathCam"));
    stand(5.1f);  // two seconds of slowed game time
    EXPECT_EQ(time::scale(), 1.0f);
    EXPECT_FALSE(shown("/Enemies/Enemy1/DeathCam"));
    EXPECT_TRUE(shown("/Hero/MainCamera"));
}

TEST_F(Fights, AHeroBeatenByAnEnemyLosesTheLevelAndMayTryAgain) {
    faceOff("Level1", "/Enemies/Enemy1", 4);
    player->currentHealth = 5;  // one blow from the end
    stand(4);
    EXPECT_LE(player->currentHealth, 0);
    EXPECT_TRUE(shown("/Canvas/LosePanel"));
    EXPECT_FALSE(shown("/Canvas/Controls"));
    EXPECT_GE(engine.recorder().countSound("fail"), 1);
    EXPECT_TRUE(audio::listenerPaused());
    EXPECT_EQ(time::scale(), 1.0f) << "the clock goes on after the hero's death";

    engine.click("/Canvas/LosePanel/Restart");
    engine.frame();
    EXPECT_EQ(scene::activeName(), "Level1");
    EXPECT_FALSE(shown("/Canvas/LosePanel"));
    EXPECT_FALSE(audio::listenerPaused());
}

TEST_F(Fights, AGunmanStopsShortAndShoots) {
    faceOff("Level4", "/Enemies/Gunman6", 14);
    stand(4);
    EXPECT_GT(apart(), 8) << "it keeps its distance";
    EXPECT_LT(player->currentHealth, 100) << "its bullets hit";
}

}  // namespace
