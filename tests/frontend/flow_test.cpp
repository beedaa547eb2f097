// The whole front end on the shipped menu scenes, with small stand-in levels.
#include <gtest/gtest.h>

#include "frontend_fixture.h"

namespace {

using sc::host::Engine;
using sc::host::EngineOptions;

// A level with a pause menu and a win panel whose next-level button opens `next`.
std::string standInLevel(std::string_view next) {
    // The panels start inactive and are opened by the components' own methods or by win(). Yes in
    // the Leave dialog targets the backtomain component on Home, so one component both opens the
    // dialog through back and confirms it through yes. The next level's name is spliced into the
    // JSON unescaped, so it must not contain quotes or backslashes.
    return R"({"objects":[
      {"name":"Managers"},)" +
           std::string(fe::kAudioJson) + R"(,
      {"name":"Canvas","components":[{"kind":"Canvas"}],"children":[
        {"name":"PauseButton","components":[{"kind":"Image"},{"kind":"Pause","pausemenu":"/Canvas/PauseMenu"},
          {"kind":"Button","onClick":[{"target":"/Canvas/PauseButton","class":"Pause","method":"OnMouseDown"}]}]},
        {"name":"PauseMenu","active":false,"children":[
          {"name":"Resume","components":[{"kind":"Image"},{"kind":"resume","pausemenu":"/Canvas/PauseMenu"},
            {"kind":"Button","onClick":[{"target":"/Canvas/PauseMenu/Resume","class":"resume","method":"OnMouseDown"}]}]},
          {"name":"Restart","components":[{"kind":"Image"},{"kind":"restartlevel"},
            {"kind":"Button","onClick":[{"target":"/Canvas/PauseMenu/Restart","method":"OnMouseDown"}]}]},
          {"name":"Home","components":[{"kind":"Image"},{"kind":"backtomain","exitGUI":"/Canvas/Leave"},
            {"kind":"Button","onClick":[{"target":"/Canvas/PauseMenu/Home","method":"back"}]}]}]},
        {"name":"Leave","active":false,"children":[
          {"name":"Yes","components":[{"kind":"Image"},
            {"kind":"Button","onClick":[{"target":"/Canvas/PauseMenu/Home","method":"yes"}]}]}]},
        {"name":"WinPanel","active":false,"children":[
          {"name":"Next","components":[{"kind":"Image"},{"kind":"resume","levelname":")" +
           std::string(next) + R"("},
            {"kind":"Button","onClick":[{"target":"/Canvas/WinPanel/Next","method":"nextlevel"}]}]}]}]}]})";
}

class SceneFlow : public ::testing::Test {
protected:
    // Level1's win panel names Level2 and Level2's names Level3, which forms the chain the unlock
    // checks rely on. The half-second minimum load is well below the loading screen's own wait, so
    // that wait decides when a level appears.
    SceneFlow() {
        content.addScene("Level1", standInLevel("Level2"));
        content.addScene("Level2", standInLevel("Level3"));
        EngineOptions options;
        options.contentDir = content.path();
        options.minLoadSeconds = 0.5f;
        engine = std::make_unique<Engine>(options);
    }
    // A failed ASSERT here returns from this helper only, and the calling test carries on. By
    // default one frame runs after the press, so callers see the state right after it; a check
    // that depends on a later frame has to run that frame itself.
    void click(std::string_view path, int frames = 1) {
        ASSERT_TRUE(fe::find(path)) << path;
        engine->click(path);
        engine->frames(frames);
    }
    const std::string& scene() const { return sc::scene::activeName(); }
    // The level stands won: its panel shows and time stops.
    void win() {
        fe::find("/Canvas/WinPanel")->setActive(true);
        sc::time::setScale(0);
        engine->frame();
    }
    void pause() { click("/Canvas/PauseButton"); }
    // Goes in through the selection screen, skipping the main menu and the promotion. The 5.2
    // seconds cover the loading screen's wait, and the last frame lets the new level run once
    // before a test touches it.
    void startLevel1() {
        ASSERT_TRUE(engine->loadScene("Level_selection"));
        engine->frame();
        click("/Canvas/Levels/Level1/Button", 2);
        click("/Canvas/Play");
        engine->runFor(5.2f);
        ASSERT_EQ(scene(), "Level1");
        engine->frame();
    }

    // Declared before the engine so that it is destroyed after it: the folder outlives the engine
    // that was given its path.
    fe::ContentDir content;
    std::unique_ptr<Engine> engine;
};

