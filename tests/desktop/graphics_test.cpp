// The graphics settings over what the game starts with: the picture's share of the window, the
// shadows and the multisampling; a setting not made leaves the game's own choice.
#include <gtest/gtest.h>

#include "render/world_pass.h"

using Quality = sc::render::WorldPass::Quality;

TEST(GraphicsSettings, ChooseThePictureSizeShadowsAndSamples) {
    const Quality base;  // a middling picture, normal shadows, no multisampling
    const struct {
        const char* what;
        float resolution, shadows, samples;
        long maxPixels;
        int shadowSize, samplesOut;
    } cases[] = {
        {"nothing set", -1, -1, -1, base.maxPixels, base.shadowSize, base.samples},
        {"auto", 0, -1, -1, base.maxPixels, base.shadowSize, base.samples},
        {"half of each side", 0.5f, -1, -1, 960L * 540, base.shadowSize, base.samples},
        {"the window's own pixels", 1, -1, -1, 0, base.shadowSize, base.samples},
        {"no shadows", -1, 0, -1, base.maxPixels, 0, base.samples},
        {"fine shadows", -1, 2, -1, base.maxPixels, 2048, base.samples},
        {"4x", -1, -1, 4, base.maxPixels, base.shadowSize, 4},
    };
    for (auto& c : cases) {
        const Quality q = sc::render::WorldPass::chosen(base, c.resolution, c.shadows, c.samples, 1920, 1080);
        EXPECT_EQ(q.maxPixels, c.maxPixels) << c.what;
        EXPECT_EQ(q.shadowSize, c.shadowSize) << c.what;
        EXPECT_EQ(q.samples, c.samplesOut) << c.what;
    }
}
