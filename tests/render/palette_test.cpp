// The colour-blind safe colours: the HUD's reds and greens become colours that differ for a
// player with red-green colour blindness; everything else keeps its colour.
#include <gtest/gtest.h>

#include "render/palette.h"

using sc::Color;

TEST(SafeColours, RedsAndGreensPartAndTheRestStay) {
    const Color orange{0.96f, 0.6f, 0.05f, 1}, blue{0.25f, 0.6f, 1.0f, 1};
    const struct {
        const char* what;
        Color in, out;
    } cases[] = {
        {"low health", {0.9f, 0.2f, 0.15f, 1}, orange},
        {"an enemy on the minimap", Color::red(), orange},
        {"full health", {0.3f, 0.85f, 0.35f, 1}, blue},
        {"a tick, half seen", {0.2f, 0.7f, 0.3f, 0.5f}, {0.25f, 0.6f, 1.0f, 0.5f}},
        {"yellow", {0.95f, 0.8f, 0.2f, 1}, {0.95f, 0.8f, 0.2f, 1}},
        {"white", Color::white(), Color::white()},
        {"a blue button", {0.2f, 0.35f, 0.65f, 1}, {0.2f, 0.35f, 0.65f, 1}},
    };
    for (auto& c : cases) EXPECT_EQ(sc::render::safeColour(c.in), c.out) << c.what;
}
