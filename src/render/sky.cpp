/*
 * Starts from the colours of a clear day and blends in a dusk, an overcast and a night, each by a
 * weight from 0 to 1 read from the sun. The ambient and cloud colours are mixed from the blended
 * zenith and haze, so they come after them.
 */
#include "render/sky.h"

#include <algorithm>
#include <cmath>

namespace sc::render {

namespace {

Vec3 mix(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// With e0 above e1 the curve falls as x grows: smooth(1, 0.6, 0.8) has t = 0.5 and gives 0.5.
float smooth(float e0, float e1, float x) {
    const float t = std::clamp((x - e0) / (e1 - e0), 0.0f, 1.0f);
    return t * t * (3 - 2 * t);
}

}  // namespace

// A reach of 300 m gives a haze density of 1.5 / 300 = 0.005, or 0.007 when fully overcast.
SkyLook skyFor(Vec3 sunDir, Vec3 sunColor, float farReach) {
    const float len = sunDir.length();
    const float height = len > 0 ? std::clamp(-sunDir.y / len, -0.2f, 1.0f) : 1.0f;
    // The floor keeps the division finite for a black sun, which then counts as fully overcast.
    const float strength = std::max({sunColor.x, sunColor.y, sunColor.z, 1e-4f});
    const Vec3 hue = sunColor * (1 / strength);
    // How warm (red over blue), how blue, and how grey the light is.
    const float warm = std::clamp((hue.x - hue.z) * 1.6f, 0.0f, 1.0f);
    const float cold = std::clamp((hue.z - hue.x) * 2.5f, 0.0f, 1.0f);
    const float grey = 1 - std::clamp((std::max({hue.x, hue.y, hue.z}) - std::min({hue.x, hue.y, hue.z})) * 4, 0.0f, 1.0f);

    SkyLook s;
    const Vec3 dayZenith{0.22f, 0.42f, 0.78f}, dayHaze{0.74f, 0.82f, 0.9f};
    const float dusk = warm * (1 - smooth(0.2f, 0.65f, height));
    const float night = cold * smooth(1.0f, 0.6f, strength);
    const float overcast = grey * smooth(1.0f, 0.75f, strength) * (1 - night);
    // Night is mixed in last, so it covers dusk and overcast.
    s.zenith = mix(dayZenith, Vec3{0.18f, 0.22f, 0.45f}, dusk);
    s.haze = mix(dayHaze, Vec3{0.96f, 0.64f, 0.44f}, dusk);
    s.zenith = mix(s.zenith, Vec3{0.56f, 0.58f, 0.62f}, overcast);
    s.haze = mix(s.haze, Vec3{0.7f, 0.72f, 0.74f}, overcast);
    s.zenith = mix(s.zenith, Vec3{0.05f, 0.07f, 0.17f}, night);
    s.haze = mix(s.haze, Vec3{0.2f, 0.24f, 0.36f}, night);
    s.ambient = mix(s.haze, s.zenith, 0.45f) * 0.95f;
    s.clouds = mix(Vec3{0.97f, 0.97f, 1.0f}, mix(s.haze, Vec3{1, 0.8f, 0.7f}, 0.5f), std::max(dusk, overcast * 0.6f));
    s.clouds = mix(s.clouds, Vec3{0.3f, 0.33f, 0.45f}, night);
    // Thick enough that the far end of the city is gone in it; an overcast day thicker still.
    if (farReach > 0) s.hazeDensity = (1.5f + 0.6f * overcast) / farReach;
    return s;
}

}  // namespace sc::render