TEST_F(SceneFlow, FromTheMainMenuToALevelAndOnToTheNext) {
    ASSERT_TRUE(engine->loadScene("MainMenu"));
    engine->frame();
    click("/Canvas/PrivacyPanel/Accept");
    click("/Canvas/PlayButton");
    ASSERT_EQ(scene(), "GamePromo");
    click("/Canvas/Later");
    ASSERT_EQ(scene(), "Level_selection");
    click("/Canvas/RateUs/Later");

    // Play does nothing until a level has been chosen.
    click("/Canvas/Play");
    EXPECT_EQ(scene(), "Level_selection");
    EXPECT_TRUE(fe::shown("/Canvas/Levels/Level2/Lock"));
    click("/Canvas/Levels/Level1/Button", 2);
    EXPECT_TRUE(fe::shown("/Canvas/Levels/Level1/Highlight"));
    click("/Canvas/Play");
    ASSERT_EQ(scene(), "LoadingLevel");
    // Together with the 0.7 seconds below this brackets the switch: still loading at 4.5 seconds,
    // in the level by 5.2.
    engine->runFor(4.5f);
    EXPECT_EQ(scene(), "LoadingLevel");
    engine->runFor(0.7f);
    ASSERT_EQ(scene(), "Level1");
    engine->frame();

    // Next in Level1 carries the name Level2 and leads back to the selection screen, not straight
    // into the level. There Level2's lock is gone while Level3's stays, so winning opens just one
    // more level.
    win();
    click("/Canvas/WinPanel/Next");
    ASSERT_EQ(scene(), "Level_selection");
    engine->frame();
    EXPECT_EQ(sc::time::scale(), 1.0f);
    EXPECT_FALSE(fe::shown("/Canvas/Levels/Level2/Lock"));
    EXPECT_TRUE(fe::shown("/Canvas/Levels/Level3/Lock"));
}

TEST_F(SceneFlow, PlayNowOpensTheStoreAndGoesOnHalfASecondLater) {
    ASSERT_TRUE(engine->loadScene("GamePromo"));
    engine->frame();
    // The address is recorded by the end of the click's frame, while the scene change waits: still
    // here after 0.4 seconds more, gone after 0.6.
    click("/Canvas/PlayNow");
    EXPECT_EQ(engine->recorder().openedUrls.size(), 1u);
    engine->runFor(0.4f);
    EXPECT_EQ(scene(), "GamePromo");
    engine->runFor(0.2f);
    EXPECT_EQ(scene(), "Level_selection");
}

TEST_F(SceneFlow, PauseThenRestartComesBackRunningWithSound) {
    startLevel1();
    pause();
    EXPECT_EQ(sc::time::scale(), 0.0f);
    EXPECT_TRUE(sc::audio::listenerPaused());
    click("/Canvas/PauseMenu/Restart");
    // The name is the same before and after a restart, so the hidden menu, the running time and
    // the unpaused sound are what show the effect.
    EXPECT_EQ(scene(), "Level1");
    EXPECT_FALSE(fe::shown("/Canvas/PauseMenu"));
    EXPECT_EQ(sc::time::scale(), 1.0f);
    EXPECT_FALSE(sc::audio::listenerPaused());
    engine->frame();
    // Drops the sounds recorded so far, so that the count below covers only the second pause.
    engine->recorder().clear();
    pause();
    EXPECT_EQ(fe::audibleClicks(*engine), 1);
}

TEST_F(SceneFlow, PauseThenResumeGoesOnWhereItWas) {
    startLevel1();
    pause();
    auto* before = fe::find("/Canvas/PauseButton");
    click("/Canvas/PauseMenu/Resume");
    // The same object pointer after resuming is taken as the sign that the scene was not built
    // again, unlike after a restart.
    EXPECT_EQ(fe::find("/Canvas/PauseButton"), before);
    EXPECT_FALSE(fe::shown("/Canvas/PauseMenu"));
    EXPECT_EQ(sc::time::scale(), 1.0f);
    EXPECT_FALSE(sc::audio::listenerPaused());
}

TEST_F(SceneFlow, LeavingAPausedLevelReachesTheMenuStillPausedUntilPlaySetsTime) {
    startLevel1();
    pause();
    click("/Canvas/PauseMenu/Home");
    ASSERT_TRUE(fe::shown("/Canvas/Leave"));
    click("/Canvas/Leave/Yes");
    ASSERT_EQ(scene(), "MainMenu");
    // The click has run a single frame, enough to switch scenes but not yet to restart time. The
    // next frame sets the scale to 1, so these checks must stay on either side of it.
    EXPECT_EQ(sc::time::scale(), 0.0f);
    engine->frame();
    EXPECT_EQ(sc::time::scale(), 1.0f);
    EXPECT_FALSE(sc::audio::listenerPaused());
}

