// The deformable terrain: craters dent the picture and the ground's collider alike.
#include <algorithm>
#include <cmath>

#include "frame/components.h"
#include "host/navigation/navigation.h"
#include "host/physics/physics.h"

namespace sc {

namespace {

// The ground's box becomes a height field over its top face, flat at first.
void toHeightfield(Collider& c, float cell) {
    cell = std::max(0.1f, cell);
    const int cols = std::max(2, static_cast<int>(std::ceil(c.size.x / cell)) + 1);
    const int rows = std::max(2, static_cast<int>(std::ceil(c.size.z / cell)) + 1);
    const float top = c.center.y + c.size.y / 2;
    c.shape = ShapeKind::Heightfield;
    c.heightCols = cols;
    c.heightRows = rows;
    c.heightCellSize = cell;
    c.heights.assign(static_cast<std::size_t>(rows) * static_cast<std::size_t>(cols), top);
    // The first sample sits at the collider's centre: move it to the box's corner.
    c.center = {c.center.x - (cols - 1) * cell / 2, 0, c.center.z - (rows - 1) * cell / 2};
}

}  // namespace

void TerrainDeformer::crater(Vec3 worldPosition, float size) {
    craters.push_back({worldPosition, size});
    Collider* c = gameObject().getComponent<Collider>();
    if (!c || c->isTrigger || size <= 0) return;
    if (c->shape == ShapeKind::Box) toHeightfield(*c, heightCellSize);
    if (c->shape != ShapeKind::Heightfield || c->heightRows < 2 || c->heightCols < 2) return;
    // In the ground's own frame (the ground neither turns nor scales in the levels).
    const Vec3 at = worldPosition - gameObject().transform().position() - c->center;
    const float radius = size * 0.3f, depth = size * 0.1f, cell = c->heightCellSize;
    const int c0 = std::max(0, static_cast<int>(std::floor((at.x - radius) / cell)));
    const int c1 = std::min(c->heightCols - 1, static_cast<int>(std::ceil((at.x + radius) / cell)));
    const int r0 = std::max(0, static_cast<int>(std::floor((at.z - radius) / cell)));
    const int r1 = std::min(c->heightRows - 1, static_cast<int>(std::ceil((at.z + radius) / cell)));
    // Dents are measured from the untouched ground, the highest of the field.
    const float ground = *std::max_element(c->heights.begin(), c->heights.end());
    bool changed = false;
    for (int r = r0; r <= r1; ++r)
        for (int col = c0; col <= c1; ++col) {
            const float dx = col * cell - at.x, dz = r * cell - at.z;
            const float d = std::sqrt(dx * dx + dz * dz) / radius;
            if (d >= 1) continue;
            float& h = c->heights[static_cast<std::size_t>(r) * static_cast<std::size_t>(c->heightCols) + static_cast<std::size_t>(col)];
            // A bowl, its floor the deepest: a second shell only deepens what the first left.
            const float floor = ground - depth * (1 - d * d);
            if (floor < h) h = floor, changed = true;
        }
    if (!changed) return;
    if (auto* physics = host::Physics::current()) physics->shapeChanged(*c);
    // Walkers go down into the crater rather than over it.
    if (auto* navigation = host::Navigation::current()) navigation->groundChanged();
}

}  // namespace sc
