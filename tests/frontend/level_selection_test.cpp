/*
 * Drives the level-selection screen by touching its buttons and reads the outcome from three
 * places: the stored leveltoloadz key, the highlight objects and the enabled state of the play
 * button. The fixture loads the bare screen and runs one frame; its tests then touch a button and
 * run another frame before checking, because a choice takes effect on the next frame and not
 * inside the touch. The last test loads a lone button without the screen's manager.
 */
#include <gtest/gtest.h>

#include "frontend/level_manage.h"
#include "frontend_fixture.h"
#include "selection_screen.h"

namespace {

using sc::host::Engine;

void press(Engine& engine, std::string_view path) {
    engine.world().sendTouched(*fe::find(path));
}

// Collects the numbers of the shown highlights in ascending order, so comparing with {4} also
// proves that the other nine are hidden.
std::vector<int> highlighted() {
    std::vector<int> out;
    for (int n = 1; n <= 10; ++n)
        if (fe::shown("/Highlights/H" + std::to_string(n))) out.push_back(n);
    return out;
}

bool playPressable() {
    return fe::find("/Play")->getComponent<sc::Button>()->enabled();
}

class LevelSelection : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.loadSceneText(fe::sceneWith(
            fe::selectionObjectsJson() +
            R"(,{"name":"Odd","components":[{"kind":"level_selection","levelname":"Bonus"}]})")));
        engine.frame();
    }
    Engine engine;
};

TEST_F(LevelSelection, ChoosingALevelStoresItOneFrameLaterWithItsHighlightAndPlay) {
    press(engine, "/Buttons/B4");
    EXPECT_FALSE(sc::prefs::hasKey(sc::keys::leveltoloadz));
    EXPECT_FALSE(playPressable());
    engine.frame();
    EXPECT_EQ(sc::prefs::getString(sc::keys::leveltoloadz), "Level4");
    EXPECT_EQ(highlighted(), std::vector<int>{4});
    EXPECT_TRUE(playPressable());
}

TEST_F(LevelSelection, TheLastChoiceWins) {
    press(engine, "/Buttons/B4");
    engine.frame();
    press(engine, "/Buttons/B10");
    engine.frame();
    EXPECT_EQ(sc::prefs::getString(sc::keys::leveltoloadz), "Level10");
    EXPECT_EQ(highlighted(), std::vector<int>{10});
}

TEST_F(LevelSelection, LockedLevelsAreChosenLikeOpenOnes) {
    // Makes sure the lock is showing, or the test would say nothing about locked levels.
    ASSERT_TRUE(fe::shown("/Locks/L7"));
    press(engine, "/Buttons/B7");
    engine.frame();
    EXPECT_EQ(sc::prefs::getString(sc::keys::leveltoloadz), "Level7");
    EXPECT_EQ(highlighted(), std::vector<int>{7});
}

TEST_F(LevelSelection, ANameOfNoLevelIsStoredWithNoHighlight) {
    // Lights H2 first, so the empty list below proves that the old highlight was cleared.
    press(engine, "/Buttons/B2");
    engine.frame();
    press(engine, "/Odd");
    engine.frame();
    EXPECT_EQ(sc::prefs::getString(sc::keys::leveltoloadz), "Bonus");
    EXPECT_TRUE(highlighted().empty());
    EXPECT_TRUE(playPressable());
}

TEST(LevelSelectionAlone, WithoutTheScreenItStillStoresTheChoice) {
    Engine engine;
    ASSERT_TRUE(engine.loadSceneText(
        fe::sceneWith(R"({"name":"B","components":[{"kind":"level_selection","levelname":"Level2"}]})")));
    engine.frame();
    ASSERT_FALSE(sc::level_manage::_instance);
    press(engine, "/B");
    engine.frames(2);
    EXPECT_EQ(sc::prefs::getString(sc::keys::leveltoloadz), "Level2");
}

}  // namespace
