// The world pass: shadow map, sky, city, shapes, figures, craters and effects.
#include "render/world_pass.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <functional>
#include <unordered_set>

#include "frame/components.h"
#include "frame/object.h"
#include "hero/PlayerScript.h"
#include "host/animation/animation.h"
#include "host/engine/engine.h"
#include "host/ui/ui.h"
#include "render/renderer.h"
#include "render/cape.h"
#include "render/sky.h"
#include "render/world_shaders.h"

namespace sc::render {

// The old entry point of the renderer hands the world to its pass.
void Renderer::drawWorld(host::Engine& engine, int width, int height) {
    // Without a world pass nothing is drawn and nothing is cleared, so the caller need not check
    // for one first.
    if (worldPass_) worldPass_->draw(engine, width, height);
}

namespace {

// Both figureMesh() and gather() cut a figure at this count: the first stops writing part numbers
// into vertices, the second stops making part matrices. Changing only one of the two would leave
// vertices pointing at a matrix that was not uploaded.
constexpr int kMaxParts = 32;
// gather() trims its light list to this length before useLit() sends the whole list to the shader,
// so the cut there is what keeps the upload within bounds.
constexpr int kMaxPointLights = 8;
constexpr float kShadowHalf = 42;   // metres of ground the sun's shadow map covers each way
constexpr float kSunStep = 8;       // metres the sun's box moves by, at the least
// The road is split to this grid and then tiled by it again, so the two uses in ensureCity() have
// to stay the same size for a split piece to fall into one tile.
constexpr float kCityTile = 20;     // metres per side of the city's culling tiles

// An orthographic projection of the box [l, r] x [b, t] x [-f, -n] in view space.
Mat4 orthoBox(float l, float r, float b, float t, float n, float f) {
    Mat4 p = Mat4::identity();
    // Matrices are stored by columns, so m[12] to m[14] hold the translation. With the sun's
    // values n = -160 and f = 160, m[10] is -0.00625 and m[14] is 0: a point 160 ahead has view z
    // -160 and lands on depth 1, one at the centre on depth 0.
    p.m[0] = 2 / (r - l), p.m[5] = 2 / (t - b), p.m[10] = -2 / (f - n);
    p.m[12] = -(r + l) / (r - l), p.m[13] = -(t + b) / (t - b), p.m[14] = -(f + n) / (f - n);
    return p;
}

// A view from `eye` along the unit axes r (right), u (up), f (forward), as cameras look.
Mat4 viewFrom(Vec3 eye, Vec3 r, Vec3 u, Vec3 f) {
    Mat4 v = Mat4::identity();
    // The axes become the rows of the rotation, with the forward one negated so that what lies
    // ahead gets a negative z, as orthoBox() expects. The translation is the eye measured along
    // those same axes, which puts the eye itself at the origin. The axes must be unit length and
    // perpendicular, or the view is skewed and scaled.
    v.m[0] = r.x, v.m[4] = r.y, v.m[8] = r.z;
    v.m[1] = u.x, v.m[5] = u.y, v.m[9] = u.z;
    v.m[2] = -f.x, v.m[6] = -f.y, v.m[10] = -f.z;
    v.m[12] = -dot(r, eye), v.m[13] = -dot(u, eye), v.m[14] = dot(f, eye);
    return v;
}

// Inverse of a general 4x4 matrix (for the sky's view rays).
Mat4 inverse(const Mat4& a) {
    const auto& m = a.m;
    Mat4 r;
    auto& inv = r.m;
    // The matrix of cofactors is built first, already transposed, and divided by the determinant
    // at the end. The result goes into a separate matrix because each entry reads many elements of
    // the source.
    inv[0] = m[5] * m[10] * m[15] - m[5] * m[11] * m[14] - m[9] * m[6] * m[15] + m[9] * m[7] * m[14] + m[13] * m[6] * m[11] - m[13] * m[7] * m[10];
    inv[4] = -m[4] * m[10] * m[15] + m[4] * m[11] * m[14] + m[8] * m[6] * m[15] - m[8] * m[7] * m[14] - m[12] * m[6] * m[11] + m[12] * m[7] * m[10];
    inv[8] = m[4] * m[9] * m[15] - m[4] * m[11] * m[13] - m[8] * m[5] * m[15] + m[8] * m[7] * m[13] + m[12] * m[5] * m[11] - m[12] * m[7] * m[9];
    inv[12] = -m[4] * m[9] * m[14] + m[4] * m[10] * m[13] + m[8] * m[5] * m[14] - m[8] * m[6] * m[13] - m[12] * m[5] * m[10] + m[12] * m[6] * m[9];
    inv[1] = -m[1] * m[10] * m[15] + m[1] * m[11] * m[14] + m[9] * m[2] * m[15] - m[9] * m[3] * m[14] - m[13] * m[2] * m[11] + m[13] * m[3] * m[10];
    inv[5] = m[0] * m[10] * m[15] - m[0] * m[11] * m[14] - m[8] * m[2] * m[15] + m[8] * m[3] * m[14] + m[12] * m[2] * m[11] - m[12] * m[3] * m[10];
    inv[9] = -m[0] * m[9] * m[15] + m[0] * m[11] * m[13] + m[8] * m[1] * m[15] - m[8] * m[3] * m[13] - m[12] * m[1] * m[11] + m[12] * m[3] * m[9];
    inv[13] = m[0] * m[9] * m[14] - m[0] * m[10] * m[13] - m[8] * m[1] * m[14] + m[8] * m[2] * m[13] + m[12] * m[1] * m[10] - m[12] * m[2] * m[9];
    inv[2] = m[1] * m[6] * m[15] - m[1] * m[7] * m[14] - m[5] * m[2] * m[15] + m[5] * m[3] * m[14] + m[13] * m[2] * m[7] - m[13] * m[3] * m[6];
    inv[6] = -m[0] * m[6] * m[15] + m[0] * m[7] * m[14] + m[4] * m[2] * m[15] - m[4] * m[3] * m[14] - m[12] * m[2] * m[7] + m[12] * m[3] * m[6];
    inv[10] = m[0] * m[5] * m[15] - m[0] * m[7] * m[13] - m[4] * m[1] * m[15] + m[4] * m[3] * m[13] + m[12] * m[1] * m[7] - m[12] * m[3] * m[5];
    inv[14] = -m[0] * m[5] * m[14] + m[0] * m[6] * m[13] + m[4] * m[1] * m[14] - m[4] * m[2] * m[13] - m[12] * m[1] * m[6] + m[12] * m[2] * m[5];
    inv[3] = -m[1] * m[6] * m[11] + m[1] * m[7] * m[10] + m[5] * m[2] * m[11] - m[5] * m[3] * m[10] - m[9] * m[2] * m[7] + m[9] * m[3] * m[6];
    inv[7] = m[0] * m[6] * m[11] - m[0] * m[7] * m[10] - m[4] * m[2] * m[11] + m[4] * m[3] * m[10] + m[8] * m[2] * m[7] - m[8] * m[3] * m[6];
    inv[11] = -m[0] * m[5] * m[11] + m[0] * m[7] * m[9] + m[4] * m[1] * m[11] - m[4] * m[3] * m[9] - m[8] * m[1] * m[7] + m[8] * m[3] * m[5];
    inv[15] = m[0] * m[5] * m[10] - m[0] * m[6] * m[9] - m[4] * m[1] * m[10] + m[4] * m[2] * m[9] + m[8] * m[1] * m[6] - m[8] * m[2] * m[5];
    float det = m[0] * inv[0] + m[1] * inv[4] + m[2] * inv[8] + m[3] * inv[12];
    // A matrix that cannot be inverted gives all zeros rather than infinities, so callers get
    // finite numbers but no usable inverse.
    det = std::fabs(det) > 1e-20f ? 1.0f / det : 0.0f;
    for (auto& x : inv) x *= det;
    return r;
}

// The six planes of a view-projection, for skipping what lies outside it.
struct Frustum {
    // Six planes as (a, b, c, d), two for each clip axis, with a*x + b*y + c*z + d at or above
    // zero on the inner side. They are not brought to unit length: the box test needs only the
    // sign, and the ball test allows for the length itself.
    float p[6][4];
    explicit Frustum(const Mat4& vp) {
        const auto& m = vp.m;
        auto row = [&](int i, int k) { return m[k * 4 + i]; };
        for (int i = 0; i < 3; ++i)
            for (int s = 0; s < 2; ++s) {
                float* pl = p[i * 2 + s];
                const float sign = s ? -1.0f : 1.0f;
                // A point is in view when -w <= x <= w, and likewise for y and z. That gives w + x
                // >= 0 and w - x >= 0, so each plane is the matrix's last row plus or minus one of
                // the others. For i = 0 these are the left plane p[0] and the right plane p[1].
                for (int k = 0; k < 4; ++k) pl[k] = row(3, k) + sign * row(i, k);
            }
    }
    bool sees(Vec3 lo, Vec3 hi) const {
        for (auto& pl : p) {
            // For each plane the corner lying farthest to its inner side is tried. If even that
            // one is outside, the whole box is. A box near a corner of the view can pass although
            // it is out of sight, which costs a draw but never drops something visible.
            const Vec3 v{pl[0] >= 0 ? hi.x : lo.x, pl[1] >= 0 ? hi.y : lo.y, pl[2] >= 0 ? hi.z : lo.z};
            if (pl[0] * v.x + pl[1] * v.y + pl[2] * v.z + pl[3] < 0) return false;
        }
        return true;
    }
    bool sees(Vec3 c, float radius) const {
        for (auto& pl : p) {
            // The plane's value is the distance times the length of its normal, so the radius is
            // multiplied by the same length instead of dividing the plane by it.
            const float len = std::sqrt(pl[0] * pl[0] + pl[1] * pl[1] + pl[2] * pl[2]);
            if (pl[0] * c.x + pl[1] * c.y + pl[2] * c.z + pl[3] < -radius * len) return false;
        }
        return true;
    }
};

// The bottom row of the matrix is ignored and there is no division by w, so this suits model
// matrices and not a projection.
Vec3 transformPoint(const Mat4& a, Vec3 p) {
    const auto& m = a.m;
    return {m[0] * p.x + m[4] * p.y + m[8] * p.z + m[12], m[1] * p.x + m[5] * p.y + m[9] * p.z + m[13],
            m[2] * p.x + m[6] * p.y + m[10] * p.z + m[14]};
}

// The most a matrix stretches any length.
float largestScale(const Mat4& a) {
    const auto& m = a.m;
    float s = 0;
    // Takes the longest of the first three columns. That is the greatest stretch as long as the
    // columns are perpendicular, which holds for a rotation times a scale: a scale of (1, 2, 1)
    // gives 2. gather() relies on it to turn a figure's radius into world units.
    for (int c = 0; c < 3; ++c) s = std::max(s, m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2]);
    return std::sqrt(s);
}

// Reorders a batch into square tiles of the ground, each with its bounds, and each tile's
// triangles by surface.
std::vector<MeshTile> tile(MeshData& m, float size) {
    // The sort works on these small records and not on the triangles themselves; `at` is the index
    // of the triangle's first vertex in the unsorted mesh.
    struct Tri {
        long key;
        int surface;
        std::size_t at;
    };
    std::vector<Tri> tris;
    // Vertices are taken in threes with no index list; one or two left over at the end are dropped
    // from the result.
    for (std::size_t i = 0; i + 2 < m.vertices.size(); i += 3) {
        const float cx = (m.vertices[i].px + m.vertices[i + 1].px + m.vertices[i + 2].px) / 3;
        const float cz = (m.vertices[i].pz + m.vertices[i + 1].pz + m.vertices[i + 2].pz) / 3;
        // A triangle belongs to the tile under its centroid. Floor, not truncation, keeps the
        // tiles on both sides of zero apart: with size 20 a centroid at x 45, z -5 gives kx 2 and
        // kz -1, and so the key 200005. A large triangle can hang over its tile's edge, which is
        // why bounds are taken from vertices and not from the grid.
        const long kx = static_cast<long>(std::floor(cx / size)), kz = static_cast<long>(std::floor(cz / size));
        // The surface number travels as a float in the vertex, so it is rounded, then clamped to
        // keep it a valid index into the tile's offsets. The first vertex speaks for the whole
        // triangle.
        const int surface = std::clamp(static_cast<int>(m.vertices[i].surface + 0.5f), 0, MeshTile::kSurfaces - 1);
        tris.push_back({kx * 100003 + kz, surface, i});
    }
    // Triangles of one tile and one surface become a single run of vertices, which is what lets
    // drawTiles() draw them as one range. A stable sort keeps the order they were built in within
    // a run.
    std::stable_sort(tris.begin(), tris.end(),
                     [](const Tri& a, const Tri& b) { return a.key != b.key ? a.key < b.key : a.surface < b.surface; });
    std::vector<Vertex> out;
    out.reserve(m.vertices.size());
    std::vector<MeshTile> tiles;
    // Holds the last surface whose start has been written for the open tile. Surface s occupies
    // at[s] up to at[s + 1], so one entry more than there are surfaces is needed, and gaps must be
    // filled too. A tile starting at vertex 300 with two triangles of surface 0 and one of surface
    // 2 gets at[0] = 300, at[1] = at[2] = 306, and 309 from at[3] on.
    int surface = 0;
    for (std::size_t k = 0; k < tris.size(); ++k) {
        // A change of key closes the open tile, giving its remaining surfaces an empty range at
        // the current end, and opens the next. The bounds start inside out so that the first
        // vertex sets both corners.
        if (k == 0 || tris[k].key != tris[k - 1].key) {
            if (!tiles.empty())
                for (int s = surface + 1; s <= MeshTile::kSurfaces; ++s) tiles.back().at[static_cast<std::size_t>(s)] = static_cast<GLint>(out.size());
            tiles.push_back({static_cast<GLint>(out.size()), 0, {1e9f, 1e9f, 1e9f}, {-1e9f, -1e9f, -1e9f}, {}});
            surface = -1;
        }
        MeshTile& t = tiles.back();
        // Writes the start of this triangle's surface and of those skipped on the way to it. This
        // has to happen before the triangle's vertices are added, as the start is the current
        // length of the output.
        for (; surface < tris[k].surface; ++surface) t.at[static_cast<std::size_t>(surface + 1)] = static_cast<GLint>(out.size());
        for (int v = 0; v < 3; ++v) {
            const Vertex& x = m.vertices[tris[k].at + static_cast<std::size_t>(v)];
            out.push_back(x);
            t.lo = {std::min(t.lo.x, x.px), std::min(t.lo.y, x.py), std::min(t.lo.z, x.pz)};
            t.hi = {std::max(t.hi.x, x.px), std::max(t.hi.y, x.py), std::max(t.hi.z, x.pz)};
        }
        t.count += 3;
    }
    // No further key change comes to close the last tile, so it is closed here.
    if (!tiles.empty())
        for (int s = surface + 1; s <= MeshTile::kSurfaces; ++s) tiles.back().at[static_cast<std::size_t>(s)] = static_cast<GLint>(out.size());
    // The tiles' offsets refer to the new order, so the mesh must be uploaded after this call and
    // not before it.
    m.vertices = std::move(out);
    return tiles;
}

// Scale is applied first, then rotation, then position, so an offset multiplied on the right of
// this matrix is scaled and turned with the object.
Mat4 placeMatrix(const Transform& t, const GameObject& o) {
    return translation(t.position()) * rotation(t.rotation()) * scaling(worldScale(o));
}

Vec3 rgb(Color c) { return {c.r, c.g, c.b}; }

// A number from 0 up to 1 that looks random but depends on x alone. Effects feed it a seed and a
// sprite's index, so each sprite keeps its own path from frame to frame with no stored state.
float hashf(float x) {
    const float s = std::sin(x * 12.9898f) * 43758.5453f;
    return s - std::floor(s);
}

// These must match the state names in the animation assets. A state called anything else gives no
// sparks, flash or shake when it is entered.
bool isHitState(std::string_view s) {
    return s == "GotHit" || s == "Hitimpact" || s == "Death" || s == "Fall";
}

// Which look a magic effect object has, from the number in its name ("Effect7").
int magicStyle(const std::string& name) {
    if (name.rfind("Effect", 0) != 0) return -1;
    const int n = std::atoi(name.c_str() + 6);
    if (n <= 0) return -1;
    // Numbers 1 to 15 are looked up here, larger ones wrap by sevens: "Effect7" gives 0, "Effect8"
    // gives 6 and "Effect20" also gives 6. atoi stops at the first character that is not a digit,
    // so a suffix after the number does no harm; a name without a number has already returned -1,
    // which drawEffects() draws as plain puffs.
    static const int styles[16] = {0, 1, 2, 0, 3, 4, 5, 0, 6, 5, 4, 2, 3, 1, 6, 4};
    return n < 16 ? styles[n] : n % 7;
}

enum BurstKind { kSparks, kExplosion };

}  // namespace

