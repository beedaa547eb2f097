/*
 * Checks which levels two selection panels show as open and what their buttons do. For the
 * level_manage screen, a saved level name is written first, the scene is loaded, and the lock
 * objects are then read as a player would see them. For the LevelManager panel, a scene is
 * assembled as JSON and the component's methods are called directly. Both rely on at least one
 * frame running after the load, before anything is checked.
 */
#include "frontend/level_manage.h"

#include <gtest/gtest.h>

#include "frontend/LevelManager.h"
#include "frontend_fixture.h"
#include "selection_screen.h"

namespace {

using sc::host::Engine;

// Highest level the screen shows open, judged by the lock objects a player sees.
int highestOpen() {
    // Level 1 is taken as open without a look at its lock. Counting stops at the first lock still
    // shown: with L2 and L3 hidden and L4 shown, the result is 3. A lock object that does not
    // exist would count as open.
    int open = 1;
    while (open < 15 && !fe::shown("/Locks/L" + std::to_string(open + 1))) ++open;
    return open;
}

struct UnlockCase {
    const char* savedlevel;  // nullptr: never written
    int open;
};

class LevelUnlocks : public ::testing::TestWithParam<UnlockCase> {};

TEST_P(LevelUnlocks, OpensExactlyTheLevelsUpToTheOneReached) {
    Engine engine;
    // Written before the scene loads, so the screen finds it when it starts. A null case leaves
    // the key unwritten, which is a different start from an empty string.
    if (GetParam().savedlevel) sc::prefs::setString(sc::keys::savedlevel, GetParam().savedlevel);
    ASSERT_TRUE(engine.loadSceneText(fe::sceneWith(fe::selectionObjectsJson())));
    engine.frames(2);
    // This count ends at the first visible lock and would miss a gap higher up, so the loop below
    // looks at the remaining locks one by one.
    EXPECT_EQ(highestOpen(), GetParam().open);
    // Nothing beyond the reached level is uncovered, and 11 to 15 are never touched.
    for (int n = GetParam().open + 1; n <= 15; ++n)
        EXPECT_TRUE(fe::shown("/Locks/L" + std::to_string(n))) << n;
    // Play waits for a level to be chosen, whatever has been reached.
    EXPECT_FALSE(fe::find("/Play")->getComponent<sc::Button>()->enabled());
}

// Only the exact names Level2 to Level10 open more than the first level. Different case, an added
// space, a leading zero or a number above 10 falls back to 1, so Level15 gives 1 and not 15.
INSTANTIATE_TEST_SUITE_P(EverySavedValue, LevelUnlocks,
                         ::testing::Values(UnlockCase{nullptr, 1}, UnlockCase{"", 1}, UnlockCase{"Level1", 1},
                                           UnlockCase{"Level2", 2}, UnlockCase{"Level3", 3},
                                           UnlockCase{"Level4", 4}, UnlockCase{"Level5", 5},
                                           UnlockCase{"Level6", 6}, UnlockCase{"Level7", 7},
                                           UnlockCase{"Level8", 8}, UnlockCase{"Level9", 9},
                                           UnlockCase{"Level10", 10}, UnlockCase{"level3", 1},
                                           UnlockCase{"LEVEL2", 1}, UnlockCase{"Level11", 1},
                                           UnlockCase{"Level15", 1}, UnlockCase{"Level 4", 1},
                                           UnlockCase{"Level04", 1}, UnlockCase{"Level4 ", 1}));

TEST(LevelManage, RegistersTheFirstScreenOnlyAndForgetsItWithItsScene) {
    Engine engine;
    ASSERT_TRUE(engine.loadSceneText(fe::sceneWith(
        fe::selectionObjectsJson() + R"(,{"name":"Second","components":[{"kind":"level_manage"}]})")));
    engine.frame();
    auto* first = fe::find("/Screen")->getComponent<sc::level_manage>();
    // Two objects carry the component, and the second must not take over the registration. Once a
    // scene without it has replaced this one, the handle must test as empty.
    EXPECT_EQ(sc::level_manage::_instance.get(), first);
    ASSERT_TRUE(engine.loadSceneText(fe::sceneWith(R"({"name":"Empty"})")));
    engine.frame();
    EXPECT_FALSE(sc::level_manage::_instance);
}

// The second level panel, whose unlock count comes from a key nothing writes.
std::string levelPanelJson() {
    // Each list grows by one entry per level, with a comma before all but the first. For n = 2,
    // level gains ,"/Panel/E2" and objects gains E2, Lock2, Mark2 and Img2. levelObj names only
    // two of the three E objects, which the LevelDisable test depends on.
    std::string objects, level, lock, mark, image;
    for (int n = 1; n <= 3; ++n) {
        const std::string id = std::to_string(n);
        const std::string sep = n > 1 ? "," : "";
        objects += sep + R"({"name":"E)" + id + R"("},{"name":"Lock)" + id + R"("},{"name":"Mark)" + id +
                   R"("},{"name":"Img)" + id + R"("})";
        level += sep + R"("/Panel/E)" + id + R"(")";
        lock += sep + R"("/Panel/Lock)" + id + R"(")";
        mark += sep + R"("/Panel/Mark)" + id + R"(")";
        image += sep + R"("/Panel/Img)" + id + R"(")";
    }
    return R"({"name":"Main","active":false},{"name":"Loading"},{"name":"Next","active":false,"components":[{"kind":"Button"}]},)"
           R"({"name":"Panel","children":[)" +
           objects + R"(],"components":[{"kind":"LevelManager","mainPanel":"/Main","loading":"/Loading",)" +
           R"("_next":"/Next","level":[)" + level + R"(],"lockImg":[)" + lock + R"(],"replaceImage":[)" +
           mark + R"(],"levelCountImage":[)" + image + R"(],"levelObj":["/Panel/E1","/Panel/E2"]}]})";
}

