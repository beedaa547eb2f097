/*
 * Plays short levels frame by frame against a manager that ends them by victory or defeat, and
 * checks the clock, panels, sound, adverts and frozen time. Level builds the scene from a
 * LevelSetup and fills the manager's fields as it is added; nothing runs until a test asks for
 * frames. Victory falls due 2 s after no active marker is left, defeat when the truncated clock
 * reaches -1. Both set the time scale to 0, so a test that wants game time to go on must set it
 * back to 1. Restart and flight are tested on scenes of their own.
 */
#include "missions/GameManager.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "audio/AudioManager.h"
#include "host/engine/engine.h"
#include "meta/AdsNetworkId.h"
#include "support/named_clip.h"

namespace sc {
namespace {

// A quarter second is exact in binary, so game times add up without drift and the countdown
// can be read frame by frame.
constexpr float kFrame = 0.25f;

// The defaults give a level that goes on: 90 s on the clock and one enemy standing. A test need
// only name what it changes.
struct LevelSetup {
    float time = 90;
    // The whole seconds kept from the frame before. The label shows them before they are worked
    // out anew, so 0 here gives 0:00 in frame 1 even with 90 s to go.
    int time2 = 0;
    bool enemy = true;     // one active "Surrender" marker
    bool services = true;  // a sound manager and an advertising facade in the scene
};

struct Level {
    host::Engine engine{host::EngineOptions{.frameTime = kFrame}};
    test::NamedClip completeClip{"level complete"};
    GameObject* youWin = nullptr;
    GameObject* youLose = nullptr;
    GameObject* controls = nullptr;
    GameObject* controls2 = nullptr;
    GameObject* weaponChange = nullptr;
    GameObject* marker = nullptr;
    TextLabel* label = nullptr;
    GameManager* gm = nullptr;

    explicit Level(LevelSetup setup) {
        if (setup.services) {
            auto* sounds = engine.spawn("Sounds");
            sounds->addComponent<AudioSource>();
            engine.add<AudioManager>(sounds, [&](AudioManager& m) { m.LevelCompleteSound = &completeClip; });
            engine.add<AdsNetworkId>(engine.spawn("Ads"));
        }
        youWin = hidden("YouWin");
        youLose = hidden("YouLose");
        controls = engine.spawn("Controls");
        controls2 = engine.spawn("Controls2");
        weaponChange = engine.spawn("WeaponChange");
        label = engine.spawn("Clock")->addComponent<TextLabel>();
        // A text unlike any clock reading, so that an untouched label can be told from one showing
        // 0:00.
        label->text = "--";
        if (setup.enemy) {
            marker = engine.spawn("Marker");
            marker->setTag(std::string(tags::Surrender));
        }
        // Added last, when everything it refers to exists. The constructor runs no frame, so a
        // test's first frame is also the manager's first.
        gm = engine.add<GameManager>(engine.spawn("GameManager"), [&](GameManager& g) {
            g.youWin = youWin;
            g.youLose = youLose;
            g.Controls = controls;
            g.controls2 = controls2;
            g.WeaponChangeButton = weaponChange;
            g.timerLabel = label;
            g.time = setup.time;
            g.time2 = setup.time2;
        });
    }

