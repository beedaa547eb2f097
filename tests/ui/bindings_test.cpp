// Keys and controller buttons on the shipped screens: each action presses the control it
// stands for, the back key goes back wherever there is a back, and bindings can be changed and
// are kept.
#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <string>
#include <unistd.h>
#include <vector>

#include "frame/frame.h"
#include "frame/services.h"
#include "host/engine/engine.h"
#include "host/stores/stores.h"
#include "host/ui/bindings.h"

namespace {

using sc::host::Bindings;
using sc::host::Device;
using sc::host::Engine;

struct DataDir {
    std::string path = (std::filesystem::temp_directory_path() /
                        ("sc-bindings-" + std::to_string(::getpid()) + "-" +
                         ::testing::UnitTest::GetInstance()->current_test_info()->name()))
                           .string();
    ~DataDir() { std::filesystem::remove_all(path); }
};

std::unique_ptr<Engine> start(const std::string& scene, const std::string& dataDir) {
    sc::host::EngineOptions o;
    o.dataDir = dataDir;
    auto e = std::make_unique<Engine>(o);
    EXPECT_TRUE(e->loadScene(scene));
    e->frames(2);
    return e;
}

// A key pressed for one frame and let go, as a player taps it.
void tap(Engine& e, const std::string& key) {
    e.input().setKey(key, true);
    e.frame();
    e.input().setKey(key, false);
    e.frame();
}

bool shown(Engine& e, const std::string& path) {
    auto* o = e.world().findByPath(path);
    return o && o->activeInHierarchy();
}

}  // namespace

TEST(Bindings, PauseKeyAndBackKeyPauseAndResumeALevel) {
    DataDir data;
    auto e = start("Level1", data.path);
    for (const char* pauseKey : {"p", "pad_start", "Escape"}) {
        SCOPED_TRACE(pauseKey);
        tap(*e, pauseKey);
        EXPECT_TRUE(shown(*e, "/Canvas/PauseMenu"));
        EXPECT_EQ(e->world().timeScale(), 0.0f);
        // Back on the pause menu resumes, like its resume control.
        tap(*e, "Escape");
        EXPECT_FALSE(shown(*e, "/Canvas/PauseMenu"));
        EXPECT_EQ(e->world().timeScale(), 1.0f);
    }
}

TEST(Bindings, HoldingAKeyPressesItsControlOnce) {
    DataDir data;
    auto e = start("Level1", data.path);
    e->input().setKey("p", true);
    e->frames(30);  // held: one press, not thirty
    EXPECT_TRUE(shown(*e, "/Canvas/PauseMenu"));
    e->input().setKey("p", false);
    e->frame();
    EXPECT_TRUE(shown(*e, "/Canvas/PauseMenu"));
}

TEST(Bindings, BackGoesToTheScreenBefore) {
    struct Case {
        const char* scene;
        int taps;
        const char* after;
    } cases[] = {
        {"Level_selection", 1, "Level_selection"},  // the first answers the rate-us prompt "later" ...
        {"Level_selection", 2, "MainMenu"},         // ... then its back control
        {"GamePromo", 1, "GamePromo"},       // the first closes the pop-up over it ...
        {"GamePromo", 2, "MainMenu"},        // ... then, with no back control, the screen before
        {"LoadingLevel", 1, "Level_selection"},
    };
    for (auto& c : cases) {
        SCOPED_TRACE(std::string(c.scene) + " " + std::to_string(c.taps));
        DataDir data;
        auto e = start(c.scene, data.path);
        for (int i = 0; i < c.taps; ++i) tap(*e, "Escape");
        e->frames(2);
        EXPECT_EQ(e->world().sceneName, c.after);
    }
}

TEST(Bindings, BackOnTheMainMenuOpensTheExitDialog) {
    DataDir data;
    auto e = start("MainMenu", data.path);
    EXPECT_FALSE(shown(*e, "/Canvas/ExitDialog"));
    tap(*e, "pad_back");  // the controller's back button is the back key too
    EXPECT_TRUE(shown(*e, "/Canvas/ExitDialog"));
    EXPECT_EQ(e->world().sceneName, "MainMenu");
}

TEST(Bindings, ARebindingIsKeptAndTheOldKeyLetGo) {
    DataDir data;
    {
        auto e = start("Level1", data.path);
        auto* b = Bindings::current();
        ASSERT_TRUE(b);
        b->capture("pause", Device::Keyboard);
        tap(*e, "pad_a");  // a button is not a key: still waiting
        EXPECT_TRUE(b->capturing());
        tap(*e, "h");
        EXPECT_FALSE(b->capturing());
        EXPECT_EQ(b->binding("pause", Device::Keyboard), "h");
        EXPECT_FALSE(shown(*e, "/Canvas/PauseMenu")) << "the key that was chosen does nothing else";
        // A key taken from another action leaves that one without it.
        b->bind("jump", Device::Keyboard, "h");
        EXPECT_EQ(b->binding("pause", Device::Keyboard), "");
        b->bind("pause", Device::Keyboard, "o");
    }
    auto e = start("Level1", data.path);  // the next run
    EXPECT_EQ(Bindings::current()->binding("pause", Device::Keyboard), "o");
    EXPECT_EQ(Bindings::current()->binding("jump", Device::Keyboard), "h");
    tap(*e, "p");
    EXPECT_FALSE(shown(*e, "/Canvas/PauseMenu"));
    tap(*e, "o");
    EXPECT_TRUE(shown(*e, "/Canvas/PauseMenu"));
}

