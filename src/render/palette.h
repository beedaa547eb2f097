// Colours a player with red-green colour blindness tells apart: the HUD's reds (low health,
// enemies on the minimap, locks) turn orange and its greens (full health, ticks) sky blue, the
// pair most such players see as different. Other colours stay.
#pragma once

#include "frame/math.h"

namespace sc::render {

inline Color safeColour(Color c) {
    const bool red = c.r > 0.5f && c.g < 0.55f * c.r && c.b < 0.55f * c.r;
    const bool green = c.g > 0.4f && c.r < 0.75f * c.g && c.b < 0.75f * c.g;
    if (red) return {0.96f, 0.6f, 0.05f, c.a};
    if (green) return {0.25f, 0.6f, 1.0f, c.a};
    return c;
}

}  // namespace sc::render
