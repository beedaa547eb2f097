/*
 * Checks the player's sound switch: what it stores, what it silences and which of its two faces it
 * shows. The choice is kept under keys::sound as 0 for off and 1 for on, and the switch applies it
 * in its first frame. Turning sound off both pauses the listener and mutes the master; the tests
 * keep the two apart because other actions clear the pause while the mute has to last.
 * Preferences, audio state and AudioManager::_Instance are reached globally, so the tests set them
 * up around an engine of their own.
 */
#include "audio/sound.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "audio/AudioManager.h"
#include "host/engine/engine.h"
#include "missions/GameManager.h"
#include "support/named_clip.h"

namespace sc {
namespace {

struct Switch {
    host::Engine engine;
    test::NamedClip click{"click"};
    GameObject* on = nullptr;
    GameObject* off = nullptr;
    sound* sw = nullptr;

    // `stored`: what "sound" holds when the scene opens (-1: never written).
    explicit Switch(int stored = -1) {
        // Written before the first frame, when the switch reads it. For -1 the key is left
        // unwritten, which is a different case from a stored 0.
        if (stored >= 0) prefs::setInt(keys::sound, stored);
        auto* sounds = engine.spawn("Sounds");
        sounds->addComponent<AudioSource>();
        engine.add<AudioManager>(sounds, [&](AudioManager& m) { m.ButtonClick = &click; });
        on = engine.spawn("MusicOn");
        off = engine.spawn("MusicOff");
        // The scene's own look is "on" shown and "off" hidden, the state that a switch with no
        // stored choice must leave alone.
        off->setActive(false);
        sw = engine.add<sound>(engine.spawn("SoundSwitch"), [&](sound& s) {
            s.musicon = on;
            s.musicoff = off;
        });
        engine.frame();
    }
    // Whether the last sound played could be heard; false when nothing played at all.
    bool lastAudible() {
        auto& played = engine.recorder().sounds;
        return !played.empty() && played.back().audible;
    }
};

TEST(SoundSwitch, OffAndOnStoreTheChoiceAndSwitchTheFaces) {
    Switch s;
    ASSERT_TRUE(s.sw->callMethod("soundoff"));
    // The fallback of -1 tells a missing key from a stored 0.
    EXPECT_EQ(prefs::getInt(keys::sound, -1), 0);
    EXPECT_TRUE(audio::listenerPaused());
    EXPECT_TRUE(audio::masterMuted());
    EXPECT_FALSE(s.on->activeSelf());
    EXPECT_TRUE(s.off->activeSelf());
    // The recorder lists a sound even when it is silenced and marks it as not audible, so the
    // count proves the click was requested and the flag proves it was not heard.
    ASSERT_EQ(s.engine.recorder().countSound("click"), 1);
    EXPECT_FALSE(s.lastAudible()) << "the click of the off button is already silenced";

    ASSERT_TRUE(s.sw->callMethod("soundon"));
    EXPECT_EQ(prefs::getInt(keys::sound, -1), 1);
    EXPECT_FALSE(audio::listenerPaused());
    EXPECT_FALSE(audio::masterMuted());
    EXPECT_TRUE(s.on->activeSelf());
    EXPECT_FALSE(s.off->activeSelf());
    ASSERT_EQ(s.engine.recorder().countSound("click"), 2);
    EXPECT_TRUE(s.lastAudible());
}

// Actions that clear the listener pause (resume, restart, main menu) no longer bring sound
// back for a player who switched it off.
TEST(SoundSwitch, SoundStaysOffWhenSomethingElseClearsThePause) {
    Switch s;
    s.sw->soundoff();
    // Given 100 on its timer so that the frame below does not start it with no time left.
    auto* gm = s.engine.add<GameManager>(s.engine.spawn("GameManager"), [](GameManager& g) { g.time = 100; });
    s.engine.frame();
    gm->RestartGame();  // clears the listener pause on its way out
    EXPECT_FALSE(audio::listenerPaused());
    EXPECT_TRUE(audio::masterMuted());
    AudioManager::_Instance->buttonSound();
    // One click from soundoff and one from the request just made; the restart adds none.
    ASSERT_EQ(s.engine.recorder().countSound("click"), 2);
    EXPECT_FALSE(s.lastAudible());
    EXPECT_EQ(prefs::getInt(keys::sound, -1), 0);
}

// The choice outlives the run: the next start is silent and its switch shows off.
TEST(SoundSwitch, NextRunStartsWithThePlayersChoice) {
    const auto dir = std::filesystem::path(testing::TempDir()) / "sound_switch_runs";
    // Clears what an earlier run of this test left, so the first pass begins with no stored
    // choice.
    std::filesystem::remove_all(dir);
    std::filesystem::create_directories(dir);
    // Both passes share the folder, so the second starts from the stored 0 and has to overwrite it
    // with 1.
    for (bool turnOff : {true, false}) {
        {
            // The inner block ends the first engine before the next one opens the same folder, as
            // separate runs of the game would.
            host::Engine engine{host::EngineOptions{.dataDir = dir.string()}};
            auto* sw = engine.add<sound>(engine.spawn("SoundSwitch"));
            engine.frame();
            turnOff ? sw->soundoff() : sw->soundon();
        }
        host::Engine next{host::EngineOptions{.dataDir = dir.string()}};
        // Both faces start shown here, so in each pass the switch has to hide one of them itself.
        auto* on = next.spawn("MusicOn");
        auto* off = next.spawn("MusicOff");
        next.add<sound>(next.spawn("SoundSwitch"), [&](sound& s) {
            s.musicon = on;
            s.musicoff = off;
        });
        next.frame();
        EXPECT_EQ(audio::masterMuted(), turnOff);
        EXPECT_FALSE(audio::listenerPaused()) << "the pause itself is not kept between runs";
        EXPECT_EQ(on->activeSelf(), !turnOff);
        EXPECT_EQ(off->activeSelf(), turnOff);
    }
}

struct FaceRow {
    int stored;
    bool onShown;
    bool offShown;
};

// Holds nothing of its own; it only hands each FaceRow to the test below.
class SoundSwitchFace : public testing::TestWithParam<FaceRow> {};

TEST_P(SoundSwitchFace, FirstFrameShowsTheStoredChoice) {
    const FaceRow& row = GetParam();
    Switch s(row.stored);
    EXPECT_EQ(s.on->activeSelf(), row.onShown);
    EXPECT_EQ(s.off->activeSelf(), row.offShown);
    EXPECT_TRUE(s.engine.recorder().sounds.empty()) << "showing the face plays no click";
}

// A stored 0 shows the off face and a stored 1 the on face; -1 gives the same faces as 1.
INSTANTIATE_TEST_SUITE_P(Stored, SoundSwitchFace,
                         testing::Values(FaceRow{0, false, true}, FaceRow{1, true, false},
                                         FaceRow{-1, true, false}));  // never chosen: as the scene shows

TEST(SoundSwitch, WorksWithoutFacesOrSoundManager) {
    host::Engine engine;
    auto* sw = engine.add<sound>(engine.spawn("SoundSwitch"));
    engine.frame();
    // No manager was added here; the reset makes sure that the requests below find none
    // registered.
    AudioManager::_Instance.reset();
    sw->soundoff();
    sw->soundon();
    // The second call overwrites the 0 stored by the first, so the choice is kept even with no
    // faces to switch and nothing to play the click.
    EXPECT_EQ(prefs::getInt(keys::sound, -1), 1);
    EXPECT_TRUE(engine.recorder().sounds.empty());
}

}  // namespace
}  // namespace sc
