// Every hero action is heard: pressed through the screen controls on shipped levels, each one
// starts its own sound event, a sound of the world with a place and a pan, the same events the
// trace writes.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "frame/frame.h"
#include "host/engine/engine.h"

using namespace sc;

namespace {

bool shown(std::string_view path) {
    GameObject* o = scene::findByPath(path);
    return o && o->activeInHierarchy();
}

class HeroSounds : public ::testing::Test {
protected:
    void SetUp() override { time::setScale(1); }
    void load(std::string_view level) {
        ASSERT_TRUE(engine.loadScene(level));
        engine.frame();
        // The sound events as the trace gets them.
        engine.addEventListener([this](const host::GameEvent& e) {
            if (e.kind != "sound") return;
            heard.insert(e.text("clip"));
            if (e.find("world")) placed.insert(e.text("clip"));
        });
    }
    template <class F> bool until(F done, float seconds) {
        for (int i = 0; i < static_cast<int>(seconds * 60); ++i) {
            if (done()) return true;
            engine.frame();
        }
        return done();
    }
    // Whether pressing `control` (then `seconds` of play) started `clip`, placed in the world.
    void expectHeard(const std::string& clip) {
        EXPECT_TRUE(heard.count(clip)) << clip << " was not heard";
        EXPECT_TRUE(placed.count(clip)) << clip << " has no place in the world";
    }
    host::Engine engine;
    std::set<std::string> heard, placed;
};

}  // namespace

TEST_F(HeroSounds, EachMoveOfTheHeroMakesItsOwnSound) {
    load("Level1");
    const char* controls = "/Canvas/Controls/";
    struct Case {
        const char* control;  // pressed once, then played out
        float seconds;
        std::vector<std::string> clips;
    };
    const Case cases[] = {
        {"PunchButton", 0.7f, {"swing"}},  // at the air: the swing is heard, hit or miss
        {"KickButton", 0.8f, {"swing_kick"}},
        {"JumpButton", 2.0f, {"jump", "land"}},
        {"SpinnerButton", 1.2f, {"throw", "whirr"}},
    };
    for (const Case& c : cases) {
        heard.clear(), placed.clear();
        ASSERT_TRUE(until([&] { return shown(std::string(controls) + c.control); }, 2)) << c.control;
        engine.click(std::string(controls) + c.control);
        engine.runFor(c.seconds);
        for (const auto& clip : c.clips) expectHeard(clip);
    }
    // Flight: take-off, the wind while he flies, and the landing.
    heard.clear(), placed.clear();
    engine.click("/Canvas/Controls/JumpButton");
    ASSERT_TRUE(until([] { return shown("/Canvas/Controls/FlyButton"); }, 1));
    engine.click("/Canvas/Controls/FlyButton");
    engine.runFor(1);
    expectHeard("takeoff");
    expectHeard("flight");
    engine.click("/Canvas/Controls/FlyButton");
    engine.runFor(0.5f);
    expectHeard("landing");
    // Rage: blows into the air fill the bar, and letting it loose is heard.
    engine.runFor(2);
    for (int i = 0; i < 10 && !shown("/Canvas/Controls/RageButton"); ++i) {
        engine.click("/Canvas/Controls/PunchButton");
        engine.runFor(0.7f);
    }
    ASSERT_TRUE(shown("/Canvas/Controls/RageButton"));
    heard.clear(), placed.clear();
    engine.click("/Canvas/Controls/RageButton");
    engine.frame();
    expectHeard("rage");
}

TEST_F(HeroSounds, EachOfTheTwelveMagicAttacksHasItsOwnSound) {
    load("Level1");
    for (int attack = 1; attack <= 12; ++attack) {
        SCOPED_TRACE("attack " + std::to_string(attack));
        const int set = (attack - 1) / 3 + 1;
        engine.click("/Canvas/Controls/MagicChooser");
        engine.frame();
        engine.click("/Canvas/Controls/MagicPanel/Choice" + std::to_string(set));
        engine.frame();
        const std::string button = "/Canvas/Controls/Magic/Set" + std::to_string(set) + "/Attack" + std::to_string(attack);
        ASSERT_TRUE(until([&] { return shown(button); }, 6));
        heard.clear(), placed.clear();
        engine.click(button);
        engine.frame();
        expectHeard("magic" + std::to_string(attack));
        for (int other = 1; other <= 12; ++other) {
            if (other == attack) continue;
            EXPECT_FALSE(heard.count("magic" + std::to_string(other)));
        }
        engine.runFor(5.5f);  // the effect over, the button free again
    }
}

TEST_F(HeroSounds, TheHumanFormJumpsLandsAndSwingsAloud) {
    load("Level3");
    const char* controls = "/Canvas/Controls/";
    for (auto [control, clips] : std::initializer_list<std::pair<const char*, std::vector<std::string>>>{
             {"PunchButton", {"swing"}}, {"KickButton", {"swing_kick"}}, {"JumpButton", {"jump", "land"}}}) {
        heard.clear(), placed.clear();
        ASSERT_TRUE(until([&] { return shown(std::string(controls) + control); }, 2)) << control;
        engine.click(std::string(controls) + control);
        engine.runFor(2);
        for (const auto& clip : clips) expectHeard(clip);
    }
}
