// The settings screen's game page: every option steps through its values from its button and is
// kept across a restart; and what the options do in a level: the camera turns the way and as fast
// as asked, the level clock runs slower only when the player asks, and captions follow the sounds.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>

#include "frame/services.h"
#include "frontend/SettingsMenu.h"
#include "frontend_fixture.h"
#include "host/stores/stores.h"
#include "host/ui/captions.h"
#include "missions/GameManager.h"

namespace {

using sc::host::Engine;
using sc::host::EngineOptions;

class GameOptions : public ::testing::Test {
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
        ASSERT_TRUE(fe::shown(path)) << path;
        engine->click(path);
        engine->frames(2);
    }
    std::string text(std::string_view path) {
        auto* o = fe::find(path);
        auto* l = o ? o->getComponent<sc::TextLabel>() : nullptr;
        return l ? l->text : "(none)";
    }
    void openGamePage() {
        if (fe::shown("/Canvas/PrivacyPanel")) click("/Canvas/PrivacyPanel/Accept");
        click("/Canvas/SettingsButton");
        click("/Settings/Panel/OptionsTab");
        ASSERT_TRUE(fe::shown("/Settings/Panel/Options"));
        ASSERT_FALSE(fe::shown("/Settings/Panel/Keys"));
    }
    fe::TempDir device;
    std::unique_ptr<Engine> engine;
};

}  // namespace

// Each option's button gives it its next value (round to the first after the last), the screen
// says so, and the next run starts with it.
TEST_F(GameOptions, EveryOptionStepsFromItsButtonAndIsKeptAcrossARestart) {
    const auto& options = sc::SettingsMenu::options();
    run("MainMenu");
    openGamePage();
    for (std::size_t i = 0; i < options.size(); ++i) {
        const auto& o = options[i];
        SCOPED_TRACE(o.label);
        const std::string button = "/Settings/Panel/Options/Option" + std::to_string(i);
        std::size_t start = 0;
        while (o.values[start] != o.fallback) ++start;
        EXPECT_EQ(text(button), std::string(o.label) + ": " + o.names[start]) << "the value a new player has";
        click(button);
        EXPECT_EQ(text(button), std::string(o.label) + ": " + o.names[(start + 1) % o.values.size()]);
    }
    run("MainMenu");
    for (std::size_t i = 0; i < options.size(); ++i) {
        const auto& o = options[i];
        SCOPED_TRACE(o.label);
        std::size_t start = 0;
        while (o.values[start] != o.fallback) ++start;
        EXPECT_EQ(sc::prefs::getFloat(o.key, -99), o.values[(start + 1) % o.values.size()]);
    }
    // Round and back to the start: the last value is followed by the first.
    openGamePage();
    const auto& clock = options.back();
    for (std::size_t n = 1; n < clock.values.size(); ++n) click("/Settings/Panel/Options/Option" + std::to_string(options.size() - 1));
    EXPECT_EQ(sc::prefs::getFloat(clock.key, -99), clock.fallback);
    // The keys' page comes back with its tab.
    click("/Settings/Panel/KeysTab");
    EXPECT_TRUE(fe::shown("/Settings/Panel/Keys"));
}

// The level clock counts game time unless the player asks for it slower.
TEST_F(GameOptions, TheLevelClockRunsSlowerOnlyWhenAsked) {
    for (float assist : {1.0f, 0.5f}) {
        SCOPED_TRACE(assist);
        run("MainMenu");
        sc::prefs::setFloat(sc::settings::kClockAssist, assist);
        run("Level1");
        auto* gm = fe::find("/Managers/GameManager")->getComponent<sc::GameManager>();
        const float before = gm->time;
        engine->runFor(10);
        EXPECT_NEAR(before - gm->time, 10 * assist, 0.1f);
    }
}

// The right stick turns the follow camera one way as made, the other way inverted, and twice as
// far at twice the speed.
TEST_F(GameOptions, TheCameraTurnsTheWayAndAsFastAsAsked) {
    struct Case {
        float invert, speed, turn;  // turn: relative to the camera as made
    } cases[] = {{0, 1, 1}, {1, 1, -1}, {0, 2, 2}};
    float made = 0;
    for (auto& c : cases) {
        SCOPED_TRACE(::testing::Message() << "invert " << c.invert << " speed " << c.speed);
        run("MainMenu");
        sc::prefs::setFloat(sc::settings::kInvertX, c.invert);
        sc::prefs::setFloat(sc::settings::kCameraSpeed, c.speed);
        run("Level1");
        engine->click("/Canvas/TaskPanel/Close");
        engine->frames(30);
        auto* cam = fe::find("/Hero/MainCamera");
        ASSERT_TRUE(cam);
        const sc::Vec3 f0 = cam->transform().forward();
        engine->input().setAxis("LookHorizontal", 1);
        engine->frames(10);
        engine->input().setAxis("LookHorizontal", 0);
        const sc::Vec3 f1 = cam->transform().forward();
        const float turned = std::atan2(f0.x * f1.z - f0.z * f1.x, f0.x * f1.x + f0.z * f1.z);
        if (made == 0) made = turned;
        ASSERT_NE(made, 0.0f) << "the stick turns the camera";
        EXPECT_NEAR(turned / made, c.turn, 0.15f);
    }
}

// Captions are written from the sounds as they are heard, only once the player asks for them.
TEST_F(GameOptions, CaptionsFollowTheSoundsOnlyWhenAsked) {
    for (bool on : {false, true}) {
        SCOPED_TRACE(on);
        run("MainMenu");
        sc::prefs::setFloat(sc::settings::kCaptions, on ? 1 : 0);
        run("Level1");
        auto* captions = sc::host::Captions::current();
        ASSERT_TRUE(captions);
        engine->click("/Canvas/TaskPanel/Close");
        engine->frames(2);
        engine->click("/Canvas/Controls/SpinnerButton");
        bool seen = false;
        for (int i = 0; i < 90 && !seen; ++i) {
            engine->frame();
            const auto lines = captions->shown(engine->world().unscaledTime());
            seen |= std::find(lines.begin(), lines.end(), "[spinner whirrs]") != lines.end();
            // Three Spinners whirring at once are one line.
            EXPECT_LE(std::count(lines.begin(), lines.end(), "[spinner whirrs]"), 1);
        }
        EXPECT_GT(engine->recorder().countSound("whirr"), 0) << "the Spinner is heard";
        EXPECT_EQ(seen, on);
        if (on) {
            engine->runFor(4);
            EXPECT_TRUE(captions->shown(engine->world().unscaledTime()).empty()) << "a caption stays a few seconds";
        }
    }
}