    GameObject* hidden(std::string name) {
        auto* o = engine.spawn(std::move(name));
        o->setActive(false);
        return o;
    }
    double now() { return engine.world().now(); }
    // Runs frames until the win panel shows; the game time then, or -1 if it never did.
    double runUntilWon(int maxFrames) {
        for (int i = 0; i < maxFrames; ++i) {
            // The frame comes before the check, so the time returned is that of the very frame in
            // which the panel came up.
            engine.frame();
            if (youWin->activeSelf()) return now();
        }
        return -1;
    }
    int interstitials() { return engine.ads().interstitialsShown; }
    int completeSounds() { return engine.recorder().countSound("level complete"); }
};

TEST(GameManagerVictory, SceneWithoutMarkersIsWonTwoSecondsAfterItStarts) {
    Level lv({.enemy = false});
    lv.engine.frame();
    const double firstFrame = lv.now();
    EXPECT_FALSE(lv.weaponChange->activeSelf()) << "hidden when the level starts";
    EXPECT_FALSE(lv.youWin->activeSelf());

    // The wait counts from the first frame's time, not from zero: 2 s are 8 frames of 0.25 s, so
    // the win comes in frame 9.
    EXPECT_DOUBLE_EQ(lv.runUntilWon(20), firstFrame + 2.0);
    EXPECT_EQ(lv.completeSounds(), 1);
    EXPECT_EQ(lv.interstitials(), 1);
    EXPECT_EQ(lv.engine.recorder().countLog("ads has showed"), 1);
    EXPECT_EQ(time::scale(), 0.0f);
    EXPECT_FALSE(lv.gm->islevelfailed);
}

TEST(GameManagerVictory, DeclaredOnceAndNotCancelledByAMarkerComingBack) {
    Level lv({});
    lv.engine.frames(4);
    EXPECT_EQ(lv.gm->enemyCount, 1);

    lv.marker->setActive(false);  // the last enemy falls
    lv.engine.frame();
    const double fell = lv.now();
    EXPECT_EQ(lv.gm->enemyCount, 0);
    lv.engine.frames(4);
    lv.marker->setActive(true);  // back within the 2 s
    // The fall is seen in frame 5 and the marker is back after frame 9, 1 s later. The win still
    // comes in frame 13, 8 frames after the fall, so the delay does not look at the markers again.
    EXPECT_DOUBLE_EQ(lv.runUntilWon(20), fell + 2.0);
    EXPECT_EQ(lv.completeSounds(), 1);

    // Even with time running again and the markers gone once more, nothing is declared twice.
    time::setScale(1);
    lv.marker->setActive(false);
    // 20 frames are 5 s, long enough for a second 2 s delay to run out, while the 90 s clock is
    // still far from its end.
    lv.engine.frames(20);
    EXPECT_EQ(lv.completeSounds(), 1);
    EXPECT_EQ(lv.interstitials(), 1);
}

TEST(GameManagerVictory, WinShowsThePanelOnly) {
    Level lv({});
    lv.engine.frame();
    // Called directly, it leaves out the sound, the interstitial and the freeze, which come with
    // the timed victory.
    lv.gm->Win();
    EXPECT_TRUE(lv.youWin->activeSelf());
    EXPECT_EQ(lv.completeSounds(), 0);
    EXPECT_EQ(lv.interstitials(), 0);
    EXPECT_EQ(time::scale(), 1.0f);
}

// The clock, frame by frame. Each frame's label shows the whole seconds of the frame before, and
// whole seconds are truncated toward zero, so the clock stays at 0:00 from time 1 down to -1.
struct CountdownRow {
    float time;
    int time2;
    std::vector<std::string> labels;  // after frames 1, 2, ...
    int defeatFrame;                  // 0: none within those frames
};

class GameManagerCountdown : public testing::TestWithParam<CountdownRow> {};

TEST_P(GameManagerCountdown, ShowsTheClockAndLosesWhenTimeReachesMinusOne) {
    const CountdownRow& row = GetParam();
    Level lv({.time = row.time, .time2 = row.time2});
    // Runs to the later of the last label and the defeat, so a row may list fewer labels than it
    // has frames.
    const int frames = std::max<int>(static_cast<int>(row.labels.size()), row.defeatFrame);
    for (int i = 1; i <= frames; ++i) {
        lv.engine.frame();
        if (i <= static_cast<int>(row.labels.size())) {
            EXPECT_EQ(lv.label->text, row.labels[i - 1]) << "frame " << i;
        }
        // Checked in each frame, so a defeat that comes early, comes late or is taken back fails
        // the row.
        EXPECT_EQ(lv.gm->islevelfailed, row.defeatFrame != 0 && i >= row.defeatFrame) << "frame " << i;
    }
}

// From 90, frame 1 shows the starting 0 and leaves 89.75, so frame 2 shows 89 s as 1:29. Frame 5
// leaves 88.75, and frame 6 shows 1:28. From 1, eight steps of 0.25 reach -1 in frame 8, whose
// label still shows the 0 truncated from -0.75 in frame 7.
INSTANTIATE_TEST_SUITE_P(
    Frames, GameManagerCountdown,
    testing::Values(CountdownRow{90, 0, {"0:00", "1:29", "1:29", "1:29", "1:29", "1:28"}, 0},
                    CountdownRow{65.5f, 0, {"0:00", "1:05"}, 0}, CountdownRow{600, 600, {"10:00", "9:59"}, 0},
                    CountdownRow{1, 0, {"0:00", "0:00", "0:00", "0:00", "0:00", "0:00", "0:00", "0:00"}, 8},
                    CountdownRow{
                        90, -1, {"--", "--"}, 1}));  // a negative start loses at once, label untouched

TEST(GameManagerDefeat, TimeOutFreezesTheLevel) {
    Level lv({.time = 1, .time2 = 0});
    lv.engine.frames(7);
    // After 7 frames the time is 1 - 7 x 0.25 = -0.75, which truncates to 0, so the level is not
    // lost yet.
    EXPECT_FALSE(lv.gm->islevelfailed);
    EXPECT_FALSE(audio::listenerPaused());

    lv.engine.frame();
    ASSERT_TRUE(lv.gm->islevelfailed);
    EXPECT_TRUE(lv.youLose->activeSelf());
    EXPECT_EQ(lv.interstitials(), 1);
    EXPECT_TRUE(audio::listenerPaused());
    EXPECT_FALSE(lv.controls->activeSelf());
    EXPECT_FALSE(lv.controls2->activeSelf());
    EXPECT_EQ(time::scale(), 0.0f);

    // From here on nothing moves, also with time running again.
    time::setScale(1);
    lv.engine.frames(10);
    // Ten more frames would have taken 2.5 s off a running clock; it stays where the defeat left
    // it.
    EXPECT_FLOAT_EQ(lv.gm->time, -1.0f);
    EXPECT_EQ(lv.gm->time2, -1);
    EXPECT_EQ(lv.label->text, "0:00");
    EXPECT_EQ(lv.interstitials(), 1);
}

TEST(GameManagerDefeat, TimeOutWithinTwoSecondsOfTheLastEnemyHoldsBackTheVictory) {
    Level lv({.time = 1, .time2 = 0});
    lv.engine.frames(6);
    lv.marker->setActive(false);  // victory due 2 s after frame 7; the clock runs out in frame 8
    // The defeat in frame 8 freezes time and this test never starts it again, so -1 here means
    // that 40 frames brought no win panel. The one interstitial below is the defeat's.
    EXPECT_EQ(lv.runUntilWon(40), -1);
    EXPECT_TRUE(lv.gm->islevelfailed);
    EXPECT_EQ(lv.completeSounds(), 0);
    EXPECT_EQ(lv.interstitials(), 1);
}

TEST(GameManagerServices, WithoutSoundManagerOrFacadeTheLevelStillEnds) {
    Level lv({.enemy = false, .services = false});
    // Both references are static and outlive a scene, so they are emptied in case an earlier test
    // left something in them.
    AudioManager::_Instance.reset();
    AdsNetworkId::Instance.reset();
    EXPECT_GT(lv.runUntilWon(20), 0);
    EXPECT_EQ(time::scale(), 0.0f);
    EXPECT_TRUE(lv.engine.recorder().sounds.empty());
    EXPECT_TRUE(lv.engine.recorder().adRequests.empty());
}

TEST(GameManagerServices, ABareManagerRaisesNothing) {
    host::Engine engine{host::EngineOptions{.frameTime = kFrame}};
    // Only the time is set. Panels, controls, label, hero and the rest stay unset, and both
    // endings and the methods called below have to cope with that.
    auto* gm = engine.add<GameManager>(engine.spawn("GameManager"), [](GameManager& g) { g.time = 10; });
    engine.frames(12);  // won after 2 s
    EXPECT_EQ(time::scale(), 0.0f);
    time::setScale(1);
    // A victory does not stop the clock. The win in frame 9 leaves 10 - 9 x 0.25 = 7.75 s, so -1
    // is reached 35 frames after time runs again, well within these 60.
    engine.frames(60);  // lost at -1
    EXPECT_TRUE(gm->islevelfailed);
    // flyFunction stands twice because it toggles: the first call takes off, the second lands.
    for (const char* method : {"won", "Win", "rageFull", "flyFunction", "flyFunction", "RestartGame"})
        EXPECT_TRUE(gm->callMethod(method)) << method;
    // One more frame, so that whatever the calls left for later, such as the restart's change of
    // scene, is run as well.
    engine.frame();
}

TEST(GameManagerRestart, LeavesTheFrozenDefeatForLevelOneWithTimeAndSound) {
    // A content folder holding only the first level.
    const auto dir = std::filesystem::path(testing::TempDir()) / "restart_content";
    std::filesystem::create_directories(dir / "scenes");
    // The stream is a temporary, closed at the end of this statement, so the file is complete
    // before the engine reads it.
    std::ofstream(dir / "scenes" / "Level1.json") << R"({"objects":[{"name":"FirstLevelMarker"}]})";

    host::Engine engine{host::EngineOptions{.frameTime = kFrame, .contentDir = dir.string()}};
    // Starting at -1 loses the level in the first frame, with no clock to wait for.
    auto* gm = engine.add<GameManager>(engine.spawn("GameManager"), [](GameManager& g) { g.time2 = -1; });
    engine.frame();
    ASSERT_TRUE(gm->islevelfailed);
    ASSERT_EQ(time::scale(), 0.0f);
    ASSERT_TRUE(audio::listenerPaused());

    gm->RestartGame();
    // The new scene is looked for only after a frame has run, not straight after the call.
    engine.frame();
    EXPECT_EQ(scene::activeName(), "Level1");
    EXPECT_NE(scene::findByName("FirstLevelMarker"), nullptr);
    EXPECT_EQ(time::scale(), 1.0f);
    EXPECT_FALSE(audio::listenerPaused());
}

// Flight swaps the ground controls for the climb and descend buttons; landing brings back only
// the second and fourth magic buttons.
TEST(GameManagerFlight, TakeOffAndLandingSwapTheControls) {
    host::Engine engine{host::EngineOptions{.frameTime = kFrame}};
    auto button = [&](const char* name, bool shown) {
        auto* o = engine.spawn(name);
        o->setActive(shown);
        return o;
    };
    // All four start visible, so the two still hidden after landing are hidden by the flight and
    // not by the setup.
    GameObject* magic[4] = {button("Magic1", true), button("Magic2", true), button("Magic3", true),
                            button("Magic4", true)};
    GameObject* ground[4] = {button("Punch", true), button("Kick", true), button("Jump", true),
                             button("Spinner", true)};
    GameObject* flyUp = button("FlyUp", false);
    GameObject* flyDown = button("FlyDown", false);
    auto* hero = engine.spawn("Hero");
    auto* anim = hero->addComponent<Animator>();
    auto* player = engine.add<PlayerScript>(hero);
    auto* profile = engine.spawn("Camera")->addComponent<PostProcessProfile>();
    auto* gm = engine.add<GameManager>(engine.spawn("GameManager"), [&](GameManager& g) {
        g.MagicDetectButton1 = magic[0];
        g.MagicDetectButton2 = magic[1];
        g.MagicDetectButton3 = magic[2];
        g.MagicDetectButton4 = magic[3];
        g.Punch = ground[0];
        g.Kick = ground[1];
        g.Jump = ground[2];
        g.spinnerButton = ground[3];
        g.flyUp = flyUp;
        g.flyDown = flyDown;
        g.anim = anim;
        g.playerScript = player;
        g.post = profile;
        g.time = 100;
    });
    engine.frame();

    // Take-off goes through the call by name and landing through the method itself, so both ways
    // in are covered.
    ASSERT_TRUE(gm->callMethod("flyFunction"));
    for (auto* o : magic) EXPECT_FALSE(o->activeSelf()) << o->name();
    for (auto* o : ground) EXPECT_FALSE(o->activeSelf()) << o->name();
    EXPECT_TRUE(flyUp->activeSelf());
    EXPECT_TRUE(flyDown->activeSelf());
    EXPECT_TRUE(player->flying);
    EXPECT_TRUE(anim->getBool(params::Fly));
    EXPECT_TRUE(profile->vignette);
    // Shift follows the flight: true after take-off and false again after landing, so the same
    // method serves for both.
    EXPECT_TRUE(gm->Shift);
    EXPECT_EQ(engine.recorder().countLog("sakadask"), 1);
    EXPECT_EQ(engine.recorder().countLog("Flying End Mode...."), 1);

    gm->flyFunction();
    // Landing does not restore what was there before: the first and third were visible until
    // take-off and now stay hidden, while all four ground buttons return.
    EXPECT_FALSE(magic[0]->activeSelf());
    EXPECT_TRUE(magic[1]->activeSelf());
    EXPECT_FALSE(magic[2]->activeSelf());
    EXPECT_TRUE(magic[3]->activeSelf());
    for (auto* o : ground) EXPECT_TRUE(o->activeSelf()) << o->name();
    EXPECT_FALSE(flyUp->activeSelf());
    EXPECT_FALSE(flyDown->activeSelf());
    EXPECT_FALSE(player->flying);
    EXPECT_FALSE(anim->getBool(params::Fly));
    EXPECT_FALSE(profile->vignette);
    EXPECT_FALSE(gm->Shift);
}

}  // namespace
}  // namespace sc