// ------------------------------------------------------------------------------ per-frame data

struct WorldPass::Shape {
    const GpuMesh* mesh = nullptr;
    Mat4 model;
    Color color;
    Vec3 emissive{};
    // A sphere round it, for skipping what a view cannot see: every shape is a unit solid.
    Vec3 center() const { return {model.m[12], model.m[13], model.m[14]}; }
    // Half the diagonal of the unit cube after scaling, since the cube's corners are the farthest
    // a unit solid reaches. A scale of (2, 1, 2) gives half the root of 9, or 1.5.
    float radius() const {
        const auto& m = model.m;
        float s = 0;
        for (int c = 0; c < 3; ++c) s += m[c * 4] * m[c * 4] + m[c * 4 + 1] * m[c * 4 + 1] + m[c * 4 + 2] * m[c * 4 + 2];
        return 0.5f * std::sqrt(s);
    }
};

struct WorldPass::FigureDraw {
    const GpuMesh* mesh = nullptr;
    const GpuMesh* shadowMesh = nullptr;  // the same with fewer faces, for the sun's map
    Mat4 model;
    // Indexed by the part number baked into the mesh's vertices. gather() never queues a figure
    // with this list empty, and scenePass() depends on that when it takes the first element's
    // address.
    std::vector<Mat4> parts;
    Color tint;
    Vec3 emissive{};
    Vec3 center{};  // a sphere round every posed part, in the world
    float radius = 0;
};

// What a figure's renderer must remember between frames, kept by the renderer's id. `serial` and
// `bursts` hold the last values seen, so that a change marks a new blow, and `seen` stops the
// first frame from counting as a change. An entry that goes undrawn for more than two frames is
// dropped and starts afresh.
struct WorldPass::Character {
    PoseTracker tracker;
    unsigned serial = 0;
    bool seen = false;
    float flash = 0;
    long lastFrame = 0;
    int bursts = 0;  // plays of a prop's burst seen so far
    CapeCloth cape;  // a caped figure's cloth, stepped each frame it is drawn
    // Below zero until the first step, which then advances the cloth by no time instead of by the
    // whole game clock.
    float clothTime = -1;  // the game time it was last stepped to
};

// Lives across frames in a list until drawEffects() finds it too old. Only the start is stored;
// positions are worked out from the age each time. Sparks use the colour and size, while the
// fireball and smoke bring their own.
struct WorldPass::Burst {
    Vec3 at;
    float start = 0;
    Color color;
    int kind = kSparks;
    float size = 1;
};

// One picture's worth of data. draw() fills in the clock and camera, gather() adds what is to be
// drawn, then the matrices are set and the passes read it. The mesh pointers inside borrow from
// the pass, so a frame must not be kept past the draw() call that made it.
struct WorldPass::Frame {
    host::World* world = nullptr;
    float now = 0, dt = 0;
    int width = 0, height = 0;
    Mat4 view, proj, viewProj, lightViewProj;
    Vec3 camPos, camRight, camUp, camFwd;
    Vec3 sunDir;
    Vec3 sunColor;
    SkyLook sky;  // the sky, its light and its haze, from the sun
    bool shadows = false;
    // `clear` holds the see-through shapes. They are drawn after the sky with blending, and
    // scenePass() does not visit them, so they cast no shadow.
    std::vector<Shape> shapes, clear;
    std::vector<FigureDraw> figures;
    struct Point {
        Vec3 at, color;
        float range;
    };
    std::vector<Point> lights;
    // Whether any point light reaches a box or a ball.
    bool lightsReach(Vec3 lo, Vec3 hi) const {
        for (auto& l : lights) {
            // Clamping the light's position to the box gives the box's nearest point. For a light
            // inside the box that is the light itself, at distance zero.
            const Vec3 near{std::clamp(l.at.x, lo.x, hi.x), std::clamp(l.at.y, lo.y, hi.y), std::clamp(l.at.z, lo.z, hi.z)};
            if (distance(near, l.at) < l.range) return true;
        }
        return false;
    }
    bool lightsReach(Vec3 c, float radius) const {
        for (auto& l : lights)
            if (distance(c, l.at) < l.range + radius) return true;
        return false;
    }
    struct Effect {
        Vec3 at;
        Quat rot;
        float age = 0, duration = 1;
        Color color;
        int style = -1;  // magic look, -1 none
        bool explosion = false;
        bool loop = false;
    };
    std::vector<Effect> effects;
    struct Line {
        Vec3 a, b;
        Color color;
        float width;
    };
    std::vector<Line> lines;
    std::vector<TerrainDeformer::Crater> craters;
    MeshData sprites;
};

// ------------------------------------------------------------------------------ set-up

WorldPass::WorldPass(std::string contentDir)
    : contentDir_(std::move(contentDir)), figures_(contentDir_), clips_(contentDir_) {
    // A name the linked program does not use comes back as -1, and GL ignores a write to -1. One
    // list of names can therefore serve the depth programs as well as the lit ones.
    auto look = [](Program& prog) {
        const GLuint p = prog.id;
        LitUniforms& u = prog.u;
        u.viewProj = glGetUniformLocation(p, "viewProj");
        u.model = glGetUniformLocation(p, "model");
        u.parts = glGetUniformLocation(p, "parts");
        u.tint = glGetUniformLocation(p, "tint");
        u.partTint = glGetUniformLocation(p, "partTint");
        u.emissive = glGetUniformLocation(p, "emissive");
        u.lightViewProj = glGetUniformLocation(p, "lightViewProj");
        u.sunDir = glGetUniformLocation(p, "sunDir");
        u.sunColor = glGetUniformLocation(p, "sunColor");
        u.skyColor = glGetUniformLocation(p, "skyColor");
        u.groundColor = glGetUniformLocation(p, "groundColor");
        u.fogColor = glGetUniformLocation(p, "fogColor");
        u.fogDensity = glGetUniformLocation(p, "fogDensity");
        u.camPos = glGetUniformLocation(p, "camPos");
        u.points = glGetUniformLocation(p, "points");
        u.pointPos = glGetUniformLocation(p, "pointPos");
        u.pointColor = glGetUniformLocation(p, "pointColor");
        u.pointRange = glGetUniformLocation(p, "pointRange");
        u.shadowMap = glGetUniformLocation(p, "shadowMap");
    };
    // Compiles one variant of the shared shader, with its choices fixed by #defines, so that a
    // draw does not pay for point lights, shadows or skinning it does not need. The version line
    // has to come first in the text, before the defines and the source.
    auto make = [&](Program& prog, const char* fs, int surface, bool skinned, bool lights, bool shadows) {
        const std::string defs = "#version 330 core\n#define SURFACE " + std::to_string(surface) + "\n#define SKINNED " +
                                 (skinned ? "1" : "0") + "\n#define POINT_LIGHTS " + (lights ? "1" : "0") +
                                 "\n#define SHADOWS " + (shadows ? "1" : "0") + "\n";
        prog.id = compile((defs + kLitVs).c_str(), (defs + fs).c_str(), error_);
        look(prog);
    };
    // Figures are plain; the city has every surface.
    for (int surface = 0; surface < kSurfaces; ++surface)
        for (bool skinned : {false, true})
            for (bool lights : {false, true})
                for (bool shadows : {false, true})
                    if (!skinned || surface == static_cast<int>(Surface::Plain))
                        make(lit_[static_cast<std::size_t>(litCase(surface, skinned, lights, shadows))], kLitFs, surface, skinned,
                             lights, shadows);
    // The depth programs use the same vertex stage as the lit ones, so both place a vertex in the
    // same way.
    make(depth_, kDepthFs, 0, false, false, false);
    make(depthSkinned_, kDepthFs, 0, true, false, false);
    sky_ = compile(kSkyVs, kSkyFs, error_);
    sprite_ = compile(kSpriteVs, kSpriteFs, error_);
    flat_ = compile(kSkyVs, kOverlayFs, error_);
    // Leaves before `ready_` is set when a shader failed, and draw() does nothing without it. The
    // destructor copes with this half-made state, as it skips names that are zero.
    if (!error_.empty()) return;

    MeshData m;
    addBox(m, {}, {});
    box_ = upload(m);
    m.clear();
    addSphere(m, {}, {}, 10, 14);
    sphere_ = upload(m);
    m.clear();
    addCapsule(m, {}, {}, 8, 12);
    capsule_ = upload(m);
    m.clear();
    addPlane(m, {}, {});
    plane_ = upload(m);
    // The bowl of a crater: the lower half of a sphere, seen from inside.
    m.clear();
    addSphere(m, {}, {}, 12, 20);
    MeshData bowl;
    for (std::size_t i = 0; i + 2 < m.vertices.size(); i += 3)
        if (m.vertices[i].py <= 1e-4f && m.vertices[i + 1].py <= 1e-4f && m.vertices[i + 2].py <= 1e-4f)
            for (int k = 0; k < 3; ++k) {
                // Taking the vertices last to first turns the winding round, and the normals are
                // flipped to match. Without the first, culling would remove the faces seen from
                // above; without the second, they would be lit from the wrong side.
                Vertex v = m.vertices[i + static_cast<std::size_t>(2 - k)];  // inside out
                v.nx = -v.nx, v.ny = -v.ny, v.nz = -v.nz;
                bowl.vertices.push_back(v);
            }
    bowl_ = upload(bowl);
    m.clear();
    // One triangle reaching to 3 covers the whole -1 to 1 square, so there is no diagonal seam to
    // shade twice. It serves both the sky and the damage flash.
    m.vertices = {{-1, -1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0}, {3, -1, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0}, {-1, 3, 0, 0, 0, 0, 1, 1, 1, 1, 0, 0}};
    fullscreen_ = upload(m);
    // Starts empty. drawEffects() replaces the contents in each frame that has sprites, and this
    // call sets up the vertex layout for it.
    sprites_ = upload(MeshData{}, GL_STREAM_DRAW);

    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples_);
    // These override the default quality at start-up, until setQuality() replaces the whole
    // setting. Text that is not a number reads as 0, which turns the feature off.
    if (const char* s = std::getenv("SPINNERCITY_MSAA")) quality_.samples = std::atoi(s);
    if (const char* s = std::getenv("SPINNERCITY_SHADOW")) quality_.shadowSize = std::atoi(s);
    ready_ = true;
}

