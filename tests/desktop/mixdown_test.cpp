// What a player hears, rendered offline through the window's own mix (clips resampled by SDL,
// the groups, the limiter): the bot playing a shipped level never reaches full scale and sits in
// the loudness a game should, and a sound off to one side is louder in that ear.
#include <gtest/gtest.h>

#include "app/tools/autoplay.h"
#include "app/desktop/mixer.h"
#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/sound/loudness.h"

using namespace sc;

TEST(Mixdown, TheBotsFightStaysUnderFullScaleAtAGamesLoudness) {
    host::Engine engine;
    time::setScale(1);
    ASSERT_TRUE(engine.loadScene("Level2"));
    desktop::MixRecorder mix;
    app::Autoplay bot;
    // Until the level is won, or 30 s: music, steps, blows, deaths and the fanfare.
    for (int i = 0; i < 30 * 60 && bot.outcomes().empty(); ++i) {
        bot.step(engine);
        engine.frame();
        mix.frame(engine, engine.options().frameTime);
    }
    const host::LoudnessReport r = host::measureLoudness(mix.samples(), mix.rate());
    ASSERT_GT(r.seconds, 10);
    EXPECT_GT(engine.recorder().countSound("death"), 0) << "a fight was heard";
    EXPECT_EQ(r.fullScale, 0u);
    EXPECT_LE(r.peak, host::kMixCeiling);
    EXPECT_GE(r.integrated, -20.0);
    EXPECT_LE(r.integrated, -14.0);
}

TEST(Mixdown, ASoundToTheCamerasRightIsLouderOnTheRight) {
    host::Engine engine;
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Hero", "tag": "Player", "position": [0, 0, 5]},
        {"name": "Camera", "components": [{"kind": "Camera"}]}
    ]})"));
    desktop::MixRecorder mix;
    for (float side : {1.0f, -1.0f}) {
        audio::playAt("car_hit", {4 * side, 0, 4});
        for (int i = 0; i < 40; ++i) {
            engine.frame();
            mix.frame(engine, engine.options().frameTime);
        }
        const host::LoudnessReport r = host::measureLoudness(mix.samples(), mix.rate());
        const double near = side > 0 ? r.rmsRight : r.rmsLeft, far = side > 0 ? r.rmsLeft : r.rmsRight;
        EXPECT_GT(near, 2 * far) << side;
        EXPECT_GT(far, 0.0) << "heard in both ears, more in one";
        mix.clear();
    }
}
