// The settings screen from the main menu and the pause menu, kept across a restart; and the
// front end's faults mended: the exit dialog over the prompts, one prompt at a time on the first
// run, and a win that keeps its progress whichever way the player leaves.
#include <gtest/gtest.h>

#include "frame/services.h"
#include "host/stores/stores.h"
#include "host/ui/ui.h"
#include "frontend_fixture.h"

namespace {

using sc::host::Engine;
using sc::host::EngineOptions;

class Settings : public ::testing::Test {
protected:
    void run(const std::string& scene) {
        engine.reset();
        EngineOptions o;
        o.dataDir = device.path();
        engine = std::make_unique<Engine>(o);
        ASSERT_TRUE(engine->loadScene(scene));
        engine->frames(2);
    }
    void click(std::string_view path) {
        ASSERT_TRUE(fe::find(path)) << path;
        engine->click(path);
        engine->frames(2);
    }
    void tap(const std::string& key) {
        engine->input().setKey(key, true);
        engine->frame();
        engine->input().setKey(key, false);
        engine->frames(2);
    }
    std::string text(std::string_view path) {
        auto* o = fe::find(path);
        auto* l = o ? o->getComponent<sc::TextLabel>() : nullptr;
        return l ? l->text : "(none)";
    }
    fe::TempDir device;
    std::unique_ptr<Engine> engine;
};

}  // namespace

TEST_F(Settings, FromTheMainMenuKeptAcrossARestart) {
    run("MainMenu");
    click("/Canvas/PrivacyPanel/Accept");
    click("/Canvas/SettingsButton");
    ASSERT_TRUE(fe::shown("/Settings"));
    for (int i = 0; i < 3; ++i) click("/Settings/Panel/Music/Down");
    click("/Settings/Panel/Effects/Down");
    click("/Settings/Panel/Fullscreen");
    click("/Settings/Panel/Adverts");
    EXPECT_EQ(text("/Settings/Panel/Music/Value"), "Music 70%");
    EXPECT_EQ(text("/Settings/Panel/Fullscreen"), "Fullscreen: on");
    // Back closes the screen, and only the screen: the exit dialog stays shut.
    tap("Escape");
    EXPECT_FALSE(fe::find("/Settings"));
    EXPECT_FALSE(fe::shown("/Canvas/ExitDialog"));

    run("MainMenu");
    EXPECT_NEAR(sc::prefs::getFloat(sc::settings::kMusicVolume, 1), 0.7f, 1e-6);
    EXPECT_NEAR(sc::prefs::getFloat(sc::settings::kEffectsVolume, 1), 0.9f, 1e-6);
    EXPECT_EQ(sc::prefs::getInt(sc::settings::kFullscreen, 0), 1);
    EXPECT_EQ(sc::prefs::getInt(sc::settings::kAdverts, 1), 0);
    click("/Canvas/SettingsButton");
    EXPECT_EQ(text("/Settings/Panel/Music/Value"), "Music 70%");
    EXPECT_EQ(text("/Settings/Panel/Adverts"), "Adverts: hidden");
    // Volumes stop at their ends.
    for (int i = 0; i < 12; ++i) click("/Settings/Panel/Music/Up");
    EXPECT_EQ(text("/Settings/Panel/Music/Value"), "Music 100%");
}

// A stored volume the screen could not show (5 once read "500%", 1e30 "0%" while the music
// played at full) is no volume: the default stands in, the screen shows it, a press steps from
// it, and the file is told of once.
TEST_F(Settings, AStoredVolumeOutsideZeroToOneShowsAndPlaysTheDefault) {
    for (const nlohmann::json& stored : {nlohmann::json(5), nlohmann::json(1e30), nlohmann::json(-0.5), nlohmann::json("loud")}) {
        run("MainMenu");
        auto& prefs = engine->stores().prefs();
        prefs.set(sc::settings::kMusicVolume, stored);
        click("/Canvas/PrivacyPanel/Accept");
        click("/Canvas/SettingsButton");
        engine->frames(3);
        EXPECT_EQ(text("/Settings/Panel/Music/Value"), "Music 100%") << stored;
        int told = 0;
        for (auto& l : engine->recorder().logs) told += l.rfind(prefs.path() + ": /settings.music: expected a number from 0 to 1", 0) == 0;
        EXPECT_EQ(told, 1) << stored;
        click("/Settings/Panel/Music/Down");
        EXPECT_EQ(text("/Settings/Panel/Music/Value"), "Music 90%") << stored;
    }
}

