#include "render/city.h"

#include <algorithm>
#include <cmath>
#include <cstdint>

namespace sc::render {

namespace {

constexpr float kPavement = 1.8f;     // pavement width around a block
constexpr float kKerbHeight = 0.14f;  // pavement above the road
constexpr float kRoadHalf = 3.2f;     // half the width of the painted carriageway

// A stable pseudo-random number in [0, 1) for a place, so that a block keeps its looks.
float hash(float x, float z, int salt = 0) {
    const auto cell = [](float v) { return static_cast<std::uint32_t>(static_cast<std::int32_t>(std::floor(v * 7.0f))); };
    std::uint32_t h = cell(x) * 73856093u ^ cell(z) * 19349663u ^ static_cast<std::uint32_t>(salt) * 83492791u;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    return static_cast<float>(h & 0xffffff) / static_cast<float>(0x1000000);
}

Color mix(Color a, Color b, float t) {
    return {a.r + (b.r - a.r) * t, a.g + (b.g - a.g) * t, a.b + (b.b - a.b) * t, 1};
}

void box(MeshData& m, Vec3 center, Vec3 size, Quat turn, Color c, Surface s = Surface::Plain) {
    addBox(m, Placement{center, turn, size}, Paint{c, s});
}

const Color kBuildingColours[] = {
    {0.72f, 0.42f, 0.33f, 1}, {0.82f, 0.76f, 0.62f, 1}, {0.58f, 0.6f, 0.64f, 1},
    {0.42f, 0.52f, 0.62f, 1}, {0.86f, 0.84f, 0.8f, 1},  {0.6f, 0.38f, 0.28f, 1},
    {0.7f, 0.66f, 0.5f, 1},   {0.5f, 0.55f, 0.5f, 1},
};
const Color kAwnings[] = {{0.75f, 0.15f, 0.12f, 1}, {0.15f, 0.45f, 0.25f, 1}, {0.15f, 0.3f, 0.6f, 1}, {0.85f, 0.6f, 0.1f, 1}};

// A building on its block: walls with windows, a ground floor of shop fronts under awnings,
// a roof with a parapet and the odd water tank or air-conditioning box.
void building(MeshData& m, const CityBox& b, float street, Color sceneColour) {
    const Quat turn = Quat::euler(0, b.yaw, 0);
    const float h = b.size.y;
    const float base = b.center.y - h / 2;
    const float r = hash(b.center.x, b.center.z);
    // The district's own colour leads; the shared palette only keeps neighbours apart.
    const Color wall = mix(kBuildingColours[static_cast<int>(r * 8) % 8], sceneColour, 0.7f);
    const Vec3 c = b.center;
    // The main mass stands on the pavement.
    const float bodyBase = std::max(base, street + kKerbHeight);
    const float bodyH = base + h - bodyBase;
    box(m, {c.x, bodyBase + bodyH / 2, c.z}, {b.size.x, bodyH, b.size.z}, turn, wall, Surface::Facade);
    // Roof, parapet.
    const float top = base + h;
    box(m, {c.x, top + 0.02f, c.z}, {b.size.x - 0.5f, 0.04f, b.size.z - 0.5f}, turn, {0.3f, 0.3f, 0.32f, 1}, Surface::Roof);
    const Color cap = mix(wall, {0.9f, 0.9f, 0.88f, 1}, 0.35f);
    for (float s : {-1.0f, 1.0f}) {
        box(m, c + turn * Vec3{s * (b.size.x / 2 - 0.15f), top - c.y + 0.3f, 0}, {0.3f, 0.6f, b.size.z}, turn, cap);
        box(m, c + turn * Vec3{0, top - c.y + 0.3f, s * (b.size.z / 2 - 0.15f)}, {b.size.x, 0.6f, 0.3f}, turn, cap);
    }
    if (hash(c.x, c.z, 1) < 0.6f)
        box(m, c + turn * Vec3{b.size.x * 0.2f, top - c.y + 0.6f, -b.size.z * 0.15f}, {2.2f, 1.2f, 1.6f}, turn,
            {0.7f, 0.7f, 0.72f, 1});
    if (hash(c.x, c.z, 2) < 0.45f) {
        const Vec3 at = c + turn * Vec3{-b.size.x * 0.25f, top - c.y + 1.6f, b.size.z * 0.2f};
        addCylinder(m, Placement{at, turn, {1.8f, 2.2f, 1.8f}}, Paint{{0.45f, 0.32f, 0.22f, 1}}, 8);
        addCone(m, Placement{at + Vec3{0, 1.5f, 0}, turn, {2.0f, 0.8f, 2.0f}}, Paint{{0.35f, 0.25f, 0.18f, 1}}, 8);
    }
    // Shop fronts: a band round the ground floor and an awning over each side.
    const Color awning = kAwnings[static_cast<int>(hash(c.x, c.z, 3) * 4) % 4];
    const float shopTop = bodyBase + 3.6f;
    if (bodyH > 5) {
        box(m, {c.x, shopTop + 0.15f, c.z}, {b.size.x + 0.16f, 0.3f, b.size.z + 0.16f}, turn, cap);
        for (float s : {-1.0f, 1.0f}) {
            box(m, c + turn * Vec3{s * (b.size.x / 2 + 0.5f), shopTop - 0.35f - c.y, 0}, {1.0f, 0.12f, b.size.z * 0.8f}, turn,
                awning);
            box(m, c + turn * Vec3{0, shopTop - 0.35f - c.y, s * (b.size.z / 2 + 0.5f)}, {b.size.x * 0.8f, 0.12f, 1.0f}, turn,
                awning);
        }
    }
}

// A building seen only from beyond the barrier: its windowed walls and a roof.
void farBuilding(MeshData& m, const CityBox& b, float street, Color sceneColour) {
    const Quat turn = Quat::euler(0, b.yaw, 0);
    const float base = std::max(b.center.y - b.size.y / 2, street + kKerbHeight), top = b.center.y + b.size.y / 2;
    const float r = hash(b.center.x, b.center.z);
    const Color wall = mix(kBuildingColours[static_cast<int>(r * 8) % 8], sceneColour, 0.7f);
    box(m, {b.center.x, (base + top) / 2, b.center.z}, {b.size.x, top - base, b.size.z}, turn, wall, Surface::Facade);
    box(m, {b.center.x, top + 0.02f, b.center.z}, {b.size.x - 0.5f, 0.04f, b.size.z - 0.5f}, turn, {0.3f, 0.3f, 0.32f, 1},
        Surface::Roof);
}

void lamp(MeshData& m, Vec3 foot, Vec3 towardRoad, CityLayout& layout) {
    const Color pole{0.2f, 0.22f, 0.24f, 1};
    addCylinder(m, Placement{foot + Vec3{0, 2.6f, 0}, Quat::identity(), {0.16f, 5.2f, 0.16f}}, Paint{pole}, 5);
    const Vec3 arm = foot + Vec3{0, 5.1f, 0} + towardRoad * 0.6f;
    const float yaw = std::atan2(towardRoad.x, towardRoad.z) * kRadToDeg;
    const Quat turn = Quat::euler(0, yaw, 0);
    box(m, arm, {0.1f, 0.1f, 1.3f}, turn, pole);
    const Vec3 head = foot + Vec3{0, 4.95f, 0} + towardRoad * 1.2f;
    box(m, head, {0.35f, 0.18f, 0.6f}, turn, pole);
    box(m, head - Vec3{0, 0.1f, 0}, {0.28f, 0.04f, 0.5f}, turn, {1, 0.93f, 0.75f, 1}, Surface::Glow);
    layout.lamps.push_back(head);
}

// A street tree: a trunk and a low-poly crown, every third one with a second, lighter crown on
// top. A level has hundreds of them: each keeps to a few dozen faces.
void tree(MeshData& m, Vec3 foot) {
    const float r = hash(foot.x, foot.z, 5);
    addCylinder(m, Placement{foot + Vec3{0, 1.2f, 0}, Quat::identity(), {0.26f, 2.4f, 0.26f}}, Paint{{0.36f, 0.25f, 0.16f, 1}}, 5);
    const Color leaf = mix({0.22f, 0.45f, 0.18f, 1}, {0.35f, 0.55f, 0.2f, 1}, r);
    addSphere(m, Placement{foot + Vec3{0, 3.3f, 0}, Quat::identity(), {2.6f, 2.5f, 2.6f}}, Paint{leaf}, 4, 7);
    if (r < 0.33f)
        addSphere(m, Placement{foot + Vec3{0.4f, 4.2f, -0.3f}, Quat::identity(), {1.6f, 1.5f, 1.6f}},
                  Paint{mix(leaf, {0.45f, 0.6f, 0.25f, 1}, 0.4f)}, 3, 6);
}

// Pavement and kerb around one block.
void pavement(MeshData& m, const CityBox& b, float street, bool kerbs = true) {
    const Quat turn = Quat::euler(0, b.yaw, 0);
    const float w = b.size.x + 2 * kPavement, d = b.size.z + 2 * kPavement;
    const Vec3 c{b.center.x, street, b.center.z};
    box(m, c + Vec3{0, kKerbHeight / 2, 0}, {w - 0.5f, kKerbHeight, d - 0.5f}, turn, {0.62f, 0.6f, 0.57f, 1});
    if (!kerbs) return;
    const Color kerb{0.78f, 0.77f, 0.73f, 1};
    for (float s : {-1.0f, 1.0f}) {
        box(m, c + turn * Vec3{s * (w / 2 - 0.125f), kKerbHeight / 2 + 0.01f, 0}, {0.25f, kKerbHeight + 0.02f, d}, turn, kerb);
        box(m, c + turn * Vec3{0, kKerbHeight / 2 + 0.01f, s * (d / 2 - 0.125f)}, {w - 0.5f, kKerbHeight + 0.02f, 0.25f}, turn,
            kerb);
    }
}

// Paint on the road: flat quads just above it (boxes would add ten sides nobody sees).
void stripe(MeshData& m, float x, float y, float z, float w, float d, Color c) {
    addPlane(m, Placement{{x, y, z}, Quat::identity(), {w, 1, d}}, Paint{c});
}

void markings(MeshData& m, const CityInput& in, const CityLayout& layout, float street) {
    const Color paint{0.92f, 0.92f, 0.88f, 1};
    const float hx = in.ground.size.x / 2, hz = in.ground.size.z / 2;
    const Vec3 g = in.ground.center;
    const float y = street + 0.022f;
    auto nearAny = [](const std::vector<float>& lines, float v, float within) {
        for (float l : lines)
            if (std::fabs(l - v) < within) return true;
        return false;
    };
    // Dashed centre lines, broken at the crossings.
    for (float x : layout.streetsX)
        for (float z = g.z - hz + 2; z < g.z + hz - 2; z += 4)
            if (!nearAny(layout.streetsZ, z, kRoadHalf + 3.5f)) stripe(m, x, y, z, 0.16f, 2.0f, paint);
    for (float z : layout.streetsZ)
        for (float x = g.x - hx + 2; x < g.x + hx - 2; x += 4)
            if (!nearAny(layout.streetsX, x, kRoadHalf + 3.5f)) stripe(m, x, y, z, 2.0f, 0.16f, paint);
    // Zebra crossings on each side of every junction.
    for (float x : layout.streetsX)
        for (float z : layout.streetsZ)
            for (float s : {-1.0f, 1.0f})
                for (float k = -kRoadHalf + 0.45f; k < kRoadHalf - 0.2f; k += 0.9f) {
                    stripe(m, x + k, y, z + s * (kRoadHalf + 1.6f), 0.45f, 2.4f, paint);
                    stripe(m, x + s * (kRoadHalf + 1.6f), y, z + k, 2.4f, 0.45f, paint);
                }
}

// Beyond the last blocks the city goes on: rows of plain blocks fading into the haze. They
// start past the ground's edge or past the outermost block, whichever is further out.
void skyline(MeshData& m, const CityInput& in) {
    const Vec3 g = in.ground.center;
    float hx = in.ground.size.x / 2, hz = in.ground.size.z / 2;
    for (auto& b : in.blocks) {
        hx = std::max(hx, std::fabs(b.center.x - g.x) + b.size.x / 2);
        hz = std::max(hz, std::fabs(b.center.z - g.z) + b.size.z / 2);
    }
    const float street = g.y + in.ground.size.y / 2;
    for (int ring = 0; ring < 3; ++ring) {
        const float out = 14.0f + ring * 24.0f;
        const float ex = hx + out, ez = hz + out;
        for (float t = -ex; t <= ex; t += 20.0f)
            for (int side = 0; side < 4; ++side) {
                const bool alongX = side < 2;
                const float s = side % 2 ? 1.0f : -1.0f;
                const Vec3 c = alongX ? Vec3{g.x + t, 0, g.z + s * ez} : Vec3{g.x + s * ex, 0, g.z + t * (ez / ex)};
                const float r = hash(c.x, c.z, 11 + ring);
                const float h = 10 + r * (18 + ring * 14);
                CityBox b{{c.x, street + h / 2, c.z}, {13 + r * 4, h, 13 + (1 - r) * 4}, 0, {0.6f, 0.6f, 0.62f, 1}};
                const Color wall = mix(kBuildingColours[static_cast<int>(r * 8) % 8], {0.6f, 0.65f, 0.75f, 1}, 0.3f);
                box(m, b.center, b.size, Quat::identity(), wall, Surface::Facade);
                box(m, {c.x, street + h + 0.02f, c.z}, {b.size.x - 0.4f, 0.04f, b.size.z - 0.4f}, Quat::identity(),
                    {0.3f, 0.3f, 0.32f, 1}, Surface::Roof);
            }
    }
}

// Ambient occlusion baked into the city as it is built: walls darken towards their feet, where
// the street and the pavement close in on them, and what stands low on the ground (kerbs,
// pavements, the feet of lamps and trees) a little. Done once per scene on the vertex colours,
// so it costs nothing a frame.
void occlude(MeshData& m, float street) {
    constexpr float kReach = 3.5f;   // metres up a wall the darkening fades over
    constexpr float kDarkest = 0.62f;
    for (Vertex& v : m.vertices) {
        const float up = v.py - street;
        if (up > kReach || static_cast<Surface>(static_cast<int>(v.surface)) == Surface::Road) continue;
        const bool wall = std::fabs(v.ny) < 0.5f;
        const float k = wall ? kDarkest + (1 - kDarkest) * std::clamp(up / kReach, 0.0f, 1.0f) : (up < 0.3f ? 0.9f : 1.0f);
        v.r *= k, v.g *= k, v.b *= k;
    }
}

}  // namespace

std::vector<float> streetLines(std::vector<float> centres, float halfExtent) {
    std::sort(centres.begin(), centres.end());
    std::vector<float> distinct;
    for (float c : centres)
        if (distinct.empty() || c - distinct.back() > 0.5f) distinct.push_back(c);
    std::vector<float> lines;
    if (distinct.size() < 2) return lines;
    // The usual spacing of the rows; a wider gap (an open square) still gets its streets.
    std::vector<float> gaps;
    for (std::size_t i = 1; i < distinct.size(); ++i) gaps.push_back(distinct[i] - distinct[i - 1]);
    std::sort(gaps.begin(), gaps.end());
    const float spacing = gaps[gaps.size() / 2];
    for (std::size_t i = 1; i < distinct.size(); ++i) {
        const float gap = distinct[i] - distinct[i - 1];
        const int n = std::max(1, static_cast<int>(std::lround(gap / spacing)));
        for (int k = 0; k < n; ++k) lines.push_back(distinct[i - 1] + spacing * (k + 0.5f) * (gap / (n * spacing)));
    }
    // The streets outside the outermost rows, where the ground reaches that far.
    const float before = distinct.front() - spacing / 2, after = distinct.back() + spacing / 2;
    if (before > -halfExtent + kRoadHalf) lines.insert(lines.begin(), before);
    if (after < halfExtent - kRoadHalf) lines.push_back(after);
    return lines;
}

void buildCity(const CityInput& in, MeshData& mesh, CityLayout& layout) {
    const float street = in.ground.center.y + in.ground.size.y / 2;
    const float hx = in.ground.size.x / 2, hz = in.ground.size.z / 2;
    // The road surface, reaching far past the edge so that no void shows under the haze.
    const Color asphalt = mix({0.2f, 0.2f, 0.22f, 1}, in.ground.color, 0.25f);
    addPlane(mesh, Placement{{in.ground.center.x, street, in.ground.center.z}, Quat::identity(), {2 * hx + 900, 1, 2 * hz + 900}},
             Paint{asphalt, Surface::Road});

    std::vector<float> xs, zs;
    for (auto& b : in.blocks) xs.push_back(b.center.x - in.ground.center.x), zs.push_back(b.center.z - in.ground.center.z);
    layout.streetsX = streetLines(xs, hx);
    layout.streetsZ = streetLines(zs, hz);
    for (auto& x : layout.streetsX) x += in.ground.center.x;
    for (auto& z : layout.streetsZ) z += in.ground.center.z;

    for (auto& b : in.blocks) {
        // Past the edge of the ground the blocks are only seen from afar, over the barrier:
        // walls and roof are enough there, without the shop fronts and roof furniture.
        const bool far = std::fabs(b.center.x - in.ground.center.x) > hx || std::fabs(b.center.z - in.ground.center.z) > hz;
        pavement(mesh, b, street, !far);
        if (far) farBuilding(mesh, b, street, b.color);
        else building(mesh, b, street, b.color);
    }
    // Lamps and trees stand on the pavement, whatever height their objects stand at.
    const float top = street + kKerbHeight;
    for (auto& l : in.lamps) {
        const float yaw = l.yaw * kDegToRad;
        lamp(mesh, {l.foot.x, std::max(l.foot.y, top), l.foot.z}, {std::sin(yaw), 0, std::cos(yaw)}, layout);
    }
    for (auto& t : in.trees) tree(mesh, {t.foot.x, std::max(t.foot.y, top), t.foot.z});
    markings(mesh, in, layout, street);

    // The barrier at the edge: concrete with a dark cap and a band of warning stripes.
    for (auto& w : in.walls) {
        const Quat turn = Quat::euler(0, w.yaw, 0);
        box(mesh, w.center, w.size, turn, {0.56f, 0.55f, 0.52f, 1});
        box(mesh, w.center + Vec3{0, w.size.y / 2 + 0.15f, 0}, {w.size.x + 0.3f, 0.3f, w.size.z + 0.3f}, turn,
            {0.3f, 0.3f, 0.3f, 1});
        const bool alongX = w.size.x > w.size.z;
        const float len = alongX ? w.size.x : w.size.z;
        // The stripes sit at mid height, whatever the barrier's height.
        const float band = std::min(0.5f, w.size.y * 0.35f);
        for (float t = -len / 2 + 1; t < len / 2 - 1; t += 4) {
            const Vec3 at = w.center + (alongX ? Vec3{t, 0, 0} : Vec3{0, 0, t});
            const Vec3 sz = alongX ? Vec3{2, band, w.size.z + 0.06f} : Vec3{w.size.x + 0.06f, band, 2};
            box(mesh, at, sz, turn, {0.9f, 0.75f, 0.1f, 1});
        }
    }
    if (!in.walls.empty() || !in.blocks.empty()) skyline(mesh, in);
    occlude(mesh, street);
}

MeshData splitFlatQuad(const std::vector<Vertex>& quad, Vec3 lo, Vec3 hi, float cell) {
    MeshData out;
    if (quad.size() != 6 || cell <= 0) {
        out.vertices = quad;
        return out;
    }
    float x0 = quad[0].px, x1 = x0, z0 = quad[0].pz, z1 = z0;
    for (const Vertex& v : quad) x0 = std::min(x0, v.px), x1 = std::max(x1, v.px), z0 = std::min(z0, v.pz), z1 = std::max(z1, v.pz);
    // The cuts along one axis: the quad's edges, and even steps of at most `cell` over the
    // part of [a, b] inside it.
    auto cuts = [cell](float e0, float e1, float a, float b) {
        std::vector<float> at{e0};
        a = std::clamp(a, e0, e1), b = std::clamp(b, e0, e1);
        const int n = std::max(1, static_cast<int>(std::ceil((b - a) / cell)));
        for (int i = 0; i <= n; ++i) at.push_back(i == n ? b : a + (b - a) * static_cast<float>(i) / static_cast<float>(n));
        at.push_back(e1);
        at.erase(std::unique(at.begin(), at.end()), at.end());
        return at;
    };
    const std::vector<float> xs = cuts(x0, x1, lo.x, hi.x), zs = cuts(z0, z1, lo.z, hi.z);
    const float mx = (x0 + x1) / 2, mz = (z0 + z1) / 2;
    out.vertices.reserve((xs.size() - 1) * (zs.size() - 1) * 6);
    for (std::size_t i = 0; i + 1 < xs.size(); ++i)
        for (std::size_t j = 0; j + 1 < zs.size(); ++j)
            for (const Vertex& v : quad) {
                // Each corner of the quad goes to the same corner of the piece: the order of
                // the corners, and so the winding, stays as it was.
                Vertex p = v;
                p.px = v.px < mx ? xs[i] : xs[i + 1];
                p.pz = v.pz < mz ? zs[j] : zs[j + 1];
                out.vertices.push_back(p);
            }
    return out;
}

}  // namespace sc::render