TEST_F(SceneFlow, TheBackKeyOpensTheExitDialogOnce) {
    ASSERT_TRUE(engine->loadScene("MainMenu"));
    engine->frame();
    engine->recorder().clear();
    engine->input().setKey(sc::inputs::KeyEscape, true);
    // The key is held down for two whole seconds, yet one dialog and one click sound are expected:
    // the menu must react to the press and not to each frame the key is down.
    engine->runFor(2);
    engine->input().setKey(sc::inputs::KeyEscape, false);
    EXPECT_TRUE(fe::shown("/Canvas/ExitDialog"));
    EXPECT_EQ(fe::audibleClicks(*engine), 1);
    // This click also runs a frame with the key up, which lets the next press count as a new one.
    click("/Canvas/ExitDialog/No");
    EXPECT_FALSE(fe::shown("/Canvas/ExitDialog"));
    engine->input().setKey(sc::inputs::KeyEscape, true);
    engine->frame();
    EXPECT_TRUE(fe::shown("/Canvas/ExitDialog"));
    click("/Canvas/ExitDialog/Yes");
    EXPECT_TRUE(engine->quitRequested());
}

TEST_F(SceneFlow, PrivacyConsentIsKeptAcrossRunsAndDecliningStoresNothing) {
    ASSERT_TRUE(engine->loadScene("MainMenu"));
    engine->frame();
    click("/Canvas/PrivacyPanel/Decline");
    EXPECT_TRUE(engine->quitRequested());
    EXPECT_FALSE(sc::platform::saveStore().keyExists(sc::keys::OkPrivacy));
    // Loading the menu again on the same engine stands for a new run. The quit request is only a
    // recorded flag here, so the engine can go on being used after Decline.
    ASSERT_TRUE(engine->loadScene("MainMenu"));
    engine->frame();
    EXPECT_TRUE(fe::shown("/Canvas/PrivacyPanel"));
    click("/Canvas/PrivacyPanel/Accept");
    ASSERT_TRUE(engine->loadScene("MainMenu"));
    EXPECT_FALSE(fe::shown("/Canvas/PrivacyPanel"));  // already at creation
}

}  // namespace

namespace {

// Each control of the shipped menus reaches the behaviour it is meant for.
struct ControlCase {
    const char* scene;
    const char* control;
    const char* hides;   // an object the press hides, or ""
    const char* shows;   // an object the press shows, or ""
    const char* opens;   // part of the address it opens, or ""
    const char* goesTo;  // the scene it leads to, or ""
};

class MenuControls : public ::testing::TestWithParam<ControlCase> {};

TEST_P(MenuControls, DoWhatTheyShow) {
    const ControlCase& c = GetParam();
    Engine engine;
    ASSERT_TRUE(engine.loadScene(c.scene));
    engine.frame();
    ASSERT_TRUE(fe::find(c.control)) << c.control;
    engine.click(c.control);
    engine.runFor(0.6f);  // long enough for the pop-up's and the promotion's delays
    if (*c.hides) {
        EXPECT_FALSE(fe::shown(c.hides)) << c.hides;
    }
    if (*c.shows) {
        EXPECT_TRUE(fe::shown(c.shows)) << c.shows;
    }
    const auto& urls = engine.recorder().openedUrls;
    if (*c.opens) {
        // Stops the test here unless exactly one address was opened, which also guards the urls[0]
        // access below.
        ASSERT_EQ(urls.size(), 1u);
        EXPECT_NE(urls[0].find(c.opens), std::string::npos) << urls[0];
    } else {
        EXPECT_TRUE(urls.empty());
    }
    EXPECT_EQ(sc::scene::activeName(), *c.goesTo ? c.goesTo : c.scene);
}

INSTANTIATE_TEST_SUITE_P(
    Shipped, MenuControls,
    ::testing::Values(
        ControlCase{"Level_selection", "/Canvas/RateUs/Later", "/Canvas/RateUs", "", "", ""},
        ControlCase{"Level_selection", "/Canvas/RateUs/Rate", "/Canvas/RateUs", "", "/store/apps/details?id=", ""},
        ControlCase{"Level_selection", "/Canvas/RateUs/Never", "/Canvas/RateUs", "", "", ""},
        ControlCase{"MainMenu", "/Canvas/PrivacyPanel/Read", "", "/Canvas/PrivacyPanel", "privacy", ""},
        ControlCase{"MainMenu", "/Canvas/PrivacyPanel/Accept", "/Canvas/PrivacyPanel", "", "", ""},
        ControlCase{"MainMenu", "/Canvas/MoreApps", "", "", "/store/apps/", ""},
        ControlCase{"MainMenu", "/Canvas/Feedback", "", "", "", ""},
        ControlCase{"MainMenu", "/Canvas/Sound/On", "/Canvas/Sound/On", "/Canvas/Sound/Off", "", ""},
        ControlCase{"GamePromo", "/Canvas/PopUp/Close", "/Canvas/PopUp", "", "", ""},
        ControlCase{"GamePromo", "/Canvas/PopUp/Open", "/Canvas/PopUp", "", "id=com.kelvar.tarnwheel", ""},
        ControlCase{"GamePromo", "/Canvas/PlayNow", "", "", "id=com.Brambleton.Vaxnor", "Level_selection"},
        ControlCase{"Level_selection", "/Canvas/Back", "", "", "", "MainMenu"}));

}  // namespace