TEST_F(Settings, FromThePauseMenuAKeyIsChangedByPressingIt) {
    run("Level1");
    tap("p");
    ASSERT_TRUE(fe::shown("/Canvas/PauseMenu"));
    click("/Canvas/PauseMenu/SettingsButton");
    ASSERT_TRUE(fe::shown("/Settings"));
    const auto actions = sc::controls::actions();
    const auto pause = std::find(actions.begin(), actions.end(), "pause") - actions.begin();
    const std::string key = "/Settings/Panel/Keys/Key" + std::to_string(pause);
    EXPECT_EQ(text("/Settings/Panel/Keys/Name" + std::to_string(pause)), "Pause");
    EXPECT_EQ(text(key), "p");
    click(key);
    EXPECT_EQ(text(key), "press a key");
    tap("h");
    EXPECT_EQ(text(key), "h");
    // Closed with back; back again resumes the level, and the new key pauses it.
    tap("Escape");
    EXPECT_FALSE(fe::find("/Settings"));
    EXPECT_TRUE(fe::shown("/Canvas/PauseMenu"));
    tap("Escape");
    EXPECT_FALSE(fe::shown("/Canvas/PauseMenu"));
    tap("h");
    EXPECT_TRUE(fe::shown("/Canvas/PauseMenu"));
}

TEST_F(Settings, TheExitDialogIsOverThePrivacyPromptWhichIsAloneOnTheFirstRun) {
    run("MainMenu");
    EXPECT_TRUE(fe::shown("/Canvas/PrivacyPanel"));
    EXPECT_FALSE(fe::find("/Canvas/RateUs")) << "the rate-us prompt asks elsewhere, not over the privacy prompt";
    tap("Escape");
    ASSERT_TRUE(fe::shown("/Canvas/ExitDialog"));
    // A tap where Quit is drawn reaches Quit, not the consent under it.
    auto* ui = sc::host::ScreenControls::current();
    for (const char* control : {"/Canvas/ExitDialog/Yes", "/Canvas/ExitDialog/No"}) {
        for (auto& v : ui->layout(engine->world()))
            if (v.object == fe::find(control)) {
                const sc::Vec3 middle{(v.rect.x0 + v.rect.x1) / 2, (v.rect.y0 + v.rect.y1) / 2, 0};
                EXPECT_EQ(ui->controlAt(engine->world(), middle), v.object) << control;
            }
    }
    // The rate-us prompt is on the level selection, with nothing else over it.
    ASSERT_TRUE(engine->loadScene("Level_selection"));
    engine->frames(2);
    EXPECT_TRUE(fe::shown("/Canvas/RateUs"));
    tap("Escape");  // back answers it "later"
    EXPECT_FALSE(fe::shown("/Canvas/RateUs"));
    EXPECT_EQ(engine->world().sceneName, "Level_selection");
}

// A level with nothing left to beat: won two seconds in.
TEST(WinKeepsProgress, TheNextLevelOpensWithoutTheNextLevelButtonAndNeverGoesDown) {
    fe::ContentDir content;
    const std::string level = R"({"objects":[
      {"name":"Managers","components":[{"kind":"GameManager","youWin":"/WinPanel","time":100}]},
      {"name":"WinPanel","active":false}]})";
    content.addScene("Level3", level);
    content.addScene("Level1", level);
    content.addScene("Level10", level);
    fe::TempDir device;
    struct Case {
        const char* level;
        const char* storedBefore;
        const char* storedAfter;
    } cases[] = {
        {"Level3", "", "Level4"},
        {"Level1", "Level4", "Level4"},  // an earlier level won again locks nothing
        {"Level10", "Level9", "Level10"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(c.level);
        EngineOptions o;
        o.contentDir = content.path();
        o.dataDir = device.path();
        Engine engine(o);
        if (*c.storedBefore) sc::prefs::setString("savedlevel", c.storedBefore);
        ASSERT_TRUE(engine.loadScene(c.level));
        engine.runFor(2.5f);
        ASSERT_TRUE(fe::shown("/WinPanel"));
        EXPECT_EQ(sc::prefs::getString("savedlevel"), c.storedAfter);
    }
}
