/*
 * Tests the two jobs of the resume control: nextlevel() stores the reached level if it is further
 * than the stored one and goes to the level selection, while a touch resumes a paused level. The
 * first is run over a table of stored and offered names, with time stopped beforehand so that its
 * restart can be seen. The second must leave the stored progress alone.
 */
#include "frontend/resume.h"

#include <gtest/gtest.h>

#include "frontend_fixture.h"

namespace {

using sc::host::Engine;
using sc::host::EngineOptions;

struct ProgressCase {
    const char* stored;  // nullptr: never written
    const char* levelname;
    const char* expected;
};

class NextLevel : public ::testing::TestWithParam<ProgressCase> {};

// Leaving a won level through its next-level button never lowers the player's progress.
TEST_P(NextLevel, StoresTheReachedLevelOnlyWhenItIsFurther) {
    fe::ContentDir content;
    content.addScene("Level_selection", R"({"objects":[{"name":"Selection"}]})");
    EngineOptions options;
    options.contentDir = content.path();
    Engine engine(options);
    // A null entry leaves the key unwritten, which is a different case from the empty string,
    // which is written.
    if (GetParam().stored) sc::prefs::setString(sc::keys::savedlevel, GetParam().stored);
    ASSERT_TRUE(
        engine.loadSceneText(fe::sceneWith(R"({"name":"Win","components":[{"kind":"resume","levelname":")" +
                                           std::string(GetParam().levelname) + R"("}]})")));
    engine.frame();
    sc::time::setScale(0);  // a won level stands still
    fe::find("/Win")->getComponent<sc::resume>()->nextlevel();
    engine.frame();
    EXPECT_EQ(sc::prefs::getString(sc::keys::savedlevel), GetParam().expected);
    EXPECT_EQ(sc::scene::activeName(), "Level_selection");
    EXPECT_EQ(sc::time::scale(), 1.0f);
}

// Levels compare by number: as text, "Level10" sorts before "Level9", and a win on the way to
// level 10 would be lost. "level7" with a small l does not count as a level, so Level2 replaces
// it. "Bonus" gives way to a stored Level5 but is stored when there is nothing yet.
INSTANTIATE_TEST_SUITE_P(
    Progress, NextLevel,
    ::testing::Values(ProgressCase{nullptr, "Level2", "Level2"},     // first win
                      ProgressCase{"Level3", "Level4", "Level4"},    // going on
                      ProgressCase{"Level9", "Level10", "Level10"},  // numbers, not letters
                      ProgressCase{"Level4", "Level2", "Level4"},    // replaying an earlier level
                      ProgressCase{"Level4", "Level4", "Level4"},    // the same again
                      ProgressCase{"Level10", "Level3", "Level10"},  //
                      ProgressCase{"level7", "Level2", "Level2"},    // stored text names no level
                      ProgressCase{"", "Level3", "Level3"},          //
                      ProgressCase{"Level5", "Bonus", "Level5"},     // a panel naming no level
                      ProgressCase{nullptr, "Bonus", "Bonus"}));     // ... keeps nothing better

TEST(ResumeControl, ResumesAPausedLevel) {
    Engine engine;
    ASSERT_TRUE(engine.loadSceneText(fe::sceneWith(
        R"({"name":"PauseMenu"},{"name":"Resume","components":[{"kind":"resume","pausemenu":"/PauseMenu"}]})")));
    engine.frame();
    sc::time::setScale(0);
    sc::audio::setListenerPaused(true);
    // No frame is run after the touch, so time, sound and menu must all be restored within it.
    engine.world().sendTouched(*fe::find("/Resume"));
    EXPECT_EQ(sc::time::scale(), 1.0f);
    EXPECT_FALSE(sc::audio::listenerPaused());
    EXPECT_FALSE(fe::shown("/PauseMenu"));
    // Resuming is not winning, so no progress may be written.
    EXPECT_FALSE(sc::prefs::hasKey(sc::keys::savedlevel));
}

}  // namespace