// The GL context that made these objects must still be current here. Names left at zero belong to
// targets that were never needed, such as the scaled picture on a small window.
WorldPass::~WorldPass() {
    auto drop = [](GpuMesh& g) {
        if (g.vbo) glDeleteBuffers(1, &g.vbo);
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
    };
    for (GpuMesh* g : {&box_, &sphere_, &capsule_, &plane_, &bowl_, &sprites_, &lines_, &fullscreen_, &city_, &ground_}) drop(*g);
    for (auto& [n, g] : figureMeshes_) drop(g);
    if (msFbo_) glDeleteFramebuffers(1, &msFbo_);
    if (msColor_) glDeleteRenderbuffers(1, &msColor_);
    if (msDepth_) glDeleteRenderbuffers(1, &msDepth_);
    if (sceneFbo_) glDeleteFramebuffers(1, &sceneFbo_);
    if (sceneColor_) glDeleteRenderbuffers(1, &sceneColor_);
    if (sceneDepth_) glDeleteRenderbuffers(1, &sceneDepth_);
    if (shadowFbo_) glDeleteFramebuffers(1, &shadowFbo_);
    if (shadowTex_) glDeleteTextures(1, &shadowTex_);
    if (cityShadowFbo_) glDeleteFramebuffers(1, &cityShadowFbo_);
    if (cityShadowTex_) glDeleteTextures(1, &cityShadowTex_);
    for (GLuint p : {depth_.id, depthSkinned_.id, sky_, sprite_, flat_})
        if (p) glDeleteProgram(p);
    for (const Program& p : lit_)
        if (p.id) glDeleteProgram(p.id);
}

namespace {

// A square depth-only target. The sampled map compares in the texture unit (and filters the
// comparison); the city's cached part is only copied from, texel for texel.
void makeDepthTarget(GLuint& tex, GLuint& fbo, int size, bool compared) {
    // Existing names are reused, so calling this again with another size replaces the storage and
    // does not leak the old. The texture and framebuffer are left bound; ensureTargets() unbinds
    // them after making both maps.
    if (!tex) glGenTextures(1, &tex);
    glBindTexture(GL_TEXTURE_2D, tex);
    glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
    // The minifying filter has to be set in any case, since the GL default expects mipmaps and
    // there are none here.
    const GLint filter = compared ? GL_LINEAR : GL_NEAREST;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, filter);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, filter);
    if (compared) {
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        // With this mode a lookup returns the result of comparing a given depth with the stored
        // one, not the depth itself, and linear filtering then blends neighbouring results into a
        // softer edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
    }
    if (!fbo) glGenFramebuffers(1, &fbo);
    glBindFramebuffer(GL_FRAMEBUFFER, fbo);
    glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, tex, 0);
    // There is no colour attachment, so drawing and reading colour are both switched off;
    // otherwise the framebuffer may count as incomplete.
    glDrawBuffer(GL_NONE);
    glReadBuffer(GL_NONE);
}

}  // namespace

void WorldPass::setQuality(Quality q) { quality_ = q; }

WorldPass::Quality WorldPass::chosen(const Quality& base, float resolution, float shadows, float samples, int width,
                                     int height) {
    // Starts from the base, and a negative setting leaves its field alone; a resolution of 0 does
    // too. Resolution is a share of each side, so 0.5 on a 1920 by 1080 window gives a budget of
    // 960 * 540 = 518400 pixels. For the budget, 0 means no limit.
    Quality q = base;
    if (resolution >= 1) {
        q.maxPixels = 0;
    } else if (resolution > 0) {
        // At least one pixel each way, because a product of 0 would read as no limit at all.
        const long w = std::max(1L, std::lround(width * resolution)), h = std::max(1L, std::lround(height * resolution));
        q.maxPixels = w * h;
    }
    // Settings act as steps 0, 1 and 2, split halfway between: off, 1024 and 2048 texels a side.
    if (shadows >= 0) q.shadowSize = shadows < 0.5f ? 0 : shadows < 1.5f ? 1024 : 2048;
    if (samples >= 0) q.samples = std::clamp(static_cast<int>(std::lround(samples)), 0, 16);
    return q;
}

std::vector<float> WorldPass::shadowMapDepths() {
    // Empty until a shadow map has been built. Otherwise the result is n * n depths, bottom row
    // first as GL reads them, holding what the last shadow pass left. Reading back makes the CPU
    // wait for the GPU.
    if (!shadowFbo_ || shadowBuilt_ <= 0) return {};
    const int n = shadowBuilt_;
    std::vector<float> depths(static_cast<std::size_t>(n) * static_cast<std::size_t>(n));
    glBindFramebuffer(GL_READ_FRAMEBUFFER, shadowFbo_);
    glPixelStorei(GL_PACK_ALIGNMENT, 4);
    glReadPixels(0, 0, n, n, GL_DEPTH_COMPONENT, GL_FLOAT, depths.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return depths;
}

GpuMesh WorldPass::upload(const MeshData& data, GLenum usage) {
    GpuMesh g;
    glGenVertexArrays(1, &g.vao);
    glGenBuffers(1, &g.vbo);
    glBindVertexArray(g.vao);
    glBindBuffer(GL_ARRAY_BUFFER, g.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.vertices.size() * sizeof(Vertex)), data.vertices.data(), usage);
    const GLsizei stride = sizeof(Vertex);
    // Locations 0 to 4 are position, normal, colour, surface and part, and must agree with the
    // vertex shaders. The colour is read as four floats from `r` on, so those four fields have to
    // stay together in Vertex.
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, px)));
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, nx)));
    glVertexAttribPointer(2, 4, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, r)));
    glVertexAttribPointer(3, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, surface)));
    glVertexAttribPointer(4, 1, GL_FLOAT, GL_FALSE, stride, reinterpret_cast<void*>(offsetof(Vertex, part)));
    for (GLuint a = 0; a < 5; ++a) glEnableVertexAttribArray(a);
    // An empty mesh is fine and gets a count of 0. The caller owns the two GL names, and nothing
    // frees them but the destructor or ensureCity().
    g.count = static_cast<GLsizei>(data.vertices.size());
    return g;
}

const GpuMesh* WorldPass::figureMesh(const Figure& fig, bool forShadow) {
    // The sun's map sees a part a few texels across: its round parts are made of fewer faces.
    const std::string key = forShadow ? fig.name + "\n(shadow)" : fig.name;
    // Built on first use and then kept under the figure's name, so two figures of one name share
    // the first one's mesh. gather() holds several of these pointers until the frame is drawn, so
    // the map must not move its entries when another is added.
    if (auto it = figureMeshes_.find(key); it != figureMeshes_.end()) return &it->second;
    MeshData m;
    const std::size_t n = std::min<std::size_t>(fig.parts.size(), kMaxParts);
    for (std::size_t i = 0; i < n; ++i) {
        const FigurePart& p = fig.parts[i];
        // A tinted part carries no colour of its own: the character's renderer gives it.
        Paint paint{p.tinted ? Color{1, 1, 1, 0} : Color{p.color.r, p.color.g, p.color.b, 1}, Surface::Plain,
                    static_cast<float>(i)};
        // A part's own offset and size are baked into its vertices, so the per-frame matrix needs
        // just the joint's position and rotation. The part's index goes into the paint, and
        // through it into the vertices, to pick that matrix.
        const Placement at{p.offset, Quat::identity(), p.size};
        if (p.shape == PartShape::Box) addBox(m, at, paint);
        else if (p.shape == PartShape::Sphere) addSphere(m, at, paint, forShadow ? 4 : 6, forShadow ? 6 : 8);
        else addCapsule(m, at, paint, forShadow ? 2 : 4, forShadow ? 6 : 8);
    }
    return &(figureMeshes_[key] = upload(m));
}

void WorldPass::ensureTargets(int width, int height, bool scaled) {
    // Storage is remade only when the size changes. The stencil bits are needed by drawCraters(),
    // both here and in the multisampled target below.
    if (scaled && (width != sceneW_ || height != sceneH_)) {
        if (!sceneFbo_) glGenFramebuffers(1, &sceneFbo_);
        if (!sceneColor_) glGenRenderbuffers(1, &sceneColor_);
        if (!sceneDepth_) glGenRenderbuffers(1, &sceneDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneColor_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, sceneDepth_);
        glRenderbufferStorage(GL_RENDERBUFFER, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, sceneFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, sceneColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, sceneDepth_);
        // If the driver refuses the target the pixel budget is dropped, and draw() looks at the
        // budget again after this call before it chooses where to draw.
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) quality_.maxPixels = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        sceneW_ = width, sceneH_ = height;
    }
    // Held to what the GL offers. One sample is the same as none, so a target is made from two up.
    const int samples = std::clamp(quality_.samples, 0, std::max(0, static_cast<int>(maxSamples_)));
    if (samples > 1 && (width != targetW_ || height != targetH_ || samples != targetSamples_)) {
        if (!msFbo_) glGenFramebuffers(1, &msFbo_);
        if (!msColor_) glGenRenderbuffers(1, &msColor_);
        if (!msDepth_) glGenRenderbuffers(1, &msDepth_);
        glBindRenderbuffer(GL_RENDERBUFFER, msColor_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_RGBA8, width, height);
        glBindRenderbuffer(GL_RENDERBUFFER, msDepth_);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, samples, GL_DEPTH24_STENCIL8, width, height);
        glBindFramebuffer(GL_FRAMEBUFFER, msFbo_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, msColor_);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, msDepth_);
        if (glCheckFramebufferStatus(GL_FRAMEBUFFER) != GL_FRAMEBUFFER_COMPLETE) quality_.samples = 0;
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        targetW_ = width, targetH_ = height, targetSamples_ = samples;
    }
    // Tells draw() to skip the multisampled target. It also makes a later return to multisampling
    // look like a change, so that the target is built again.
    if (samples <= 1) targetSamples_ = 0;
    if (quality_.shadowSize > 0 && shadowBuilt_ != quality_.shadowSize) {
        makeDepthTarget(shadowTex_, shadowFbo_, quality_.shadowSize, true);
        // The city's part, of the same size and kind so that it is copied as it stands.
        makeDepthTarget(cityShadowTex_, cityShadowFbo_, quality_.shadowSize, false);
        glBindTexture(GL_TEXTURE_2D, 0);
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        // New textures hold nothing useful, so the city's part has to be drawn before it can be
        // copied. With shadows switched off the old maps stay, and draw() simply does not use
        // them.
        cityShadowValid_ = false;
        shadowBuilt_ = quality_.shadowSize;
    }
}

