// The sky and the haze of a scene, read from its sun: the time of day and the weather are in the
// sun's colour, strength and height, so a level says them once, with its sun. A high white sun
// gives a clear blue day; a low warm one a dusk, an orange horizon under a deep blue; a weak
// grey one an overcast of flat grey; a dim bluish one a night. Plain code with no GL.
#pragma once

#include "frame/math.h"

namespace sc::render {

struct SkyLook {
    Vec3 zenith{0.22f, 0.42f, 0.78f};  // the sky overhead
    Vec3 haze{0.74f, 0.82f, 0.9f};     // the horizon, and what the distance fades into
    Vec3 ambient{0.62f, 0.72f, 0.88f}; // the light the sky sheds on what faces up
    Vec3 clouds{0.97f, 0.97f, 1.0f};
    float hazeDensity = 1.0f / 230.0f;  // per metre; the haze grows with the square of distance
};

// `sunDir` is the way the sunlight travels (down for a sun overhead), `sunColor` its colour
// times its strength. `farReach` is how far off the city's far end stands, metres: the haze
// hides it (0 keeps the usual density).
SkyLook skyFor(Vec3 sunDir, Vec3 sunColor, float farReach = 0);

}  // namespace sc::render
