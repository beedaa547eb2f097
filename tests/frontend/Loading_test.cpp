#include <gtest/gtest.h>

#include <optional>

#include "frontend_fixture.h"

namespace {

using sc::host::Engine;
using sc::host::EngineOptions;

constexpr const char* kLoadingScreen =
    R"({"objects":[{"name":"Bar","components":[{"kind":"Image","fillAmount":0}]},)"
    R"({"name":"Screen","components":[{"kind":"Loading","bar":"/Bar"}]}]})";

// What a player saw of the loading screen, frame by frame.
struct Watch {
    std::optional<double> firstStepAt;  // game time when the bar first showed a tenth
    std::optional<double> replacedAt;   // game time of the frame that ended with the level in
    float lastFill = 0;                 // the bar on the last frame the screen was seen
};

// The bar's disappearance is the sign that the scene was replaced, so lastFill keeps the value
// from the last frame that still had a bar. The remaining frames still run after that. Each call
// starts a new Watch, so a second call reports only on its own stretch of time.
Watch watchLoading(Engine& engine, float seconds) {
    Watch w;
    const long frames = static_cast<long>(seconds / engine.options().frameTime);
    for (long i = 0; i < frames; ++i) {
        engine.frame();
        auto* bar = fe::find("/Bar");
        if (!bar) {
            if (!w.replacedAt) w.replacedAt = sc::time::now();
            continue;
        }
        w.lastFill = bar->getComponent<sc::Image>()->fillAmount;
        if (!w.firstStepAt && w.lastFill > 0) w.firstStepAt = sc::time::now();
    }
    return w;
}

class LoadingScreen : public ::testing::Test {
protected:
    // The level file and the stored name must both be in place before the loading scene runs. An
    // empty name leaves the preference unwritten. The load check is EXPECT because gtest's ASSERT
    // macros need a function returning void.
    std::unique_ptr<Engine> start(float loadSeconds, std::string_view chosen) {
        content.addScene("Level3", R"({"objects":[{"name":"Street"}]})");
        EngineOptions options;
        options.contentDir = content.path();
        options.minLoadSeconds = loadSeconds;
        auto engine = std::make_unique<Engine>(options);
        if (!chosen.empty()) sc::prefs::setString(sc::keys::leveltoloadz, chosen);
        EXPECT_TRUE(engine->loadSceneText(kLoadingScreen));
        return engine;
    }
    fe::ContentDir content;
};

TEST_F(LoadingScreen, AQuickLoadWaitsForTheFiveSecondStep) {
    auto engine = start(0.5f, "Level3");
    Watch w = watchLoading(*engine, 8);
    // Both optionals must hold a value before they are dereferenced below.
    ASSERT_TRUE(w.firstStepAt && w.replacedAt);
    EXPECT_EQ(sc::scene::activeName(), "Level3");
    // In the very frame of the step that fills the bar to 0.6.
    EXPECT_FLOAT_EQ(w.lastFill, 0.5f);
    // The bar shows 0.1 at the first step and would show 0.6 five steps later, hence 5.0 seconds;
    // the tolerance is one and a half frames at 60 per second.
    EXPECT_NEAR(*w.replacedAt - *w.firstStepAt, 5.0, 1.5 / 60);
}

TEST_F(LoadingScreen, ASlowLoadReplacesTheScreenAsSoonAsItFinishes) {
    // The load begins one frame before the bar's first step.
    auto engine = start(6.5f + 1.0f / 60, "Level3");
    Watch w = watchLoading(*engine, 9);
    ASSERT_TRUE(w.firstStepAt && w.replacedAt);
    // Steps at 0 to 6 seconds after the first give 0.7, and the load ends at 6.5, before the step
    // to 0.8.
    EXPECT_FLOAT_EQ(w.lastFill, 0.7f);
    EXPECT_NEAR(*w.replacedAt - *w.firstStepAt, 6.5, 1.5 / 60);
}

TEST_F(LoadingScreen, TheBarFillsByATenthEachSecondAndStopsFull) {
    auto engine = start(60, "Level3");
    Watch w = watchLoading(*engine, 3.5f);
    // Steps at about 0, 1, 2 and 3 seconds make four tenths. The 60-second load outlasts both
    // watches, so the bar can reach its end and stay there.
    EXPECT_FLOAT_EQ(w.lastFill, 0.4f);
    w = watchLoading(*engine, 20);
    EXPECT_FALSE(w.replacedAt);
    EXPECT_FLOAT_EQ(w.lastFill, 1.0f);
}

TEST_F(LoadingScreen, StandsStillAtTimeScaleZero) {
    auto engine = start(0, "Level3");
    sc::time::setScale(0);
    engine->frames(2);
    const float before = fe::find("/Bar")->getComponent<sc::Image>()->fillAmount;
    Watch w = watchLoading(*engine, 10);
    EXPECT_FALSE(w.replacedAt);
    EXPECT_FLOAT_EQ(w.lastFill, before);
    EXPECT_LE(before, 0.1f);
}

TEST_F(LoadingScreen, NothingChosenLeavesItStandingEmpty) {
    auto engine = start(0, "");
    Watch w = watchLoading(*engine, 7);
    // With no replacement seen, the bar was found on each frame, so the zero fill below was read
    // from it and is not Watch's default.
    EXPECT_FALSE(w.replacedAt);
    EXPECT_FALSE(w.firstStepAt);
    EXPECT_EQ(w.lastFill, 0.0f);
}

TEST_F(LoadingScreen, ANameOfNoSceneLeavesItStandingAndSaysSo) {
    auto engine = start(0, "Level42");
    Watch w = watchLoading(*engine, 7);
    EXPECT_FALSE(w.replacedAt);
    bool logged = false;
    for (auto& line : engine->recorder().logs) logged |= line.find("Level42") != std::string::npos;
    EXPECT_TRUE(logged);
}

// Backing out of the loading screen before the level is let in: the load (and the prepared
// level it holds) goes with the screen rather than staying for the rest of the run, a broken
// level is still told, and nothing switches in later.
TEST_F(LoadingScreen, LeavingBeforeTheLevelComesInLetsTheLoadGo) {
    content.addScene("Broken", R"({"objects":[{"name":"A","components":[{"kind":"NoSuchKind"}]}]})");
    for (const char* level : {"Level3", "Broken"}) {
        SCOPED_TRACE(level);
        auto engine = start(60, level);
        watchLoading(*engine, 1);
        ASSERT_EQ(engine->backgroundLoads(), 1u);
        ASSERT_TRUE(engine->loadSceneText(R"({"objects":[{"name":"Menu"}]})", "menu.json"));
        engine->frame();
        EXPECT_EQ(engine->backgroundLoads(), 0u);
        bool told = false;
        for (auto& line : engine->recorder().logs) told |= line.find("scene Broken could not be loaded") != std::string::npos;
        EXPECT_EQ(told, std::string(level) == "Broken");
        watchLoading(*engine, 70);
        EXPECT_TRUE(fe::find("/Menu"));
    }
}

TEST_F(LoadingScreen, TheFixedLoadingScreenGoesToLevelOneAfterFourSeconds) {
    content.addScene("Level1", R"({"objects":[{"name":"Street"}]})");
    EngineOptions options;
    options.contentDir = content.path();
    Engine engine(options);
    // Level3 is stored to show that this screen goes to Level1 regardless.
    sc::prefs::setString(sc::keys::leveltoloadz, "Level3");
    ASSERT_TRUE(engine.loadSceneText(
        R"({"objects":[{"name":"Screen","components":[{"kind":"LoadingLevel"},{"kind":"loadingscript"}]}]})"));
    engine.runFor(3.9f);
    EXPECT_TRUE(fe::find("/Screen"));
    engine.runFor(0.2f);
    EXPECT_EQ(sc::scene::activeName(), "Level1");
}

}  // namespace
