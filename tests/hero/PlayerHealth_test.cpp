/*
 * Loads a hero with a health block and a slider from scene text and checks, after a few frames,
 * that only the current health was filled in.
 */
#include <gtest/gtest.h>

#include "hero/PlayerHealth.h"
#include "host/engine/engine.h"

namespace sc::test {
namespace {

// Scenes still carry this second health block; it only fills itself in when created.
TEST(PlayerHealth, CreatedTakesStartingHealthAndNothingElseChanges) {
    host::Engine engine;
    ASSERT_TRUE(engine.loadSceneText(R"({"objects": [
        {"name": "Bar", "components": [{"kind": "Slider", "value": 0.5}]},
        {"name": "Hero", "components": [{"kind": "PlayerHealth", "startingHealth": 60, "amount": 9,
                                          "healthSlider": "/Bar", "flashColor": [1, 0, 0, 0.1]}]}
    ]})")) << ::testing::PrintToString(engine.recorder().logs);
    engine.frames(3);
    auto* health = engine.world().findByName("Hero")->getComponent<PlayerHealth>();
    EXPECT_EQ(health->currentHealth, 60);
    EXPECT_EQ(health->amount, 9);
    // The slider is linked to the block, yet keeps its 0.5: filling in the 60 must not write
    // through to the bar.
    EXPECT_EQ(engine.world().findByName("Bar")->getComponent<Slider>()->value, 0.5f);
}

}  // namespace
}  // namespace sc::test
