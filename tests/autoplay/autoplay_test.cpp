// The autoplay bot plays the shipped levels through the player's own input: each level from its
// start, won before its countdown runs out, and the whole game from the main menu of a fresh
// data folder to the last win and the level selection that ticks it.
#include <gtest/gtest.h>

#include <sstream>
#include <string>

#include "app/tools/autoplay.h"
#include "frame/frame.h"
#include "enemies/EnemyScript.h"
#include "host/engine/engine.h"
#include "host/ui/ui.h"
#include "missions/GameManager.h"

using namespace sc;

namespace {

std::string levelName(int n) { return "Level" + std::to_string(n); }

// Whether the control is on the screen this frame, as the player would see it.
bool laidOut(host::Engine& engine, std::string_view path) {
    GameObject* o = scene::findByPath(path);
    for (auto& v : host::ScreenControls::current()->layout(engine.world()))
        if (v.object == o) return true;
    return false;
}

class BotWins : public ::testing::TestWithParam<int> {
protected:
    void SetUp() override { time::setScale(1); }
    host::Engine engine;  // a fresh data folder
};

TEST_P(BotWins, TheLevelFromItsStartWithinItsCountdown) {
    const std::string level = levelName(GetParam());
    ASSERT_TRUE(engine.loadScene(level));
    GameObject* gmObject = scene::findByPath("/Managers/GameManager");
    ASSERT_NE(gmObject, nullptr);
    const float countdown = gmObject->getComponent<GameManager>()->time;

    app::Autoplay bot;
    const int frames = static_cast<int>((countdown + 5) * 60);
    for (int i = 0; i < frames && bot.outcomes().empty(); ++i) {
        bot.step(engine);
        engine.frame();
    }
    ASSERT_EQ(bot.outcomes().size(), 1u) << "the level ended, one way or the other";
    const auto& outcome = bot.outcomes().front();
    EXPECT_EQ(outcome.level, level);
    EXPECT_TRUE(outcome.won);
    EXPECT_LT(outcome.seconds, countdown);
}

INSTANTIATE_TEST_SUITE_P(Shipped, BotWins, ::testing::Range(1, 11),
                         [](const ::testing::TestParamInfo<int>& p) { return levelName(p.param); });

// Two enemies standing together ahead of the hero fall to one magic attack, pressed on screen.
TEST(Bot, FellsAGroupAheadWithOneMagicAttack) {
    host::Engine engine;
    time::setScale(1);
    ASSERT_TRUE(engine.loadScene("Level1"));
    engine.frame();
    GameObject* hero = scene::findWithTag(tags::Player);
    ASSERT_NE(hero, nullptr);
    const Vec3 at = hero->transform().position(), ahead = hero->transform().forward();
    const Vec3 side = cross(Vec3::up(), ahead);
    EnemyScript* group[2] = {};
    for (int i = 0; i < 2; ++i) {
        GameObject* enemy = scene::findByPath("/Enemies/Enemy" + std::to_string(i + 1));
        ASSERT_NE(enemy, nullptr);
        enemy->transform().setPosition(at + ahead * (4.0f + i) + side * (i ? 1.0f : -1.0f));
        group[i] = enemy->getComponent<EnemyScript>();
    }
    app::Autoplay bot;
    for (int i = 0; i < 90 && !(group[0]->death && group[1]->death); ++i) {
        bot.step(engine);
        engine.frame();
    }
    EXPECT_TRUE(group[0]->death && group[1]->death) << "both gone within 1.5 s";
    EXPECT_EQ(engine.recorder().countLog("eFFECT"), 2) << "both by magic";
}

// The fist fight of the human form is won at other frame rates too: his punches, cut short by
// every blow, must not fall in step with an enemy's blows.
TEST(OtherFrameRates, BotWinsTheFistFight) {
    for (float frameTime : {1 / 50.0f, 1 / 40.0f}) {
        SCOPED_TRACE(std::to_string(1 / frameTime) + " frames a second");
        host::EngineOptions options;
        options.frameTime = frameTime;
        host::Engine engine(options);
        time::setScale(1);
        ASSERT_TRUE(engine.loadScene("Level3"));
        const float countdown = scene::findByPath("/Managers/GameManager")->getComponent<GameManager>()->time;
        app::Autoplay bot;
        for (int i = 0; i < static_cast<int>((countdown + 5) / frameTime) && bot.outcomes().empty(); ++i) {
            bot.step(engine);
            engine.frame();
        }
        ASSERT_EQ(bot.outcomes().size(), 1u);
        EXPECT_TRUE(bot.outcomes().front().won);
        EXPECT_GE(bot.outcomes().front().lowestHealth, 50);
    }
}

TEST(Bot, GoesFromTheMainMenuThroughEveryLevelToTheLastWin) {
    host::Engine engine;
    time::setScale(1);
    ASSERT_TRUE(engine.loadScene(scenes::MainMenu));
    std::ostringstream lines;
    app::Autoplay bot(&lines);
    const int frames = 60 * 60 * 30;  // half an hour of play at most
    bool sawLastOpenUnticked = false;
    for (int i = 0; i < frames; ++i) {
        bot.step(engine);
        engine.frame();
        if (!bot.outcomes().empty() && bot.outcomes().back().level == scenes::Levels.back()) break;
        if (scene::activeName() == scenes::Level_selection && prefs::getString(keys::savedlevel) == "Level10" &&
            !sawLastOpenUnticked) {
            sawLastOpenUnticked = true;
            EXPECT_FALSE(laidOut(engine, "/Canvas/Levels/Level10/Button/Won")) << "ticked before it was won";
        }
    }
    int won = 0;
    for (auto& o : bot.outcomes()) {
        EXPECT_TRUE(o.won) << o.level << " lost";
        won += o.won;
    }
    EXPECT_EQ(won, 10) << lines.str();
    // The last win's next-level button leads back to the selection, which ticks the last level:
    // reaching it opened it, only winning it ticks it.
    EXPECT_TRUE(sawLastOpenUnticked) << "the selection with the last level open, before its win";
    for (int i = 0; i < 600 && scene::activeName() != scenes::Level_selection; ++i) {
        bot.step(engine);
        engine.frame();
    }
    ASSERT_EQ(scene::activeName(), scenes::Level_selection);
    engine.frames(2);
    EXPECT_TRUE(laidOut(engine, "/Canvas/Levels/Level10/Button/Won"));
    EXPECT_EQ(prefs::getString(keys::savedlevel), "Level10") << "what the stored level means is kept";
    // One line per scene entered and per level decided, nothing of the game's own log.
    EXPECT_NE(lines.str().find("scene LoadingLevel"), std::string::npos);
    EXPECT_NE(lines.str().find("Level10 won after"), std::string::npos);
}

}  // namespace