TEST(Bindings, EscapeGivesUpAChangeOfBinding) {
    DataDir data;
    auto e = start("Level1", data.path);
    auto* b = Bindings::current();
    b->capture("pause", Device::Keyboard);
    tap(*e, "Escape");
    EXPECT_FALSE(b->capturing());
    EXPECT_EQ(b->binding("pause", Device::Keyboard), "p");
    EXPECT_FALSE(shown(*e, "/Canvas/PauseMenu"));
}

// The stored bindings are the player's file to edit by hand: a key name of a million characters
// (once a settings screen that took a minute to draw), a number or a control character is no
// key. The default stands in, and each bad entry is told once.
TEST(Bindings, AStoredBindingThatIsNoKeyNameFallsBackToTheDefaultAndIsToldOnce) {
    DataDir data;
    auto e = start("Level1", data.path);
    auto& prefs = e->stores().prefs();
    const struct {
        const char* key;
        nlohmann::json stored;
    } bad[] = {
        {"bindings.key.pause", std::string(1000000, 'x')},
        {"bindings.key.jump", 5},
        {"bindings.pad.jump", "pad\na"},
    };
    for (auto& b : bad) prefs.set(b.key, b.stored);
    prefs.set("bindings.key.kick", std::string(sc::host::kMaxKeyName, 'k'));  // long, but a name
    auto* b = Bindings::current();
    for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(b->binding("pause", Device::Keyboard), "p");
        EXPECT_EQ(b->binding("jump", Device::Keyboard), "space");
        EXPECT_EQ(b->binding("jump", Device::Pad), "pad_a");
        EXPECT_EQ(b->binding("kick", Device::Keyboard), std::string(sc::host::kMaxKeyName, 'k'));
        e->frame();
    }
    for (auto& bd : bad)
        EXPECT_EQ(e->recorder().countLog(prefs.path() + ": /" + bd.key + ": expected a key name of at most 64 printable characters (the default is used)"), 1) << bd.key;
    tap(*e, "p");
    EXPECT_TRUE(shown(*e, "/Canvas/PauseMenu")) << "the default key works";
}

// The keys do what the player sees their controls do: the jump key lifts the hero off the
// ground in the shipped level, as the jump button does.
TEST(Bindings, TheJumpKeyLiftsTheHero) {
    DataDir data;
    auto e = start("Level1", data.path);
    tap(*e, "return");  // the task panel's OK: Space, too, would press it
    EXPECT_FALSE(shown(*e, "/Canvas/TaskPanel"));
    e->frames(60);  // settled on the ground
    auto* hero = e->world().findWithTag("Player");
    ASSERT_TRUE(hero);
    const float ground = hero->transform().position().y;
    tap(*e, "space");
    float highest = ground;
    for (int i = 0; i < 40; ++i) {
        e->frame();
        highest = std::max(highest, hero->transform().position().y);
    }
    EXPECT_GT(highest, ground + 0.3f);
}

// The magic keys reach every attack, as the chooser and the attack buttons do: the chooser's
// key opens its panel, a number key picks that set, and the three attack keys fire the attacks
// of the set on screen. A set's key does nothing while the panel is shut.
TEST(Bindings, TheMagicKeysChooseEverySetAndFireEachOfItsAttacks) {
    const char* const attackKeys[] = {"u", "o", "y"};
    for (int set = 1; set <= 4; ++set) {
        for (int slot = 0; slot < 3; ++slot) {
            const int attack = 3 * (set - 1) + slot + 1;
            SCOPED_TRACE("attack " + std::to_string(attack));
            DataDir data;
            auto e = start("Level1", data.path);
            tap(*e, std::to_string(set));
            EXPECT_TRUE(shown(*e, "/Canvas/Controls/Magic/Set1")) << "no set is chosen with the panel shut";
            tap(*e, "i");
            ASSERT_TRUE(shown(*e, "/Canvas/Controls/MagicPanel"));
            tap(*e, std::to_string(set));
            EXPECT_FALSE(shown(*e, "/Canvas/Controls/MagicPanel"));
            ASSERT_TRUE(shown(*e, "/Canvas/Controls/Magic/Set" + std::to_string(set)));
            tap(*e, attackKeys[slot]);
            auto* hero = e->world().findWithTag("Player");
            ASSERT_TRUE(hero);
            EXPECT_EQ(hero->getComponent<sc::Animator>()->currentState(), "Attack" + std::to_string(attack));
        }
    }
}