// ------------------------------------------------------------------------------ the city

void WorldPass::ensureCity(host::World& world) {
    // The city's pieces: static boxes that block the way (a collider, no rigid body, nothing
    // animated). The widest low one is the ground; long thin ones are the edge; the rest are blocks.
    struct Found {
        ObjectId id;
        CityBox box;
        bool ground;
    };
    // `groundBox` below points into this list, so nothing may be added to it once the walk is
    // over.
    std::vector<Found> found;
    // Lamps and trees: objects of their own, drawn with the city where they stand.
    struct Thing {
        ObjectId id;
        StreetThing place;
        bool lamp;
    };
    std::vector<Thing> things;
    // Mixes the ids of the pieces in the order the walk meets them. One that appears, goes or is
    // reordered changes it; places, sizes and colours are not part of it, so a piece is taken to
    // stand still for as long as the scene lasts.
    std::size_t signature = 0;
    // The lambda gets itself as an argument because it cannot name itself in order to recurse. An
    // inactive object ends the walk there, taking its children with it.
    auto visit = [&](auto& self, GameObject* o) -> void {
        if (!o->activeInHierarchy()) return;
        auto* r = o->getComponent<sc::Renderer>();
        auto* c = o->getComponent<Collider>();
        if (r && r->enabled() && r->mesh == MeshKind::Box && r->figure.empty() && c && !c->isTrigger &&
            !o->getComponent<RigidBody>() && !o->getComponentInParent<Animator>()) {
            const Transform& t = o->transform();
            const Vec3 s = worldScale(*o);
            CityBox b;
            // The offset is scaled before it is turned, the same order as in placeMatrix(), so the
            // city's copy stands where the single box would have been drawn.
            b.center = t.position() + t.rotation() * Vec3{r->offset.x * s.x, r->offset.y * s.y, r->offset.z * s.z};
            b.size = {r->size.x * s.x, r->size.y * s.y, r->size.z * s.z};
            b.yaw = t.rotation().eulerAngles().y;
            b.color = r->color();
            // Terrain that can be cratered is ground at any size. Otherwise a box must be over 40
            // on both sides and at most 2 high, which keeps out long walls and tall buildings.
            const bool ground = o->getComponent<TerrainDeformer>() || (b.size.x > 40 && b.size.z > 40 && b.size.y <= 2);
            found.push_back({o->id(), b, ground});
            signature = signature * 1315423911u + static_cast<std::size_t>(o->id());
        } else if (r && r->enabled() && (r->mesh == MeshKind::Lamp || r->mesh == MeshKind::Tree) &&
                   !o->getComponent<RigidBody>()) {
            const Transform& t = o->transform();
            things.push_back({o->id(), {t.position(), t.rotation().eulerAngles().y}, r->mesh == MeshKind::Lamp});
            signature = signature * 1315423911u + static_cast<std::size_t>(o->id());
        }
        for (auto* ch : o->children()) self(self, ch);
    };
    for (auto* r : world.roots()) visit(visit, r);
    // The walk runs in every frame with a camera, but the costly part below runs only when the
    // pieces or the scene have changed.
    if (signature == citySignature_ && world.sceneGeneration == cityGeneration_) return;
    citySignature_ = signature;
    cityGeneration_ = world.sceneGeneration;
    // The cached shadow shows the old city. The lists are emptied before the test for a ground, so
    // that with none gather() finds no city objects and draws the boxes itself.
    cityShadowValid_ = false;
    cityObjects_.clear();
    cityTiles_.clear();
    roadTiles_.clear();
    cityLayout_ = {};
    auto drop = [](GpuMesh& g) {
        if (g.vbo) glDeleteBuffers(1, &g.vbo);
        if (g.vao) glDeleteVertexArrays(1, &g.vao);
        g = {};
    };
    drop(city_);
    drop(ground_);
    const Found* groundBox = nullptr;
    for (auto& f : found)
        if (f.ground && (!groundBox || f.box.size.x * f.box.size.z > groundBox->box.size.x * groundBox->box.size.z)) groundBox = &f;
    if (!groundBox) return;  // no ground, no city: every box is drawn as it is
    CityInput in;
    in.ground = groundBox->box;
    // The haze hides the far end of the city: past the ground, its outskirts and the skyline.
    farReach_ = std::max(in.ground.size.x, in.ground.size.z) / 2 + 124;
    // The top face of the ground box, where the craters are cut. A box centred at -0.5 and 1 high
    // gives 0.
    street_ = in.ground.center.y + in.ground.size.y / 2;
    cityObjects_.push_back(groundBox->id);
    for (auto& f : found) {
        if (&f == groundBox) continue;
        // A box 1 by 30 is a wall whatever its height, and one 10 by 12 and 8 high is a block. A
        // crate of 1 by 1 by 1 is neither: its id is not recorded, so gather() goes on drawing it
        // as an ordinary shape.
        const float thin = std::min(f.box.size.x, f.box.size.z), along = std::max(f.box.size.x, f.box.size.z);
        if (thin < 3.5f && along > 25) in.walls.push_back(f.box);
        else if (f.box.size.y >= 3 && thin >= 4) in.blocks.push_back(f.box);
        else continue;
        cityObjects_.push_back(f.id);
    }
    for (auto& t : things) {
        (t.lamp ? in.lamps : in.trees).push_back(t.place);
        cityObjects_.push_back(t.id);
    }
    MeshData mesh;
    buildCity(in, mesh, cityLayout_);
    // The road surface is the first piece: it is drawn apart so that craters can be cut in it.
    // It is cut in pieces over the playing area, so that a light there shades only what it
    // reaches and the rest is skipped when out of view.
    const std::vector<Vertex> quad(mesh.vertices.begin(), mesh.vertices.begin() + 6);
    mesh.vertices.erase(mesh.vertices.begin(), mesh.vertices.begin() + 6);
    const Vec3 half = in.ground.size * 0.5f;
    MeshData road = splitFlatQuad(quad, in.ground.center - half, in.ground.center + half, kCityTile);
    roadTiles_ = tile(road, kCityTile);
    ground_ = upload(road);
    cityTiles_ = tile(mesh, kCityTile);
    city_ = upload(mesh);
    // Sorted because gather() looks ids up with a binary search.
    std::sort(cityObjects_.begin(), cityObjects_.end());
}

// ------------------------------------------------------------------------------ gathering

namespace {

// The point of a box (centred at `offset` from its object, `size` across, turned with it)
// nearest to `to`: where a blow from there meets it.
Vec3 nearestOnBox(const Transform& t, Vec3 offset, Vec3 size, Vec3 to) {
    const Quat q = t.rotation();
    const Vec3 centre = t.position() + q * offset;
    // The point is brought into the box's own frame, where nearest means clamping each axis, and
    // the answer is turned back. With a half size of 1, a local point (3, 0.2, 0) becomes (1, 0.2,
    // 0). A point already inside comes back unchanged.
    const Vec3 local = q.inverse() * (to - centre);
    const Vec3 half = size * 0.5f;
    return centre + q * Vec3{clamp(local.x, -half.x, half.x), clamp(local.y, -half.y, half.y), clamp(local.z, -half.z, half.z)};
}

}  // namespace