TEST(LevelManagerPanel, FreshDeviceHasLevelOneChosenAndOnlyItOpen) {
    Engine engine;
    // Time is stopped before the load so that the scale of 1 below can only come from the scene's
    // start.
    sc::time::setScale(0);
    ASSERT_TRUE(engine.loadSceneText(fe::sceneWith(levelPanelJson())));
    engine.frame();
    auto* next = fe::find("/Next");
    EXPECT_EQ(sc::time::scale(), 1.0f);
    EXPECT_FALSE(fe::shown("/Loading"));
    EXPECT_TRUE(next->activeSelf());
    EXPECT_TRUE(next->getComponent<sc::Button>()->interactable);
    EXPECT_FALSE(fe::shown("/Panel/Lock1"));
    EXPECT_TRUE(fe::shown("/Panel/Lock2"));
    EXPECT_TRUE(fe::shown("/Panel/Mark1"));
    EXPECT_TRUE(fe::shown("/Panel/Img1"));

    auto* panel = fe::find("/Panel")->getComponent<sc::LevelManager>();
    // Level numbers count from 1. Level 2 is still locked, so its image is shown as the current
    // one, but no mark appears and Next cannot be pressed.
    panel->OnClickLevel(2);
    EXPECT_TRUE(fe::shown("/Panel/Img2"));
    EXPECT_FALSE(fe::shown("/Panel/Img1"));
    EXPECT_FALSE(fe::shown("/Panel/Mark1"));
    EXPECT_FALSE(fe::shown("/Panel/Mark2"));
    EXPECT_FALSE(next->getComponent<sc::Button>()->interactable);

    panel->OnClickLevel(1);
    // Next is usable again at this point, so its being off after the call with 9 is the effect of
    // that call and not left over from level 2.
    EXPECT_TRUE(next->getComponent<sc::Button>()->interactable);
    // A number beyond the lists, which a scene should never bind, reaches nothing outside them.
    panel->OnClickLevel(9);
    EXPECT_FALSE(next->getComponent<sc::Button>()->interactable);
}

TEST(LevelManagerPanel, ButtonsShowPanelsAndHideTheFirstFourObjects) {
    Engine engine;
    ASSERT_TRUE(engine.loadSceneText(fe::sceneWith(levelPanelJson())));
    engine.frame();
    auto* panel = fe::find("/Panel")->getComponent<sc::LevelManager>();
    panel->NextButton();
    EXPECT_TRUE(fe::shown("/Loading"));
    panel->LevelDisable();  // only two entries in this scene: the missing ones are skipped
    EXPECT_FALSE(fe::shown("/Panel/E1"));
    EXPECT_FALSE(fe::shown("/Panel/E2"));
    // E3 is in the level list but not in levelObj, so LevelDisable leaves it alone.
    EXPECT_TRUE(fe::shown("/Panel/E3"));
    panel->BackButton();
    EXPECT_TRUE(fe::shown("/Main"));
    EXPECT_FALSE(fe::shown("/Panel"));
}

}  // namespace
