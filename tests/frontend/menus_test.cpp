/*
 * Checks how a paused level can be left and how a menu screen's exit dialog opens, closes and
 * quits, using small JSON scenes run by a real engine. One fixture writes its scenes to a content
 * folder and starts in a level with pause controls, while the other loads a single menu screen
 * from text. Tests act by touching objects by path, setting keys or calling component methods
 * directly, then read back the active scene, the shown objects and the recorder. Time scale and
 * the listener's pause are global and can outlast a change of scene, so several tests check them
 * after the switch.
 */
#include <gtest/gtest.h>

#include <functional>

#include "frontend/backtomain.h"
#include "frontend/playgame.h"
#include "frontend/quitgame.h"
#include "frontend_fixture.h"

namespace {

using sc::host::Engine;
using sc::host::EngineOptions;

// A level with the pause controls, and a main menu to leave for.
class Menus : public ::testing::Test {
protected:
    Menus() {
        content.addScene("MainMenu", R"({"objects":[{"name":"Menu"}]})");
        content.addScene("GamePromo", R"({"objects":[{"name":"Promo"}]})");
        content.addScene("Level2", R"({"objects":[)" + std::string(fe::kAudioJson) + R"(,
            {"name":"PauseMenu","active":false},
            {"name":"Leave","active":false},
            {"name":"Pause","components":[{"kind":"Pause","pausemenu":"/PauseMenu"}]},
            {"name":"Restart","components":[{"kind":"restartlevel"}]},
            {"name":"ToMenu","components":[{"kind":"mainlevel"}]},
            {"name":"Dialog","components":[{"kind":"backtomain","exitGUI":"/Leave"}]}]})");
        EngineOptions options;
        options.contentDir = content.path();
        engine = std::make_unique<Engine>(options);
        // EXPECT rather than ASSERT, because gtest's fatal assertions return from the function and
        // cannot be used in a constructor.
        EXPECT_TRUE(engine->loadScene("Level2"));
        engine->frame();
    }
    // The path must name an object in the current scene, since the result is dereferenced without
    // a check.
    void touch(std::string_view path) { engine->world().sendTouched(*fe::find(path)); }
    void pause() {
        touch("/Pause");
        engine->frame();
    }
    // Both halves of a pause must be undone: time at full scale and the listener unpaused.
    bool running() const { return sc::time::scale() == 1.0f && !sc::audio::listenerPaused(); }

    // Declared before the engine and so destroyed after it: the folder is removed only once the
    // engine reading from it is gone.
    fe::ContentDir content;
    std::unique_ptr<Engine> engine;
};

TEST_F(Menus, PauseFreezesAndSilencesTheLevel) {
    pause();
    EXPECT_EQ(sc::time::scale(), 0.0f);
    EXPECT_TRUE(sc::audio::listenerPaused());
    EXPECT_TRUE(fe::shown("/PauseMenu"));
}

TEST_F(Menus, RestartAfterPauseComesBackRunningWithSound) {
    pause();
    auto* before = fe::find("/Pause");
    touch("/Restart");
    engine->frame();
    EXPECT_EQ(sc::scene::activeName(), "Level2");
    EXPECT_NE(fe::find("/Pause"), before);  // a fresh copy of the level
    EXPECT_FALSE(fe::shown("/PauseMenu"));
    EXPECT_TRUE(running());
}

TEST_F(Menus, TheMainMenuControlUndoesThePause) {
    pause();
    touch("/ToMenu");
    engine->frame();
    EXPECT_EQ(sc::scene::activeName(), "MainMenu");
    EXPECT_TRUE(running());
}

// Leaving a paused level: the interface is heard through the pause, so each way out that clicks
// is heard, whether sound comes back before the click or after it.
TEST_F(Menus, EachWayOutOfAPausedLevelClicksAsItRestoresSound) {
    struct Case {
        const char* name;
        std::function<void()> leave;
        int clicks, audible;
    };
    // The dialog row calls yes() directly and expects no click at all. In the other rows audible
    // equals clicks, so a click played while the listener was still silenced would fail the row.
    const Case cases[] = {
        {"restart", [this] { touch("/Restart"); }, 1, 1},
        {"main menu", [this] { touch("/ToMenu"); }, 1, 1},
        {"dialog", [] { fe::find("/Dialog")->getComponent<sc::backtomain>()->yes(); }, 0, 0},
    };
    for (const Case& c : cases) {
        ASSERT_TRUE(engine->loadScene("Level2"));
        engine->frame();
        pause();
        // Drops what loading and pausing recorded, so the counts below cover only the way out.
        engine->recorder().clear();
        c.leave();
        // Counted before the next frame runs, so the click has to be played within the leaving
        // call itself.
        EXPECT_EQ(fe::buttonClicks(*engine), c.clicks) << c.name;
        EXPECT_EQ(fe::audibleClicks(*engine), c.audible) << c.name;
        engine->frame();
    }
}