// Walks the scene once, filling the frame and updating what lasts between frames: characters,
// trails, bursts and the shake. It must follow ensureCity(), whose list says which boxes to leave
// out, and it needs the camera's position and the clock already set in the frame.
void WorldPass::gather(host::World& world, Frame& f) {
    Light* sun = nullptr;
    GameObject* sunObject = nullptr;
    const float now = f.now;
    // Holds bullets as well as Spinners: the ids met in this walk that own a trail. Trails of
    // other ids are thrown away at the end.
    std::unordered_set<ObjectId> liveSpinners;
    auto isCity = [&](ObjectId id) { return std::binary_search(cityObjects_.begin(), cityObjects_.end(), id); };

    auto visit = [&](auto& self, GameObject* o) -> void {
        if (!o->activeInHierarchy()) return;
        const Transform& t = o->transform();
        // Found before the components are visited, because a particle effect counts as an
        // explosion when its object also carries a strong light, and that light may come later in
        // the list. With several enabled lights the last one counts.
        Light* ownLight = nullptr;
        for (auto* l : o->getComponents<Light>())
            if (l->enabled()) ownLight = l;
        for (auto& comp : o->components()) {
            Component* c = comp.get();
            if (!c->enabled()) continue;
            if (auto* r = dynamic_cast<sc::Renderer*>(c)) {
                // Skips just the renderer. Other components of a city object, such as a terrain's
                // craters, are still gathered.
                if (isCity(o->id())) continue;
                std::shared_ptr<const Figure> fig = r->figure.empty() ? nullptr : figures_.get(r->figure);
                // A figure that could not be loaded falls through to the plain mesh further down.
                if (fig) {
                    auto clips = clips_.get(fig->clips);
                    Animator* anim = o->getComponentInParent<Animator>();
                    auto& ch = characters_[r->id()];
                    if (!ch) ch = std::make_unique<Character>();
                    ch->lastFrame = world.frameCount();
                    const GameObject& body = anim ? anim->gameObject() : *o;
                    // The renderer's height sets the size: a figure 2 high in a renderer 3 high is
                    // drawn at 1.5.
                    const float scale = r->size.y / fig->height;
                    std::string state = "Idle";
                    PoseTracker::Input in;
                    if (anim && anim->state && anim->state->asset && anim->state->current >= 0) {
                        const auto& st = anim->state->asset->states[static_cast<std::size_t>(anim->state->current)];
                        state = st.name;
                        in.serial = anim->state->serial;
                        in.stateTime = static_cast<float>(anim->state->time);
                        in.stateLength = st.length;
                    }
                    in.state = state;
                    in.position = body.transform().position();
                    in.facing = body.transform().forward();
                    in.dt = f.dt;
                    in.scale = scale;
                    // The serial is compared and not the state's name, so a second hit that enters
                    // the same state again still counts. This must come before the serial is
                    // stored below.
                    bool struck = ch->seen && in.serial != ch->serial && isHitState(state);
                    Vec3 chest = body.transform().position() + Vec3{0, r->size.y * 0.6f, 0} +
                                 body.transform().forward() * (r->size.x * 0.3f);
                    if (!anim)
                        if (auto* burst = o->getComponentInParent<ParticleEffect>()) {
                            // A prop that blows knock away bursts when struck: it sparks and
                            // flashes like a struck body, on its face nearest the hero's blow.
                            struck = ch->seen && burst->timesPlayed() != ch->bursts;
                            ch->bursts = burst->timesPlayed();
                            if (struck)
                                if (GameObject* hero = world.findWithTag("Player"))
                                    chest = nearestOnBox(body.transform(), r->offset, r->size,
                                                         hero->transform().position() + Vec3{0, 1.2f, 0});
                        }
                    if (struck) {
                        // A blow landed: sparks where it struck and a flash on the body.
                        bursts_.push_back({chest, now, {1, 0.85f, 0.4f, 1}, kSparks, std::max(1.0f, scale)});
                        // Full at the blow and fading by 5 a second, so the body glows for a fifth
                        // of a second.
                        ch->flash = 1;
                        const float d = distance(chest, f.camPos);
                        // Strength stays full up to 15 metres from the camera and reaches nothing
                        // at 45. A death at 30 metres gives 0.5 * 0.5 = 0.25. Taking the larger
                        // value keeps many blows at once from adding up to a wild shake.
                        shake_ = std::max(shake_, (state == "Death" || scale > 2 ? 0.5f : 0.3f) * clamp(1.5f - d / 30, 0, 1));
                    }
                    ch->seen = true;
                    ch->serial = in.serial;
                    if (clips) ch->tracker.update(*clips, in);
                    ch->flash = std::max(0.0f, ch->flash - f.dt * 5);
                    Pose pose = ch->tracker.pose(*fig);
                    auto placed = placeParts(*fig, pose);
                    FigureDraw d;
                    d.mesh = figureMesh(*fig, false);
                    d.shadowMesh = figureMesh(*fig, true);
                    // Puts the figure's origin at the middle of the bottom of the renderer's box
                    // and then scales, so a figure of another height still stands on the same
                    // spot.
                    d.model = placeMatrix(t, *o) * translation(r->offset - Vec3{0, r->size.y / 2, 0}) * scaling(Vec3::one() * scale);
                    // A cape is cloth: its hinged lengths hang, stream and flutter as the body
                    // moves and the breeze blows, rather than as the clip holds them.
                    const int cape[3] = {fig->part("cape"), fig->part("cape2"), fig->part("cape3")};
                    const int torso = fig->part("torso");
                    // A figure lacking one of the three lengths or the torso keeps the cape of its
                    // clip. The check against the placed parts guards the lookups that follow.
                    if (quality_.cloth && torso >= 0 && cape[0] >= 0 && cape[1] >= 0 && cape[2] >= 0 &&
                        static_cast<std::size_t>(std::max({cape[0], cape[1], cape[2], torso})) < placed.size()) {
                        const auto at = [&](int i) { return placed[static_cast<std::size_t>(i)]; };
                        // The strength swings between 0.1 and 1, and the id shifts the phase so
                        // that a row of capes does not flutter in step.
                        const Vec3 breeze = Vec3{1.2f, 0, 0.6f} * (0.55f + 0.45f * std::sin(now * 1.7f + static_cast<float>(o->id() % 7)));
                        // By the game time gone by since the last step: a picture drawn again
                        // without the game going on (a pause, a second draw) leaves it still.
                        const float gone = ch->clothTime < 0 ? 0.0f : std::max(0.0f, now - ch->clothTime);
                        ch->clothTime = now;
                        // The cloth hangs from the cape's first joint in the world and is turned
                        // with the torso, so the body must have been placed once already. The
                        // bends that come back replace the clip's joints, and the parts are then
                        // placed a second time for the lengths to follow.
                        ch->cape.step({transformPoint(d.model, at(cape[0]).position), t.rotation() * at(torso).rotation, scale},
                                      gone, breeze);
                        const auto swings = ch->cape.swings();
                        for (int k = 0; k < 3; ++k)
                            if (static_cast<std::size_t>(cape[k]) < pose.joints.size())
                                pose.joints[static_cast<std::size_t>(cape[k])] = Quat::euler(swings[static_cast<std::size_t>(k)], 0, 0);
                        placed = placeParts(*fig, pose);
                    }
                    d.parts.reserve(std::min<std::size_t>(placed.size(), kMaxParts));
                    // A box round the centres of the parts, widened by the half diagonal of the
                    // largest part, gives a ball that holds the whole pose. Centres spanning 1.6
                    // with a largest reach of 0.3 give 0.8 + 0.3 = 1.1, doubled for a figure drawn
                    // at scale 2.
                    Vec3 lo{1e9f, 1e9f, 1e9f}, hi{-1e9f, -1e9f, -1e9f};
                    float reach = 0;
                    for (std::size_t i = 0; i < placed.size() && i < kMaxParts; ++i) {
                        d.parts.push_back(translation(placed[i].position) * rotation(placed[i].rotation));
                        const FigurePart& part = fig->parts[i];
                        const Vec3 c = placed[i].position + placed[i].rotation * part.offset;
                        lo = {std::min(lo.x, c.x), std::min(lo.y, c.y), std::min(lo.z, c.z)};
                        hi = {std::max(hi.x, c.x), std::max(hi.y, c.y), std::max(hi.z, c.z)};
                        reach = std::max(reach, 0.5f * part.size.length());
                    }
                    // scenePass() reads the first matrix without checking, so a figure with no
                    // parts must not get into the list.
                    if (d.parts.empty()) continue;
                    d.center = transformPoint(d.model, (lo + hi) * 0.5f);
                    d.radius = (0.5f * distance(lo, hi) + reach) * largestScale(d.model);
                    d.tint = r->color();
                    d.emissive = Vec3{1, 0.9f, 0.8f} * (ch->flash * 0.8f);
                    f.figures.push_back(std::move(d));
                    continue;
                }
                const GpuMesh* mesh = r->mesh == MeshKind::Box ? &box_ : r->mesh == MeshKind::Sphere ? &sphere_
                                    : r->mesh == MeshKind::Capsule ? &capsule_ : r->mesh == MeshKind::Plane ? &plane_ : nullptr;
                // Lamps and trees have no unit mesh, so they end here and are drawn as part of the
                // city.
                if (!mesh) continue;
                Mat4 model = placeMatrix(t, *o) * translation(r->offset) * scaling(r->size);
                Vec3 glow{};
                if (o->compareTag("Spinner")) {
                    // A Spinner: a flat disc with blades, whirling, and a trail behind it.
                    const Vec3 p = t.position() + t.rotation() * r->offset;
                    // 1440 degrees a second is four turns a second. The angle comes from the game
                    // clock alone, so it stands still when the clock does. The three blades below
                    // share it, 120 degrees apart.
                    model = translation(p) * rotation(Quat::euler(0, now * 1440.0f, 0)) * scaling({r->size.x * 1.4f, r->size.y * 0.25f, r->size.z * 1.4f});
                    glow = rgb(r->color()) * 0.6f;
                    f.shapes.push_back({&sphere_, model, r->color(), glow});
                    for (int b = 0; b < 3; ++b)
                        f.shapes.push_back({&box_, translation(p) * rotation(Quat::euler(0, now * 1440.0f + b * 120.0f, 0)) *
                                                       translation({0, 0, r->size.z * 0.7f}) *
                                                       scaling({r->size.x * 0.25f, r->size.y * 0.12f, r->size.z * 0.9f}),
                                            {0.85f, 0.9f, 0.95f, 1}, glow * 0.5f});
                    auto& trail = trails_[o->id()];
                    // Newest point first. A point is added only after a move of more than 0.15, so
                    // the trail's length follows the distance travelled and not the frame rate,
                    // and a Spinner at rest adds nothing.
                    if (trail.empty() || distance(trail.front(), p) > 0.15f) trail.push_front(p);
                    while (trail.size() > 14) trail.pop_back();
                    liveSpinners.insert(o->id());
                    f.lights.push_back({p, rgb(r->color()) * 0.8f, 4});
                    continue;
                }
                if (o->compareTag("Bullet")) {
                    auto& trail = trails_[o->id()];
                    const Vec3 p = t.position();
                    if (trail.empty() || distance(trail.front(), p) > 0.15f) trail.push_front(p);
                    while (trail.size() > 8) trail.pop_back();
                    liveSpinners.insert(o->id());
                    // Unlike the Spinner, a bullet goes on to the common line below and is drawn
                    // with its own mesh, now glowing.
                    glow = {1, 0.7f, 0.3f};
                }
                (r->color().a < 0.99f ? f.clear : f.shapes).push_back({mesh, model, r->color(), glow});
            } else if (auto* lr = dynamic_cast<LineRenderer*>(c)) {
                f.lines.push_back({lr->points[0], lr->points[1], lr->color, std::max(0.02f, lr->width)});
            } else if (auto* p = dynamic_cast<ParticleEffect*>(c); p && p->isPlaying()) {
                Frame::Effect e;
                e.at = t.position();
                e.rot = t.rotation();
                // A negative start means the effect has no start time yet, and it is drawn at age
                // zero.
                e.age = p->startTime_ < 0 ? 0 : now - p->startTime_;
                // The floor keeps drawEffects() from dividing by zero when it works out the phase.
                e.duration = std::max(0.05f, p->duration);
                e.loop = p->loop;
                e.color = p->color;
                e.style = magicStyle(o->name());
                e.explosion = ownLight && ownLight->intensity >= 3;
                // A new effect's entry starts at 0, so its first play already counts as a change.
                // Comparing counts gives one burst for each play, however many frames the effect
                // lasts.
                int& plays = effectPlays_[p->id()];
                if (plays != p->timesPlayed()) {
                    plays = p->timesPlayed();
                    if (e.explosion) {
                        bursts_.push_back({e.at, now, p->color, kExplosion, 1});
                        // Felt from farther than a blow: full up to 13.5 metres and gone at 58.5.
                        shake_ = std::max(shake_, clamp(1.3f - distance(e.at, f.camPos) / 45, 0, 1));
                    }
                }
                f.effects.push_back(e);
            } else if (auto* d = dynamic_cast<TerrainDeformer*>(c)) {
                for (auto& cr : d->craters) f.craters.push_back(cr);
            } else if (auto* l = dynamic_cast<Light*>(c)) {
                // The first enabled light met in the walk is the sun, whichever it is, so its
                // place in the scene's tree matters. Those after it become point lights at half
                // their intensity.
                if (!sun) {
                    sun = l;
                    sunObject = o;
                } else {
                    const float k = l->intensity * 0.5f;
                    f.lights.push_back({t.position(), rgb(l->color) * k, std::max(0.1f, l->range)});
                }
            }
        }
        for (auto* child : o->children()) self(self, child);
    };
    for (auto* r : world.roots()) visit(visit, r);
    // A broken figure or pose file is said once, when first asked for; the character is drawn
    // as its plain shape, or stands in its figure unposed.
    for (; figureProblemsTold_ < figures_.problems().size(); ++figureProblemsTold_)
        host::warn(figures_.problems()[figureProblemsTold_]);
    for (; clipProblemsTold_ < clips_.problems().size(); ++clipProblemsTold_) host::warn(clips_.problems()[clipProblemsTold_]);

    // A scene without a light still gets a slanting sun and a warm white colour, so the shadow map
    // and the sky have something to work with.
    f.sunDir = sunObject ? sunObject->transform().forward().normalized() : Vec3{0.3f, -1, 0.5f}.normalized();
    const float k = sun ? sun->intensity : 1;
    f.sunColor = sun ? rgb(sun->color) * k : Vec3{1, 0.97f, 0.9f};
    f.sky = skyFor(f.sunDir, f.sunColor, farReach_);
    haze_ = f.sky.haze;
    // The nearest lights count; the rest are too far to tell.
    std::sort(f.lights.begin(), f.lights.end(), [&](const Frame::Point& a, const Frame::Point& b) {
        return distance(a.at, f.camPos) - a.range < distance(b.at, f.camPos) - b.range;
    });
    if (f.lights.size() > kMaxPointLights) f.lights.resize(kMaxPointLights);
    // Forget what has gone.
    for (auto it = trails_.begin(); it != trails_.end();)
        it = liveSpinners.count(it->first) ? std::next(it) : trails_.erase(it);
    // More than two frames without being drawn and the character is forgotten, so one that comes
    // back later starts unseen and does not flash for a change it missed.
    for (auto it = characters_.begin(); it != characters_.end();)
        it = it->second->lastFrame + 2 < world.frameCount() ? characters_.erase(it) : std::next(it);
}

// ------------------------------------------------------------------------------ drawing

void WorldPass::useProgram(GLuint program) {
    // Skips the GL call when the program is already in use. `using_` is cleared so that drawMesh()
    // and drawTiles() refuse to run until useDepth() or useLit() names a program whose uniforms
    // they can set.
    if (current_ != program) glUseProgram(program);
    current_ = program;
    using_ = nullptr;
}

// Does not set the view-projection; the caller uploads the sun's matrix after this call.
void WorldPass::useDepth(bool skinned) {
    const Program& prog = skinned ? depthSkinned_ : depth_;
    useProgram(prog.id);
    using_ = &prog;
}

void WorldPass::useLit(Surface surface, const Frame& f, bool pointLights, bool skinned) {
    // Picks the compiled variant by surface, skinning, point lights and shadows, so `f.shadows`
    // has to be settled before the first call of a frame.
    Program& prog = lit_[static_cast<std::size_t>(litCase(static_cast<int>(surface), skinned, pointLights, f.shadows))];
    useProgram(prog.id);
    using_ = &prog;
    // Values that hold for the whole frame are sent once to each program and marked with the
    // frame's number. Changing them in `f` after a program's first use has no effect on it until
    // draw() raises the number again.
    if (prog.frame == frameSerial_) return;
    prog.frame = frameSerial_;
    const LitUniforms& u = prog.u;
    glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, f.viewProj.m.data());
    glUniformMatrix4fv(u.lightViewProj, 1, GL_FALSE, f.lightViewProj.m.data());
    glUniform3f(u.sunDir, f.sunDir.x, f.sunDir.y, f.sunDir.z);
    glUniform3f(u.sunColor, f.sunColor.x, f.sunColor.y, f.sunColor.z);
    glUniform3f(u.skyColor, f.sky.ambient.x, f.sky.ambient.y, f.sky.ambient.z);
    glUniform3f(u.groundColor, 0.42f, 0.38f, 0.34f);
    glUniform3f(u.fogColor, f.sky.haze.x, f.sky.haze.y, f.sky.haze.z);
    glUniform1f(u.fogDensity, f.sky.hazeDensity);
    glUniform3f(u.camPos, f.camPos.x, f.camPos.y, f.camPos.z);
    glUniform4f(u.partTint, 1, 1, 1, 1);
    const int points = static_cast<int>(f.lights.size());
    glUniform1i(u.points, points);
    for (int i = 0; i < points; ++i) {
        const auto& p = f.lights[static_cast<std::size_t>(i)];
        glUniform3f(u.pointPos + i, p.at.x, p.at.y, p.at.z);
        glUniform3f(u.pointColor + i, p.color.x, p.color.y, p.color.z);
        glUniform1f(u.pointRange + i, p.range);
    }
    // The number of the texture unit, to which draw() has bound the map, and not the texture's
    // name.
    glUniform1i(u.shadowMap, 1);
}