// A tap shorter than a frame (down and up between two frames, as a quick finger or a script
// gives it) still acts: the key stays held for the frame that reads it, and is let go after.
TEST(Bindings, AKeyTappedWithinOneFrameStillActs) {
    struct Case {
        const char* key;
        const char* what;
    } cases[] = {{"Escape", "pause"}, {"p", "pause"}, {"j", "punch"}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.key);
        DataDir data;
        auto e = start("Level1", data.path);
        e->input().setKey(c.key, true);
        e->input().setKey(c.key, false);
        e->frame();
        if (std::string(c.what) == "pause") {
            EXPECT_TRUE(shown(*e, "/Canvas/PauseMenu"));
            EXPECT_EQ(e->world().timeScale(), 0.0f);
        } else {
            e->frames(3);
            EXPECT_EQ(e->world().findWithTag("Player")->getComponent<sc::Animator>()->currentState(), "Punch");
        }
        EXPECT_FALSE(e->input().rawKeyHeld(c.key)) << "let go once a frame has read it";
        // A key held across frames is let go when it is let go.
        e->input().setKey(c.key, true);
        e->frame();
        e->input().setKey(c.key, false);
        EXPECT_FALSE(e->input().rawKeyHeld(c.key));
    }
}

// The stick keys play the hero as the stick does, through the bindings the settings change:
// WASD (or what the player bound instead) and the arrows, each run judged as the camera sees it.
TEST(Bindings, TheStickKeysRunTheHeroWhereTheyPointOnScreen) {
    struct Case {
        std::vector<std::string> keys;
        float h, v;               // the way on screen
        const char* rebindRight;  // the key bound to "right" first, or null
    };
    const float d = std::sqrt(0.5f);
    const Case cases[] = {
        {{"w"}, 0, 1, nullptr},         {{"d"}, 1, 0, nullptr},      {{"left"}, -1, 0, nullptr},
        {{"down"}, 0, -1, nullptr},     {{"w", "d"}, d, d, nullptr}, {{"up", "a"}, -d, d, nullptr},
        {{"h"}, 1, 0, "h"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.keys.front() + (c.keys.size() > 1 ? "+" + c.keys.back() : ""));
        DataDir data;
        auto e = start("Level1", data.path);
        if (c.rebindRight) Bindings::current()->bind("right", Device::Keyboard, c.rebindRight);
        auto* hero = e->world().findWithTag("Player");
        auto* cam = e->world().findByPath("/Hero/MainCamera");
        ASSERT_TRUE(hero && cam);
        sc::Vec3 ahead = cam->transform().forward();
        ahead.y = 0;
        ahead = ahead.normalized();
        const sc::Vec3 right = sc::cross(sc::Vec3::up(), ahead).normalized();
        const sc::Vec3 wanted = (right * c.h + ahead * c.v).normalized();
        for (const std::string& k : c.keys) e->input().setKey(k, true);
        e->frames(20);  // turned and under way
        const sc::Vec3 from = hero->transform().position();
        e->frames(40);
        const sc::Vec3 run = hero->transform().position() - from;
        EXPECT_GT(run.length(), 2.5f) << "he runs";
        EXPECT_GT(sc::dot(run.normalized(), wanted), 0.97f) << "the way the keys point on screen";
        for (const std::string& k : c.keys) e->input().setKey(k, false);
        e->frames(20);
        EXPECT_EQ(e->input().axis("Horizontal"), 0.0f) << "let go, the stick is at rest";
        EXPECT_EQ(e->input().axis("Vertical"), 0.0f);
        const sc::Vec3 stopped = hero->transform().position();
        e->frames(20);
        EXPECT_LT(sc::distance(hero->transform().position(), stopped), 0.05f) << "and he stands";
    }
    // The letter given to another action no longer steers.
    DataDir data;
    auto e = start("Level1", data.path);
    Bindings::current()->bind("right", Device::Keyboard, "h");
    e->input().setKey("d", true);
    e->frames(5);
    EXPECT_EQ(e->input().axis("Horizontal"), 0.0f);
}

// Blows thrown with the punch key fill the rage bar; once its button shows, the rage key (or
// the D-pad's down) lets the rage loose, as a tap on the button would.
TEST(Bindings, TheRageKeyAndButtonPressTheRageButtonOnceItShows) {
    for (const char* punchKey : {"j", "pad_x"}) {
        const bool pad = punchKey[0] == 'p';
        SCOPED_TRACE(punchKey);
        DataDir data;
        auto e = start("Level1", data.path);
        tap(*e, pad ? "pad_a" : "return");  // the task panel's OK
        tap(*e, pad ? "pad_dpdown" : "e");   // nothing to let loose yet
        EXPECT_FALSE(shown(*e, "/Canvas/Controls/RageButton"));
        for (int i = 0; i < 10 && !shown(*e, "/Canvas/Controls/RageButton"); ++i) {
            tap(*e, punchKey);
            e->frames(40);
        }
        ASSERT_TRUE(shown(*e, "/Canvas/Controls/RageButton"));
        tap(*e, pad ? "pad_dpdown" : "e");
        EXPECT_FALSE(shown(*e, "/Canvas/Controls/RageButton")) << "the rage is on";
    }
}