TEST_F(Menus, LeavingThroughTheDialogKeepsThePauseUntilTheMenuPlays) {
    pause();
    auto* dialog = fe::find("/Dialog")->getComponent<sc::backtomain>();
    dialog->back();
    EXPECT_TRUE(fe::shown("/Leave"));
    dialog->no();
    EXPECT_FALSE(fe::shown("/Leave"));
    // Works even though no() has just hidden the dialog, because the component sits on /Dialog and
    // not on the /Leave panel it shows.
    dialog->yes();
    engine->frames(3);
    EXPECT_EQ(sc::scene::activeName(), "MainMenu");
    // The MainMenu scene here is one object without components, so nothing in it lifts the pause
    // carried over from the level.
    EXPECT_EQ(sc::time::scale(), 0.0f);
    EXPECT_TRUE(sc::audio::listenerPaused());

    // The menu's play control sets time going as soon as it starts.
    ASSERT_TRUE(
        engine->loadSceneText(fe::sceneWith(R"({"name":"Play","components":[{"kind":"playgame"}]})")));
    engine->frame();
    EXPECT_EQ(sc::time::scale(), 1.0f);
    touch("/Play");
    engine->frame();
    EXPECT_EQ(sc::scene::activeName(), "GamePromo");
}

TEST_F(Menus, PlayGameCanGoBackToTheMenuSilently) {
    ASSERT_TRUE(
        engine->loadSceneText(fe::sceneWith(R"({"name":"Play","components":[{"kind":"playgame"}]})")));
    engine->frame();
    // Called directly because a touch on the same object leads to GamePromo instead.
    fe::find("/Play")->getComponent<sc::playgame>()->OnMouseDown2();
    engine->frame();
    EXPECT_EQ(sc::scene::activeName(), "MainMenu");
}

// The back key, the exit dialog and its buttons, on a menu screen.
class ExitDialog : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(engine.loadSceneText(fe::sceneWith(std::string(fe::kAudioJson) + R"(,
            {"name":"Exit","active":false,"children":[
                {"name":"Quit","components":[{"kind":"quitgame"}]},
                {"name":"Close","components":[{"kind":"close_dialogue","dialogbox":"/Exit"}]}]},
            {"name":"Back","components":[{"kind":"quitdialogueopen","exitdialoguebox":"/Exit"}]},
            {"name":"More","components":[{"kind":"moreapps","moreAppLink":"https://example.com/more"}]},
            {"name":"Feedback","components":[{"kind":"feedback","appRateLink":"https://example.com/rate"}]})")));
        engine.frame();
    }
    Engine engine;
};

TEST_F(ExitDialog, HoldingTheBackKeyOpensItOnceWithOneClick) {
    engine.input().setKey(sc::inputs::KeyEscape, true);
    engine.frame();
    EXPECT_TRUE(fe::shown("/Exit"));
    // The key is still down for these two seconds; a repeat on each frame would add clicks to the
    // count below.
    engine.runFor(2);
    EXPECT_TRUE(fe::shown("/Exit"));
    EXPECT_EQ(fe::audibleClicks(engine), 1);
    engine.input().setKey(sc::inputs::KeyEscape, false);
    engine.world().sendTouched(*fe::find("/Exit/Close"));
    EXPECT_FALSE(fe::shown("/Exit"));
    // One click for opening and one for closing.
    EXPECT_EQ(fe::audibleClicks(engine), 2);
    engine.frames(5);
    EXPECT_FALSE(fe::shown("/Exit"));
}

TEST_F(ExitDialog, KeepsSoundOnInItsScene) {
    // Silenced by hand, with no pause control involved; a single frame of the scene must bring
    // sound back.
    sc::audio::setListenerPaused(true);
    engine.frame();
    EXPECT_FALSE(sc::audio::listenerPaused());
}

TEST_F(ExitDialog, QuitEndsTheGame) {
    engine.input().setKey(sc::inputs::KeyEscape, true);
    engine.frame();
    fe::find("/Exit/Quit")->getComponent<sc::quitgame>()->exitgame();
    EXPECT_TRUE(engine.quitRequested());
}

TEST_F(ExitDialog, MoreAppsOpensItsAddressAndFeedbackOpensNothing) {
    engine.world().sendTouched(*fe::find("/Feedback"));
    EXPECT_TRUE(engine.recorder().openedUrls.empty());
    engine.world().sendTouched(*fe::find("/More"));
    EXPECT_EQ(engine.recorder().openedUrls, std::vector<std::string>{"https://example.com/more"});
    // One click from each touch, so Feedback does respond even though it opens no address.
    EXPECT_EQ(fe::buttonClicks(engine), 2);
}

}  // namespace