void WorldPass::drawMesh(const GpuMesh& m, const Mat4& model, Color tint, Vec3 emissive) {
    if (!using_) return;
    const LitUniforms& u = using_->u;
    glUniformMatrix4fv(u.model, 1, GL_FALSE, model.m.data());
    // Depth programs have no tint, and the test saves two calls a mesh there.
    if (u.tint >= 0) {
        glUniform4f(u.tint, tint.r, tint.g, tint.b, tint.a);
        glUniform3f(u.emissive, emissive.x, emissive.y, emissive.z);
    }
    glBindVertexArray(m.vao);
    glDrawArrays(GL_TRIANGLES, 0, m.count);
    ++drawCalls_;
    triangles_ += m.count / 3;
}

// Returns tiles that may be in view, nearest first, so that near walls fill the depth buffer
// before what they hide. The pointers refer to the list passed in, which must not change while
// they are in use.
std::vector<const MeshTile*> WorldPass::visibleTiles(const std::vector<MeshTile>& tiles, const Mat4& viewProj, Vec3 eye) const {
    const Frustum fr(viewProj);
    std::vector<std::pair<float, const MeshTile*>> seen;
    for (auto& t : tiles)
        if (fr.sees(t.lo, t.hi)) seen.push_back({distance((t.lo + t.hi) * 0.5f, eye), &t});
    std::sort(seen.begin(), seen.end(), [](auto& a, auto& b) { return a.first < b.first; });
    std::vector<const MeshTile*> out;
    out.reserve(seen.size());
    for (auto& [d, t] : seen) out.push_back(t);
    return out;
}

void WorldPass::drawTiles(const GpuMesh& m, const std::vector<const MeshTile*>& tiles, int surface) {
    if (!m.vao || !using_) return;
    const LitUniforms& u = using_->u;
    const Mat4 id = Mat4::identity();
    // City vertices are already in world space, so the model matrix is the identity.
    glUniformMatrix4fv(u.model, 1, GL_FALSE, id.m.data());
    if (u.tint >= 0) {
        glUniform4f(u.tint, 1, 1, 1, 1);
        glUniform3f(u.emissive, 0, 0, 0);
    }
    glBindVertexArray(m.vao);
    // All in one call: the GL checks its state once rather than once a tile.
    const auto s = static_cast<std::size_t>(surface);
    // The two lists are members, so their memory is kept from call to call.
    firsts_.clear();
    counts_.clear();
    for (const MeshTile* t : tiles) {
        // For one surface the range comes from the offsets that tile() wrote. A tile without that
        // surface has two equal offsets, so its count is 0 and it is skipped.
        const GLint first = surface == kAllSurfaces ? t->first : t->at[s];
        const GLsizei count = surface == kAllSurfaces ? t->count : t->at[s + 1] - t->at[s];
        if (count <= 0) continue;
        firsts_.push_back(first);
        counts_.push_back(count);
        triangles_ += count / 3;
    }
    if (firsts_.empty()) return;
    glMultiDrawArrays(GL_TRIANGLES, firsts_.data(), counts_.data(), static_cast<GLsizei>(firsts_.size()));
    ++drawCalls_;
}

// What moves (figures, shapes) and, for the camera, the city; the sun's map has the city already.
void WorldPass::scenePass(Frame& f, bool depthOnly) {
    // The same code serves both views. For the sun it culls against the sun's box, so a figure
    // behind the camera can still throw its shadow into the picture.
    const Mat4& vp = depthOnly ? f.lightViewProj : f.viewProj;
    const Frustum view(vp);
    for (auto& d : f.figures) {
        if (!view.sees(d.center, d.radius)) continue;
        if (depthOnly) useDepth(true);
        else useLit(Surface::Plain, f, f.lightsReach(d.center, d.radius), true);
        const LitUniforms& u = using_->u;
        if (depthOnly) glUniformMatrix4fv(u.viewProj, 1, GL_FALSE, vp.m.data());
        // The matrices go up for each figure in turn, as the figures share one program. The colour
        // sent next reaches the parts that figureMesh() marked as tinted.
        glUniformMatrix4fv(u.parts, static_cast<GLsizei>(d.parts.size()), GL_FALSE, d.parts[0].m.data());
        glUniform4f(u.partTint, d.tint.r, d.tint.g, d.tint.b, 1);
        drawMesh(depthOnly ? *d.shadowMesh : *d.mesh, d.model, Color::white(), d.emissive);
    }
    // Needed even when no figure was drawn and when the city's cached map was reused, since in
    // those cases nothing else has set up this program for the frame.
    if (depthOnly) {
        useDepth(false);
        glUniformMatrix4fv(using_->u.viewProj, 1, GL_FALSE, vp.m.data());
    }
    for (auto& s : f.shapes) {
        if (!view.sees(s.center(), s.radius())) continue;
        if (!depthOnly) useLit(Surface::Plain, f, f.lightsReach(s.center(), s.radius()));
        drawMesh(*s.mesh, s.model, s.color, s.emissive);
    }
    if (depthOnly) return;
    // The city a surface at a time, walls first as they hide the most; the tiles no point
    // light reaches apart from the rest.
    const auto seen = visibleTiles(cityTiles_, vp, f.camPos);
    // Splitting the tiles lets those out of reach of a light use the cheaper program. Both lists
    // keep the order from near to far.
    std::vector<const MeshTile*> dark, lit;
    for (const MeshTile* t : seen) (f.lightsReach(t->lo, t->hi) ? lit : dark).push_back(t);
    for (Surface s : {Surface::Facade, Surface::Plain, Surface::Roof, Surface::Grass, Surface::Glow, Surface::Road})
        for (bool lights : {false, true}) {
            const auto& tiles = lights ? lit : dark;
            if (tiles.empty()) continue;
            useLit(s, f, lights);
            drawTiles(city_, tiles, static_cast<int>(s));
        }
}

void WorldPass::drawCityShadow(const Mat4& lightViewProj, Vec3 towards) {
    glBindFramebuffer(GL_FRAMEBUFFER, cityShadowFbo_);
    // Relies on the depth test, culling and polygon offset that shadowPass() has already set, so
    // the city gets the same bias as what moves.
    glViewport(0, 0, quality_.shadowSize, quality_.shadowSize);
    glClear(GL_DEPTH_BUFFER_BIT);
    useDepth(false);
    glUniformMatrix4fv(depth_.u.viewProj, 1, GL_FALSE, lightViewProj.m.data());
    drawTiles(city_, visibleTiles(cityTiles_, lightViewProj, towards), kAllSurfaces);
    ++cityShadowDraws_;
}

void WorldPass::shadowPass(Frame& f) {
    // The sun's box follows the camera's view of the ground in steps (sun_box.h).
    Vec3 focus = f.camPos + Vec3{f.camFwd.x, 0, f.camFwd.z}.normalized() * (kShadowHalf * 0.55f);
    // The focus lies 42 * 0.55 = 23.1 metres ahead of the camera along the ground, so most of the
    // map is spent on what is in view. Dropping the height keeps a rising camera from moving the
    // box.
    focus.y = 0;
    const SunBox box = sunBox(f.sunDir, focus, kShadowHalf, kSunStep, quality_.shadowSize);
    // The box reaches 160 metres each way along the sun's direction, so that tall casters well
    // outside the lit ground are kept. useLit() sends this same matrix for the lookup, so it has
    // to be made before the camera's pass.
    f.lightViewProj = orthoBox(-box.half, box.half, -box.half, box.half, -160, 160) * viewFrom(box.center, box.right, box.up, box.forward);

    glEnable(GL_DEPTH_TEST);
    glDepthMask(GL_TRUE);
    glDisable(GL_CULL_FACE);  // thin parts (capes, signs) cast shadows from either side
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pushes stored depths slightly away from the sun, more on steep faces, so that a surface does
    // not shadow itself in stripes.
    glPolygonOffset(1.5f, 2.0f);
    // The city stands still: its part of the map is drawn again only when the box moves on.
    if (!cityShadowValid_ || !box.sameCell(cityShadowBox_) || dot(box.forward, cityShadowBox_.forward) < 0.99999f) {
        drawCityShadow(f.lightViewProj, focus);
        cityShadowBox_ = box;
        cityShadowValid_ = true;
    }
    const int n = quality_.shadowSize;
    glBindFramebuffer(GL_READ_FRAMEBUFFER, cityShadowFbo_);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, shadowFbo_);
    // The copy covers the whole target, so the map needs no clear of its own, and it wipes out
    // last frame's figures. GL copies depth only with nearest filtering and between equal formats,
    // which is why both maps are made alike.
    glBlitFramebuffer(0, 0, n, n, 0, 0, n, n, GL_DEPTH_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo_);
    glViewport(0, 0, n, n);
    scenePass(f, true);
    // Left on, the offset would also shift the depths of the camera's pass.
    glDisable(GL_POLYGON_OFFSET_FILL);
}

