#include "render/sun_box.h"

#include <algorithm>
#include <cmath>

namespace sc::render {

SunBox sunBox(Vec3 sunDir, Vec3 focus, float half, float step, int mapSize) {
    SunBox b;
    b.forward = sunDir.lengthSquared() > 1e-12f ? sunDir.normalized() : Vec3{0, -1, 0};
    const Vec3 r = cross(Vec3::up(), b.forward);
    b.right = r.lengthSquared() < 1e-6f ? Vec3::right() : r.normalized();
    b.up = cross(b.forward, b.right);
    // The step as a whole number n of texels, where the map's texels span the box with half a
    // step added each way: size * texel = 2 * half + n * texel.
    const int size = std::max(2, mapSize);
    const long n = std::clamp(std::lround(step * static_cast<float>(size) / (2 * half + step)), 1L, static_cast<long>(size - 1));
    const float texel = 2 * half / static_cast<float>(size - n);
    const float cellSize = static_cast<float>(n) * texel;
    b.half = static_cast<float>(size) * texel / 2;
    const Vec3 axes[3] = {b.right, b.up, b.forward};
    b.center = {};
    for (int k = 0; k < 3; ++k) {
        const float along = dot(axes[k], focus) / cellSize;
        b.cell[static_cast<std::size_t>(k)] = std::lround(along);
        b.center += axes[k] * (static_cast<float>(b.cell[static_cast<std::size_t>(k)]) * cellSize);
    }
    return b;
}

}  // namespace sc::render