void WorldPass::drawSky(Frame& f) {
    useProgram(sky_);
    // Takes a screen position back into the world, which gives the shader a view ray for each
    // pixel.
    const Mat4 inv = inverse(f.viewProj);
    glUniformMatrix4fv(glGetUniformLocation(sky_, "invViewProj"), 1, GL_FALSE, inv.m.data());
    glUniform3f(glGetUniformLocation(sky_, "camPos"), f.camPos.x, f.camPos.y, f.camPos.z);
    glUniform3f(glGetUniformLocation(sky_, "sunDir"), f.sunDir.x, f.sunDir.y, f.sunDir.z);
    glUniform3f(glGetUniformLocation(sky_, "sunColor"), f.sunColor.x, f.sunColor.y, f.sunColor.z);
    glUniform3f(glGetUniformLocation(sky_, "fogColor"), f.sky.haze.x, f.sky.haze.y, f.sky.haze.z);
    glUniform3f(glGetUniformLocation(sky_, "zenith"), f.sky.zenith.x, f.sky.zenith.y, f.sky.zenith.z);
    glUniform3f(glGetUniformLocation(sky_, "cloudColor"), f.sky.clouds.x, f.sky.clouds.y, f.sky.clouds.z);
    // Drawn after the solids, at the far plane, so that only what they left open is shaded.
    glDepthFunc(GL_LEQUAL);
    // The test is loosened because the sky sits exactly at the depth the buffer was cleared to,
    // where "less" would reject it. Culling goes off because the full-screen triangle is wound
    // counter-clockwise while front faces are clockwise here.
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(fullscreen_.vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    ++drawCalls_;
    glDepthMask(GL_TRUE);
    // Put back for later draws as well as the next frame's shadow pass, which does not set the
    // comparison itself.
    glDepthFunc(GL_LESS);
}

void WorldPass::drawRoad(const Frame& f) {
    std::vector<const MeshTile*> dark, lit;
    for (const MeshTile* t : visibleTiles(roadTiles_, f.viewProj, f.camPos)) (f.lightsReach(t->lo, t->hi) ? lit : dark).push_back(t);
    for (bool lights : {false, true}) {
        const auto& tiles = lights ? lit : dark;
        if (tiles.empty()) continue;
        useLit(Surface::Road, f, lights);
        drawTiles(ground_, tiles, kAllSurfaces);
    }
}

// Runs in four steps whose order matters: mark the holes in the stencil, draw the road outside the
// marks, draw the bowls inside them, then blend the scorched rims over both. It needs the stencil
// cleared to 0 and the city already drawn, so that a building in front keeps a hole from being
// marked.
void WorldPass::drawCraters(Frame& f) {
    // The road, with each crater cut out of it through the stencil, and the crater's bowl
    // showing through the hole.
    const float street = street_;
    const bool lights = !f.lights.empty();
    if (f.craters.empty()) {
        drawRoad(f);
        return;
    }
    useLit(Surface::Road, f, lights);
    glEnable(GL_STENCIL_TEST);
    glStencilFunc(GL_ALWAYS, 1, 0xff);
    // A pixel is marked only where the depth test passes. Colour and depth writes are off, so the
    // patch itself leaves no trace but the mark.
    glStencilOp(GL_KEEP, GL_KEEP, GL_REPLACE);
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glDepthMask(GL_FALSE);
    for (auto& c : f.craters) {
        // A crater of size 5 has r = 1.5 and a patch 3 across. The three loops must use the same
        // factor, or hole, bowl and rim would part.
        const float r = c.size * 0.3f;
        drawMesh(plane_, translation({c.position.x, street + 0.005f, c.position.z}) * scaling({2 * r, 1, 2 * r}), Color::white());
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    glDepthMask(GL_TRUE);
    glStencilFunc(GL_NOTEQUAL, 1, 0xff);
    glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);
    drawRoad(f);
    useLit(Surface::Plain, f, lights);
    // The bowl lies below the street, and it can be seen because no road was drawn at these pixels
    // to hide it. It is 2 per cent wider than the hole so that no gap shows at the edge.
    glStencilFunc(GL_EQUAL, 1, 0xff);
    for (auto& c : f.craters) {
        const float r = c.size * 0.3f;
        drawMesh(bowl_, translation({c.position.x, street, c.position.z}) * scaling({2 * r * 1.02f, 2 * r * 0.35f, 2 * r * 1.02f}),
                 {0.24f, 0.2f, 0.17f, 1});
    }
    glDisable(GL_STENCIL_TEST);
    // Scorched rims around them.
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glEnable(GL_POLYGON_OFFSET_FILL);
    // Pulls the thin rim towards the camera, since it lies almost in the plane of the road and
    // would otherwise flicker against it.
    glPolygonOffset(-1, -2);
    for (auto& c : f.craters) {
        const float r = c.size * 0.3f;
        drawMesh(sphere_, translation({c.position.x, street, c.position.z}) * scaling({2 * r * 1.45f, 0.08f, 2 * r * 1.45f}),
                 {0.08f, 0.07f, 0.06f, 0.45f});
    }
    glDisable(GL_POLYGON_OFFSET_FILL);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

namespace {

// Adds a square facing the camera as two triangles. The normal's fields are reused: the first two
// carry the position within the sprite, and the third tells glowing light from plain smoke or
// dust.
void sprite(MeshData& m, const Vec3& at, float size, Color c, bool glow, Vec3 right, Vec3 up) {
    const Vec3 r = right * (size * 0.5f), u = up * (size * 0.5f);
    const float g = glow ? 1.0f : 0.0f;
    const Vec3 p[4] = {at - r - u, at + r - u, at + r + u, at - r + u};
    const float uv[4][2] = {{0, 0}, {1, 0}, {1, 1}, {0, 1}};
    for (int k : {0, 1, 2, 0, 2, 3})
        m.vertices.push_back({p[k].x, p[k].y, p[k].z, uv[k][0], uv[k][1], g, c.r, c.g, c.b, c.a, 0, 0});
}

Color withAlpha(Color c, float a) { return {c.r, c.g, c.b, a}; }

}  // namespace

// Turns everything short-lived into sprites in one list and draws that with a single call. It has
// to come after the solids and the sky, because the sprites are tested against depth but do not
// write it.
void WorldPass::drawEffects(Frame& f) {
    MeshData& m = f.sprites;
    m.clear();
    const Vec3 R = f.camRight, U = f.camUp;
    const float now = f.now;
    // Bursts: sparks of a landed blow, fireballs and smoke of explosions.
    for (auto it = bursts_.begin(); it != bursts_.end();) {
        const float age = now - it->start;
        const float life = it->kind == kExplosion ? 3.2f : 0.45f;
        // Finished bursts are removed here. One dated more than a second ahead of the clock goes
        // too, which covers a game clock that has been set back.
        if (age > life || age < -1) {
            it = bursts_.erase(it);
            continue;
        }
        // Made from the place and the start, which do not change, so the pieces fly the same way
        // from frame to frame while two bursts differ.
        const float seed = it->at.x * 3.1f + it->at.z * 1.7f + it->start;
        if (it->kind == kSparks) {
            const float t = age / life;
            sprite(m, it->at, 0.9f * it->size * (1 - t), {1, 0.95f, 0.8f, 1 - t}, true, R, U);
            for (int i = 0; i < 14; ++i) {
                const float a = hashf(seed + i) * 2 * kPi, e = hashf(seed + i * 1.3f) * 1.2f - 0.2f;
                const Vec3 dir{std::cos(a) * std::cos(e), std::sin(e), std::sin(a) * std::cos(e)};
                const float sp = (3 + 4 * hashf(seed + i * 2.1f)) * it->size;
                // Plain throwing motion: 4.9 is half of gravity's 9.8, so over its life of 0.45
                // seconds a spark drops about 1 metre from its straight path.
                const Vec3 p = it->at + dir * (sp * age) + Vec3{0, -4.9f * age * age, 0};
                sprite(m, p, 0.12f * it->size, withAlpha(it->color, 1 - t), true, R, U);
            }
        } else {
            // A fireball that swells and burns out, then smoke that rises and spreads.
            const float fire = clamp(age / 0.7f, 0, 1);
            for (int i = 0; i < 22 && fire < 1; ++i) {
                const float a = hashf(seed + i) * 2 * kPi, e = hashf(seed + i * 0.7f) * 1.4f;
                const Vec3 dir{std::cos(a) * std::cos(e), std::sin(e), std::sin(a) * std::cos(e)};
                // The square root makes the ball swell fast and then slow down: a quarter of the
                // way through, the outer radius is already 0.6 + 1.6 = 2.2 of its final 3.8.
                const float rad = (0.6f + 3.2f * std::sqrt(fire)) * (0.5f + 0.5f * hashf(seed + i * 3.3f));
                const Color hot = fire < 0.3f ? Color{1, 0.95f, 0.7f, 1} : Color{1, 0.55f - fire * 0.3f, 0.12f, 1};
                sprite(m, it->at + dir * rad + Vec3{0, 0.5f, 0}, 2.4f * (1 - fire * 0.5f), withAlpha(hot, (1 - fire) * 0.9f), true, R, U);
            }
            for (int i = 0; i < 16; ++i) {
                // Puffs start between 0.15 and 0.65 seconds, as the fire dies. The fade is
                // measured over what is left of the burst's life, so a puff reaches zero just as
                // the burst is removed: one born at 0.2 is at half strength at age 1.7.
                const float born = 0.15f + hashf(seed + i * 5.1f) * 0.5f;
                const float s = age - born;
                if (s < 0) continue;
                const float a = hashf(seed + i * 1.9f) * 2 * kPi;
                const Vec3 drift{std::cos(a) * (1 + s), 1.5f + s * 1.6f, std::sin(a) * (1 + s)};
                const float fade = clamp(1 - s / (life - born), 0, 1);
                const float g = 0.18f + 0.12f * hashf(seed + i);
                sprite(m, it->at + drift, 1.6f + s * 1.8f, {g, g, g * 0.95f, 0.55f * fade}, false, R, U);
            }
        }
        ++it;
    }
    // Effects of the scene: magic in its own looks, explosions, and plain bursts.
    for (auto& e : f.effects) {
        // Runs from 0 to 1 over the duration, starting again for a looping effect and staying at 1
        // for the rest.
        const float phase = e.loop ? std::fmod(e.age, e.duration) / e.duration : clamp(e.age / e.duration, 0, 1);
        const Color c = e.color;
        const float seed = e.at.x + e.at.z * 7.0f;
        if (e.explosion) continue;  // drawn by its burst
        switch (e.style) {
        case 0: {  // flame: a column of fire licking upwards round the hands
            for (int i = 0; i < 26; ++i) {
                // Each sprite repeats its own climb, shifted by its hash, so the column looks
                // continuous. As p grows the circle narrows and the sprite shrinks, which draws
                // the flame to a point.
                const float p = std::fmod(e.age * 1.6f + hashf(seed + i), 1.0f);
                const float a = i * 2.4f + e.age * 3;
                const Vec3 at = e.at + Vec3{std::cos(a) * 0.5f * (1 - p), p * 2.6f - 0.6f, std::sin(a) * 0.5f * (1 - p)};
                sprite(m, at, 0.7f * (1 - p) + 0.2f, withAlpha(p < 0.3f ? Color{1, 0.9f, 0.5f, 1} : c, (1 - p) * 0.9f), true, R, U);
            }
            break;
        }
        case 1: {  // shards: bright splinters flung out ahead
            const Vec3 fwd = e.rot * Vec3::forward();
            for (int i = 0; i < 18; ++i) {
                const float p = std::fmod(e.age * 1.3f + hashf(seed + i * 1.1f), 1.0f);
                const Vec3 side = e.rot * Vec3{hashf(seed + i) * 2 - 1, hashf(seed + i * 2.3f) * 1.2f - 0.4f, 0};
                const Vec3 at = e.at + fwd * (p * 7) + side * (p * 1.5f);
                sprite(m, at, 0.35f, withAlpha(c, 1 - p), true, R, U);
                sprite(m, at - fwd * 0.3f, 0.22f, withAlpha({1, 1, 1, 1}, (1 - p) * 0.6f), true, R, U);
            }
            break;
        }
        case 2: {  // nova: rings running out along the ground
            for (int ring = 0; ring < 3; ++ring) {
                // The rings are a third of a cycle apart and run out twice in one duration, from a
                // radius of 0.5 to 6.5.
                const float p = std::fmod(phase * 2 + ring / 3.0f, 1.0f);
                const float rad = 0.5f + p * 6;
                for (int i = 0; i < 28; ++i) {
                    const float a = 2 * kPi * i / 28;
                    sprite(m, Vec3{e.at.x + std::cos(a) * rad, 0.3f, e.at.z + std::sin(a) * rad}, 0.6f, withAlpha(c, (1 - p) * 0.8f),
                           true, R, U);
                }
            }
            sprite(m, e.at, 1.6f, withAlpha(c, 0.7f), true, R, U);
            break;
        }
        case 3: {  // vortex: a whirl climbing round the hero
            for (int i = 0; i < 36; ++i) {
                const float p = i / 36.0f;
                // Three full turns from bottom to top, with the age turning the whole spiral.
                const float a = p * 6 * kPi + e.age * 7;
                const float rad = 0.4f + p * 1.8f;
                sprite(m, e.at + Vec3{std::cos(a) * rad, p * 3 - 0.8f, std::sin(a) * rad}, 0.45f, withAlpha(c, 0.85f - p * 0.5f), true,
                       R, U);
            }
            break;
        }
        case 4: {  // orbs circling and throwing off sparkles
            for (int i = 0; i < 6; ++i) {
                const float a = e.age * 4 + i * kPi / 3;
                const Vec3 at = e.at + Vec3{std::cos(a) * 1.3f, std::sin(e.age * 3 + i) * 0.3f, std::sin(a) * 1.3f};
                sprite(m, at, 0.6f, withAlpha(c, 0.95f), true, R, U);
                sprite(m, at, 0.25f, {1, 1, 1, 0.9f}, true, R, U);
                for (int k = 1; k < 5; ++k) {
                    // Four fainter copies follow each orb, each 0.18 radians further back and
                    // smaller, as a tail.
                    const float b = a - k * 0.18f;
                    sprite(m, e.at + Vec3{std::cos(b) * 1.3f, std::sin(e.age * 3 + i) * 0.3f, std::sin(b) * 1.3f}, 0.4f - k * 0.06f,
                           withAlpha(c, 0.6f - k * 0.12f), true, R, U);
                }
            }
            break;
        }
        case 5: {  // lightning: jagged bolts from the sky, redrawn every few hundredths
            // Changes 14 times a second. The bolt's points are hashed from this step and not from
            // the age, so the bolt holds its shape between jumps.
            const float flick = std::floor(e.age * 14);
            for (int bolt = 0; bolt < 3; ++bolt) {
                Vec3 p = e.at + Vec3{(hashf(flick + bolt) - 0.5f) * 3, 9, (hashf(flick * 1.3f + bolt) - 0.5f) * 3};
                const Vec3 target = e.at + Vec3{(hashf(flick + bolt * 7) - 0.5f) * 2, -0.8f, (hashf(flick + bolt * 3) - 0.5f) * 2};
                for (int s = 0; s < 12; ++s) {
                    // Going 1/12 of the way, then 1/11 of the rest and so on makes equal steps,
                    // and the last one covers the whole remainder and ends by the target. The
                    // jitter is sideways only, so the bolt always moves downwards.
                    const Vec3 next = lerp(p, target, 1.0f / (12 - s)) +
                                      Vec3{(hashf(flick + s + bolt * 13) - 0.5f) * 0.8f, 0, (hashf(flick * 2 + s) - 0.5f) * 0.8f};
                    for (int k = 0; k < 3; ++k) sprite(m, lerp(p, next, k / 3.0f), 0.35f, withAlpha(c, 0.95f), true, R, U);
                    p = next;
                }
            }
            sprite(m, e.at + Vec3{0, -0.6f, 0}, 2.5f, withAlpha(c, 0.6f), true, R, U);
            break;
        }
        case 6: {  // a pulsing shield of light
            const float pulse = 0.5f + 0.5f * std::sin(e.age * 10);
            for (int i = 0; i < 40; ++i) {
                const float a = hashf(seed + i) * 2 * kPi, el = hashf(seed + i * 1.7f) * kPi - kPi / 2;
                const Vec3 dir{std::cos(a) * std::cos(el), std::sin(el), std::sin(a) * std::cos(el)};
                sprite(m, e.at + dir * (1.6f + pulse * 0.3f), 0.5f, withAlpha(c, 0.5f + 0.4f * pulse), true, R, U);
            }
            break;
        }
        default: {  // dust, muzzle flashes, little bursts: puffs flying out and fading
            // A strong colour is drawn as small glowing puffs, a dull one as larger puffs that
            // grow like dust.
            const bool bright = std::max({c.r, c.g, c.b}) > 0.85f;
            for (int i = 0; i < 14; ++i) {
                // The golden angle, in radians, spreads the puffs round the circle without lining
                // them up.
                const float a = i * 2.39996f, el = std::sin(i * 1.7f) * 0.8f;
                const Vec3 dir{std::cos(a) * std::cos(el), std::sin(el) + 0.3f, std::sin(a) * std::cos(el)};
                sprite(m, e.at + dir * (0.2f + phase * 1.5f), bright ? 0.35f : 0.6f + phase, withAlpha(c, (1 - phase) * (bright ? 1 : 0.6f)),
                       bright, R, U);
            }
            if (bright) sprite(m, e.at, 0.8f * (1 - phase), withAlpha({1, 1, 0.9f, 1}, 1 - phase), true, R, U);
        }
        }
    }
    // Trails of Spinners and bullets.
    for (auto& [id, trail] : trails_) {
        std::size_t i = 0;
        for (auto& p : trail) {
            // 0 at the newest point and rising towards the tail, which makes the sprites smaller
            // and fainter.
            const float t = static_cast<float>(i++) / static_cast<float>(trail.size());
            sprite(m, p, 0.45f * (1 - t) + 0.08f, {0.45f, 0.9f, 1, 0.8f * (1 - t)}, true, R, U);
        }
    }
    // Lines (gun rays): a glowing string of sprites.
    for (auto& l : f.lines) {
        const float len = distance(l.a, l.b);
        // About one sprite for each 0.15 of length: a line of 1 metre gets 6 steps and so 7
        // sprites. Past 60 metres the limit of 400 is reached and the sprites stand farther apart.
        const int n = std::clamp(static_cast<int>(len / 0.15f), 2, 400);
        for (int i = 0; i <= n; ++i) sprite(m, lerp(l.a, l.b, static_cast<float>(i) / n), l.width * 4, withAlpha(l.color, 0.8f), true, R, U);
    }
    if (m.vertices.empty()) return;
    useProgram(sprite_);
    glUniformMatrix4fv(glGetUniformLocation(sprite_, "viewProj"), 1, GL_FALSE, f.viewProj.m.data());
    glEnable(GL_BLEND);
    // With this blend the shader's alpha decides only how much of the background stays, so glowing
    // and covering sprites can share one draw call.
    glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    glDepthMask(GL_FALSE);
    glDisable(GL_CULL_FACE);
    glBindVertexArray(sprites_.vao);
    glBindBuffer(GL_ARRAY_BUFFER, sprites_.vbo);
    // The buffer gets new storage each time, so the driver need not wait for last frame's sprites
    // to finish drawing.
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(m.vertices.size() * sizeof(Vertex)), m.vertices.data(), GL_STREAM_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(m.vertices.size()));
    ++drawCalls_;
    triangles_ += static_cast<long>(m.vertices.size() / 3);
    glDepthMask(GL_TRUE);
    glDisable(GL_BLEND);
}

void WorldPass::drawFlash(host::World& world, int width, int height) {
    // The hero's damage flash: his flash colour over the picture when he loses health, fading
    // at his flash speed.
    GameObject* hero = world.findWithTag("Player");
    auto* ps = hero ? hero->getComponent<PlayerScript>() : nullptr;
    // Real time, not game time, so the flash fades even when the game is slowed or paused. The
    // clamp keeps a long stall from ending it in one step.
    const float real = static_cast<float>(std::clamp(world.unscaledTime() - lastNow_, 0.0, 0.1));
    lastNow_ = world.unscaledTime();
    if (!ps) {
        // Marks the health as unknown, so that a hero who appears later with less health does not
        // start with a flash.
        lastHealth_ = -1;
        flash_ = 0;
        return;
    }
    if (lastHealth_ >= 0 && ps->currentHealth < lastHealth_) flash_ = 1;
    lastHealth_ = ps->currentHealth;
    // Takes away a share of what is left in each frame. With a flash speed of 5 at 60 frames a
    // second that is 5 / 60 * 0.6, or 5 per cent.
    flash_ *= 1 - std::min(1.0f, ps->flashSpeed * real * 0.6f);
    if (flash_ < 0.01f) return;
    const Color c = ps->flashColor;
    useProgram(flat_);
    // The hero's alpha is strengthened but held to 0.6, so the picture still shows through: an
    // alpha of 0.1 starts at 0.35.
    glUniform4f(glGetUniformLocation(flat_, "color"), c.r, c.g, c.b, std::min(0.6f, c.a * 3.5f) * flash_);
    glViewport(0, 0, width, height);
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glBindVertexArray(fullscreen_.vao);
    glDrawArrays(GL_TRIANGLES, 0, 3);
    glDisable(GL_BLEND);
}

void WorldPass::draw(host::Engine& engine, int width, int height) {
    if (!ready_) return;
    host::World& world = engine.world();
    triangles_ = drawCalls_ = 0;
    // Other drawing may have changed the GL program since the last frame, so the remembered one is
    // forgotten here and again at the end.
    current_ = 0;
    // Object ids and play counts belong to a scene, so what was remembered about the old one is
    // dropped before anything new is gathered.
    if (world.sceneGeneration != sceneSeen_) {
        sceneSeen_ = world.sceneGeneration;
        characters_.clear();
        bursts_.clear();
        trails_.clear();
        effectPlays_.clear();
        shake_ = 0;
    }
    Camera* cam = host::renderingCamera(world);
    if (!cam) {
        // Only the screens: their backdrop. With a camera the picture covers the whole window,
        // so the window is not cleared first (a full-window clear costs a software GL dearly).
        glBindFramebuffer(GL_FRAMEBUFFER, 0);
        glViewport(0, 0, width, height);
        glClearColor(0.53f, 0.70f, 0.88f, 1);
        glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
        drawFlash(world, width, height);
        return;
    }
    // A window bigger than the picture's budget gets the 3D picture drawn smaller and stretched
    // to it; the screens drawn over it stay at the window's size, so their text stays sharp.
    int sw = width, sh = height;
    if (quality_.maxPixels > 0 && static_cast<long>(width) * height > quality_.maxPixels) {
        // The root shares the reduction between both sides and keeps the shape: a budget of 518400
        // on a 1920 by 1080 window gives 0.5 and a picture of 960 by 540.
        const double k = std::sqrt(static_cast<double>(quality_.maxPixels) / (static_cast<double>(width) * height));
        sw = std::max(1, static_cast<int>(width * k)), sh = std::max(1, static_cast<int>(height * k));
    }
    const bool scaled = sw != width || sh != height;
    ensureTargets(sw, sh, scaled);
    // Chosen after ensureTargets(), which makes this framebuffer and may also drop the budget.
    // Zero is the window itself, and the size then goes back to the window's.
    const GLuint plainTarget = scaled && quality_.maxPixels > 0 ? sceneFbo_ : 0;
    if (!plainTarget) sw = width, sh = height;
    ensureCity(world);

    Frame f;
    f.world = &world;
    f.now = static_cast<float>(world.now());
    f.dt = world.deltaTime();
    f.width = width, f.height = height;
    const Transform& ct = cam->transform();
    f.camPos = ct.position();
    f.camRight = ct.right();
    f.camUp = ct.up();
    f.camFwd = ct.forward();
    // Comes before the jolt is worked out because it may raise the shake, and it measures
    // distances from the camera's unshaken place.
    gather(world, f);

    // Heavy blows and explosions shake the camera for a moment.
    shake_ = std::max(0.0f, shake_ - f.dt * 2.2f);
    // Squaring makes the shake die away gently: at 1 the camera moves by up to 0.35 metres along
    // each axis, at 0.5 by less than 0.09. Two unrelated speeds keep the path from looking like a
    // straight line.
    const float s = shake_ * shake_ * 0.35f;
    const Vec3 jolt = f.camRight * (std::sin(f.now * 71) * s) + f.camUp * (std::sin(f.now * 53 + 1.3f) * s);
    f.camPos += jolt;
    f.view = viewFrom(f.camPos, f.camRight, f.camUp, f.camFwd);
    // The shape comes from the window and not from the smaller picture, so rounding in the scaled
    // size does not distort the view.
    f.proj = perspective(cam->fieldOfView, static_cast<float>(width) / std::max(1, height), cam->nearPlane,
                         std::min(cam->farPlane, 700.0f));
    f.viewProj = f.proj * f.view;

    const bool shadows = quality_.shadowSize > 0 && shadowTex_;
    // Binds its own framebuffers and viewport, so it has to run before the picture's target is
    // bound below.
    if (shadows) shadowPass(f);

    glBindFramebuffer(GL_FRAMEBUFFER, targetSamples_ > 1 ? msFbo_ : plainTarget);
    glViewport(0, 0, sw, sh);
    // Cleared to the haze's colour. The stencil is cleared along with it, as drawCraters() counts
    // on finding zeros.
    glClearColor(haze_.x, haze_.y, haze_.z, 1);
    glClearStencil(0);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);

    // Makes the lit programs take this frame's values again at their first use.
    ++frameSerial_;
    f.shadows = shadows;
    glActiveTexture(GL_TEXTURE1);
    glBindTexture(GL_TEXTURE_2D, shadows ? shadowTex_ : 0);
    // Back to unit 0, so that later texture binds do not replace the shadow map on unit 1.
    glActiveTexture(GL_TEXTURE0);

    glEnable(GL_DEPTH_TEST);
    glDepthFunc(GL_LESS);
    // Every solid is wound one way (see geometry.h); the mirrored view makes that clockwise.
    glEnable(GL_CULL_FACE);
    glFrontFace(GL_CW);
    glCullFace(GL_BACK);
    glDisable(GL_BLEND);
    // Near things first and the road last, so that hidden surfaces fail the depth test before
    // they are shaded.
    scenePass(f, false);
    if (ground_.vao) drawCraters(f);
    drawSky(f);
    // After the sky, because these shapes write no depth and the sky would paint over them. For
    // the same reason the effects follow later still.
    if (!f.clear.empty()) {
        glEnable(GL_BLEND);
        glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
        glDepthMask(GL_FALSE);
        for (auto& sh : f.clear) {
            useLit(Surface::Plain, f, f.lightsReach(sh.center(), sh.radius()));
            drawMesh(*sh.mesh, sh.model, sh.color, sh.emissive);
        }
        glDepthMask(GL_TRUE);
        glDisable(GL_BLEND);
    }
    drawEffects(f);

    glDisable(GL_CULL_FACE);
    glFrontFace(GL_CCW);
    if (targetSamples_ > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, msFbo_);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, plainTarget);
        // Resolves the samples to one colour a pixel. GL requires both rectangles to be the same
        // size for this, so stretching is left to the next step.
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, sw, sh, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    if (plainTarget) {
        // Multisampled pixels cannot be stretched in one blit: they are resolved above first.
        glBindFramebuffer(GL_READ_FRAMEBUFFER, plainTarget);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
        glBlitFramebuffer(0, 0, sw, sh, 0, 0, width, height, GL_COLOR_BUFFER_BIT, GL_LINEAR);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    glViewport(0, 0, width, height);  // the screens are laid out over the whole window
    drawFlash(world, width, height);
    // Leaves the depth test off and no program or vertex array bound, so that whatever draws next
    // does not inherit this pass's state.
    glDisable(GL_DEPTH_TEST);
    glBindVertexArray(0);
    glUseProgram(0);
    current_ = 0;
}

}  // namespace sc::render
