// Navigation geometry: the triangles of every static, walkable collider, gathered from a scene
// file (templates included, so a background load needs no world) or from the live objects.
#include "host/navigation/navmesh.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <limits>

#include <nlohmann/json.hpp>

#include "frame/services.h"
#include "host/engine/engine.h"
#include "host/core/json_read.h"
#include "host/core/world.h"
#include "host/scene/content.h"

namespace sc::host {

using nlohmann::json;

namespace {

// ------------------------------------------------------------------------------ placement maths

// A 3x4 affine matrix: rotation and scale in the first three columns, translation in the last.
struct Affine {
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    // A point is scaled first, then rotated, then moved, because the columns are the scaled axes
    // after rotation. With no rotation, scale (2, 1, 1) and translation (10, 0, 0), the point (1,
    // 0, 0) lands at (12, 0, 0).
    static Affine trs(Vec3 t, Quat r, Vec3 s) {
        Affine a;
        const Vec3 cols[3] = {r * Vec3{s.x, 0, 0}, r * Vec3{0, s.y, 0}, r * Vec3{0, 0, s.z}};
        for (int j = 0; j < 3; ++j) {
            a.m[0][j] = cols[j].x;
            a.m[1][j] = cols[j].y;
            a.m[2][j] = cols[j].z;
        }
        a.m[0][3] = t.x;
        a.m[1][3] = t.y;
        a.m[2][3] = t.z;
        return a;
    }
    // The right-hand matrix acts first, so callers write parent * child. The missing bottom row
    // counts as 0 0 0 1, which is why the translation column starts from this matrix's own
    // translation.
    Affine operator*(const Affine& o) const {
        Affine r;
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 4; ++j) {
                float v = j == 3 ? m[i][3] : 0;
                for (int k = 0; k < 3; ++k) v += m[i][k] * o.m[k][j];
                r.m[i][j] = v;
            }
        return r;
    }
    Vec3 apply(Vec3 p) const {
        return {m[0][0] * p.x + m[0][1] * p.y + m[0][2] * p.z + m[0][3],
                m[1][0] * p.x + m[1][1] * p.y + m[1][2] * p.z + m[1][3],
                m[2][0] * p.x + m[2][1] * p.y + m[2][2] * p.z + m[2][3]};
    }
};

// What a collider contributes to the walkable world, whatever it was read from.
struct SolidShape {
    ShapeKind shape = ShapeKind::Box;
    Vec3 center{};
    Vec3 size{1, 1, 1};
    float radius = 0.5f, height = 2.0f;
    // Borrowed, like `heights`: the vectors belong to the caller and must live until addShape
    // returns. Null means there is no data, and addShape then adds nothing for that shape.
    const std::vector<Vec3>* meshVertices = nullptr;
    int rows = 0, cols = 0;
    float cell = 1;
    const std::vector<float>* heights = nullptr;
};

// A box of half extents `h` around `c` in the collider's frame; faces wound outwards.
void addBox(NavGeometry& g, const Affine& w, Vec3 c, Vec3 h) {
    // The bits of a corner's index choose its signs: 1 for +x, 2 for +y, 4 for +z. Corner 5 is
    // therefore +x, -y, +z, and the face table below relies on this numbering.
    Vec3 p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = w.apply({c.x + (i & 1 ? h.x : -h.x), c.y + (i & 2 ? h.y : -h.y), c.z + (i & 4 ? h.z : -h.z)});
    const Vec3 mid = w.apply(c);
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (auto& f : faces)
        for (int t = 0; t < 2; ++t) {
            // Splits the face into a fan from its first corner: corners 0, 1, 2 and then 0, 2, 3.
            Vec3 a = p[f[0]], b = p[f[1 + t]], d = p[f[2 + t]];
            const Vec3 n = cross(b - a, d - a);
            // The table's own order does not decide the winding; this test does, so mirrored
            // scales come out right too. For a box of half extents 1 at the origin, corners 2, 3,
            // 7 give the normal (0, -4, 0) on the top face, whose dot with the centroid offset is
            // -4, so two corners are swapped and the face points up.
            if (dot(n, (a + b + d) / 3.0f - mid) < 0) std::swap(b, d);
            g.addTriangle(a, b, d);
        }
}

// Triangles whose winding the content may have either way are turned to face up.
void addUpward(NavGeometry& g, Vec3 a, Vec3 b, Vec3 c) {
    // The slope test in the mesh build reads the normal's direction, so a floor wound downwards
    // would not count as walkable. Vertical triangles have a y of 0 here and keep their order.
    if (cross(b - a, c - a).y < 0) std::swap(b, c);
    g.addTriangle(a, b, c);
}

void addShape(NavGeometry& g, const Affine& w, const SolidShape& s) {
    switch (s.shape) {
    // `size` holds full extents, while addBox takes half extents.
    case ShapeKind::Box: addBox(g, w, s.center, s.size * 0.5f); break;
    // Round shapes stand in the mesh as their bounding boxes: close enough for walking around.
    case ShapeKind::Sphere: addBox(g, w, s.center, {s.radius, s.radius, s.radius}); break;
    // The height includes the round ends, so it cannot be less than the diameter: height 1 with
    // radius 0.8 gives a half height of 0.8, not 0.5.
    case ShapeKind::Capsule: addBox(g, w, s.center, {s.radius, std::max(s.height / 2, s.radius), s.radius}); break;
    case ShapeKind::Mesh:
        // The vertices are an unindexed list, three in a row to a triangle. Leftovers at the end
        // are dropped: 7 vertices make 2 triangles.
        if (s.meshVertices)
            for (std::size_t i = 0; i + 2 < s.meshVertices->size(); i += 3)
                addUpward(g, w.apply(s.center + (*s.meshVertices)[i]), w.apply(s.center + (*s.meshVertices)[i + 1]),
                          w.apply(s.center + (*s.meshVertices)[i + 2]));
        break;
    case ShapeKind::Heightfield: {
        // Row-major heights, the first sample at the collider's centre, columns along x, rows along z.
        if (!s.heights || s.rows < 2 || s.cols < 2 || s.heights->size() != std::size_t(s.rows) * std::size_t(s.cols)) break;
        auto at = [&](int r, int c) {
            // With 4 columns, row 2 and column 1 read index 9 and stand at x = 1 cell, z = 2 cells
            // from the centre, before the collider's transform is applied.
            return w.apply(s.center + Vec3{c * s.cell, (*s.heights)[std::size_t(r) * std::size_t(s.cols) + std::size_t(c)], r * s.cell});
        };
        // Each sample placed once, two rows at a time (a crater's rebuild triangulates the whole
        // ground again on the builder's thread).
        std::vector<Vec3> near(static_cast<std::size_t>(s.cols)), far(static_cast<std::size_t>(s.cols));
        for (int c = 0; c < s.cols; ++c) near[std::size_t(c)] = at(0, c);
        // At the top of the loop `near` holds row r already placed. A grid of 3 rows and 4 columns
        // gives 2 x 3 squares, so 12 triangles.
        for (int r = 0; r + 1 < s.rows; ++r) {
            for (int c = 0; c < s.cols; ++c) far[std::size_t(c)] = at(r + 1, c);
            for (std::size_t c = 0; c + 1 < std::size_t(s.cols); ++c) {
                // Both triangles share the diagonal from near[c] to far[c + 1], so the square has
                // no gap even when its four corners do not lie in one plane.
                addUpward(g, near[c], far[c], far[c + 1]);
                addUpward(g, near[c], far[c + 1], near[c + 1]);
            }
            // The row just placed becomes the near row of the next step; the old one is
            // overwritten there.
            near.swap(far);
        }
        break;
    }
    }
}

// ------------------------------------------------------------------------------ scene files

Vec3 vec(const json& o, const char* key, Vec3 fallback) {
    // All or nothing: a missing key, a wrong length or one entry that is not a number gives the
    // whole fallback, never a mix of both.
    auto it = o.find(key);
    if (it == o.end() || !it->is_array() || it->size() != 3) return fallback;
    for (auto& v : *it)
        if (!v.is_number()) return fallback;
    return {(*it)[0].get<float>(), (*it)[1].get<float>(), (*it)[2].get<float>()};
}

float num(const json& o, const char* key, float fallback) {
    auto it = o.find(key);
    return it != o.end() && it->is_number() ? it->get<float>() : fallback;
}

bool flag(const json& o, const char* key, bool fallback) {
    auto it = o.find(key);
    return it != o.end() && it->is_boolean() ? it->get<bool>() : fallback;
}

ShapeKind shapeOf(const json& c) {
    // The names must stay in the order of ShapeKind's values, since an index is cast straight to
    // the enum. Numbers are clamped to the same range, so 9 reads as 4, and an unknown name reads
    // as a box.
    static const char* names[] = {"Box", "Sphere", "Capsule", "Mesh", "Heightfield"};
    auto it = c.find("shape");
    if (it == c.end()) return ShapeKind::Box;
    if (it->is_number_integer()) return static_cast<ShapeKind>(std::clamp(it->get<int>(), 0, 4));
    if (it->is_string())
        for (int i = 0; i < 5; ++i)
            if (*it == names[i]) return static_cast<ShapeKind>(i);
    return ShapeKind::Box;
}

// Layer numbers by name, from layers.json: an object of names to numbers (perhaps under
// "layers") or a list of names in number order.
std::map<std::string, int, std::less<>> readLayerTable(const std::string& contentDir) {
    std::map<std::string, int, std::less<>> out;
    std::string text, why;
    std::vector<std::string> ignored;  // the layer file's own check reports its faults
    // Without a readable file the table is empty, and layer names then resolve to -1 in the
    // callers.
    if (!readRegularFile(contentDir + "/layers.json", text, why, kMaxContentFileBytes)) return out;
    auto parsed = parseJson(text, "layers.json", ignored);
    if (!parsed) return out;
    const json* j = &*parsed;
    if (j->is_object() && j->contains("layers")) j = &(*j)["layers"];
    if (j->is_array()) {
        // The position in the list is the number, so an entry that is not a string is skipped but
        // still uses up its place. In ["A", null, "B"], B is 2. A repeated name keeps its last
        // number.
        for (std::size_t i = 0; i < j->size() && i < 32; ++i)
            if ((*j)[i].is_string()) out[(*j)[i].get<std::string>()] = static_cast<int>(i);
    } else if (j->is_object()) {
        for (auto& [k, v] : j->items())
            if (fitsInt(v) && v.get<int>() >= 0 && v.get<int>() < 32) out[k] = v.get<int>();
    }
    return out;
}

}  // namespace

std::string contentDirOf() {
    Engine* e = Engine::currentOrNull();
    // The running engine's content directory wins; without an engine, or with an empty option, the
    // directory set at compile time is used.
    return e && !e->options().contentDir.empty() ? e->options().contentDir : std::string(SC_CONTENT_DIR);
}

namespace {

// An object entry with its template (and its template's template) folded in.
struct Entry {
    json placement;  // position, rotation, scale, active, layer
    // These point into the scene's JSON and the templates' descriptions, which must both stay
    // alive and unchanged while the entry is in use.
    std::vector<const json*> components;
    std::vector<const json*> children;
};

void fold(const json& o, Entry& e, Content* content, int depth) {
    // The template goes in first so that the object's own values can replace it below. The depth
    // limit also ends a chain of templates that name each other in a circle.
    if (depth < 8 && content && o.contains("template") && o["template"].is_string())
        if (const ObjectTemplate* t = content->findTemplate(o["template"].get<std::string>())) fold(t->description(), e, content, depth + 1);
    // Replaced key by key: a template with position [1, 0, 0] and scale [2, 2, 2] under an object
    // with position [5, 0, 0] gives position [5, 0, 0] and scale [2, 2, 2]. Components and
    // children are not replaced but added after the template's.
    for (const char* k : {"position", "rotation", "scale", "active", "layer"})
        if (o.contains(k)) e.placement[k] = o[k];
    if (auto it = o.find("components"); it != o.end() && it->is_array())
        for (auto& c : *it) e.components.push_back(&c);
    if (auto it = o.find("children"); it != o.end() && it->is_array())
        for (auto& c : *it) e.children.push_back(&c);
}

using LayerTable = std::map<std::string, int, std::less<>>;

// Folds the object's templates, places it under its parent, adds its colliders to `g` and then
// descends. walkWorld applies the same rules to live objects, so a change to what counts as
// walkable belongs in both.
void walkJson(const json& o, const Affine& parent, bool dynamicAbove, const NavSettings& settings, Content* content,
              const LayerTable& layers, NavGeometry& g, int depth) {
    if (!o.is_object() || depth > 64) return;
    Entry e;
    e.placement = json::object();
    fold(o, e, content, 0);
    if (!flag(e.placement, "active", true)) return;  // inactive objects take no part
    const Affine world = parent * Affine::trs(vec(e.placement, "position", {}), Quat::euler(vec(e.placement, "rotation", {})),
                                              vec(e.placement, "scale", {1, 1, 1}));
    // `dynamic` is handed down to the children, as they move with the body above them; `agent`
    // rules out just this object's own colliders. Both need the full component list read first,
    // since a RigidBody may be listed after the Collider.
    bool dynamic = dynamicAbove, agent = false;
    for (auto* c : e.components) {
        const std::string kind = c->value("kind", "");
        dynamic |= kind == "RigidBody";
        agent |= kind == "NavAgent";
    }
    int layer = 0;
    if (auto it = e.placement.find("layer"); it != e.placement.end()) {
        if (it->is_number_integer()) layer = it->get<int>();
        else if (it->is_string()) {
            auto found = layers.find(it->get<std::string>());
            layer = found == layers.end() ? -1 : found->second;
        }
    }
    if (!dynamic && !agent && settings.layerWalkable(layer))
        for (auto* c : e.components) {
            if (c->value("kind", "") != "Collider" || !flag(*c, "enabled", true) || flag(*c, "isTrigger", false)) continue;
            SolidShape s;
            s.shape = shapeOf(*c);
            s.center = vec(*c, "center", {});
            s.size = vec(*c, "size", {1, 1, 1});
            s.radius = num(*c, "radius", 0.5f);
            s.height = num(*c, "height", 2.0f);
            // Declared here rather than inside the branch that fills it, because the shape keeps a
            // pointer to it until addShape has run.
            std::vector<Vec3> verts;
            if (auto it = c->find("meshVertices"); it != c->end() && it->is_array())
                for (auto& v : *it)
                    if (v.is_array() && v.size() == 3) verts.push_back({v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
            s.meshVertices = &verts;
            s.rows = static_cast<int>(num(*c, "heightRows", 0));
            s.cols = static_cast<int>(num(*c, "heightCols", 0));
            s.cell = num(*c, "heightCellSize", 1.0f);
            std::vector<float> heights;
            // A bad height becomes 0 instead of being skipped: dropping it would shift the later
            // samples and break the match with rows x cols that addShape demands.
            if (auto it = c->find("heights"); it != c->end() && it->is_array())
                for (auto& v : *it) heights.push_back(v.is_number() ? v.get<float>() : 0.0f);
            s.heights = &heights;
            addShape(g, world, s);
        }
    for (auto* child : e.children) walkJson(*child, world, dynamic, settings, content, layers, g, depth + 1);
}

// ------------------------------------------------------------------------------ live objects

// A collider of the live world as the navigation sees it, with its own copy of its vertices and
// heights.
struct PlacedShape {
    Affine world;
    // Its two pointers stay null until triangulate sets them.
    SolidShape shape;
    std::vector<Vec3> meshVertices;
    std::vector<float> heights;
};

void walkWorld(const GameObject& o, const Affine& parent, bool dynamicAbove, const NavSettings& settings,
               std::vector<PlacedShape>& out) {
    if (!o.activeInHierarchy()) return;
    const Transform& t = o.transform();
    // Composed from local transforms in the same way as walkJson, so scene files and live objects
    // share one placement maths.
    const Affine world = parent * Affine::trs(t.localPosition(), t.localRotation(), t.localScale());
    const bool dynamic = dynamicAbove || o.getComponent<RigidBody>() != nullptr;
    const bool agent = o.getComponent<NavAgent>() != nullptr;
    if (!dynamic && !agent && settings.layerWalkable(o.layer()))
        for (auto* c : o.getComponents<Collider>()) {
            // A character controller is itself a kind of Collider, so it has to be filtered out by
            // type.
            if (!c->live() || c->isTrigger || dynamic_cast<CharacterController*>(c)) continue;
            PlacedShape& p = out.emplace_back();
            p.world = world;
            SolidShape& s = p.shape;
            s.shape = c->shape;
            s.center = c->center;
            s.size = c->size;
            s.radius = c->radius;
            s.height = c->height;
            s.rows = c->heightRows;
            s.cols = c->heightCols;
            s.cell = c->heightCellSize;
            // Vertices and heights can be large, so they are copied just for the shape kind that
            // reads them.
            if (s.shape == ShapeKind::Mesh) p.meshVertices = c->meshVertices;
            if (s.shape == ShapeKind::Heightfield) p.heights = c->heights;
        }
    for (auto* child : o.children()) walkWorld(*child, world, dynamic, settings, out);
}

NavGeometry triangulate(std::vector<PlacedShape>& shapes) {
    NavGeometry g;
    // Counted up front to reserve the arrays once; the count affects capacity, not the result.
    // Shapes other than meshes and heightfields become boxes of 12 triangles.
    std::size_t triangles = 0;
    for (const PlacedShape& p : shapes) {
        const SolidShape& s = p.shape;
        if (s.shape == ShapeKind::Heightfield && s.rows > 1 && s.cols > 1)
            triangles += 2 * std::size_t(s.rows - 1) * std::size_t(s.cols - 1);
        else if (s.shape == ShapeKind::Mesh) triangles += p.meshVertices.size() / 3;
        else triangles += 12;
    }
    g.verts.reserve(triangles * 9);
    g.tris.reserve(triangles * 3);
    for (PlacedShape& p : shapes) {
        // Set here and not in walkWorld, where the vector was still growing: a reallocation moves
        // its elements and would leave pointers to their members dangling.
        p.shape.meshVertices = &p.meshVertices;
        p.shape.heights = &p.heights;
        addShape(g, p.world, p.shape);
    }
    return g;
}

}  // namespace

// ------------------------------------------------------------------------------ public helpers

bool NavSettings::layerWalkable(int number) const {
    // An empty list means no restriction, not that nothing is walkable.
    return walkableLayers.empty() || std::find(walkableLayers.begin(), walkableLayers.end(), number) != walkableLayers.end();
}

void NavGeometry::addTriangle(Vec3 a, Vec3 b, Vec3 c) {
    // `verts` is a flat list of floats, three to a vertex: with 18 floats stored, the new corners
    // are numbers 6, 7 and 8. Corners are not shared between triangles.
    const int base = static_cast<int>(verts.size() / 3);
    for (Vec3 v : {a, b, c}) {
        verts.push_back(v.x);
        verts.push_back(v.y);
        verts.push_back(v.z);
    }
    tris.push_back(base);
    tris.push_back(base + 1);
    tris.push_back(base + 2);
}

NavSettings readNavSettings(const json& scene, const std::string& contentDir) {
    NavSettings s;
    if (!scene.is_object()) return s;
    auto st = scene.find("settings");
    if (st == scene.end() || !st->is_object()) return s;
    auto nav = st->find("navigation");
    if (nav == st->end() || !nav->is_object()) return s;
    s.agentRadius = std::max(0.05f, num(*nav, "agentRadius", s.agentRadius));
    s.agentHeight = std::max(0.1f, num(*nav, "agentHeight", s.agentHeight));
    s.agentClimb = std::max(0.0f, num(*nav, "agentClimb", s.agentClimb));
    s.agentSlope = std::clamp(num(*nav, "agentSlope", s.agentSlope), 0.0f, 89.0f);
    // 0 leaves the choice to the mesh build, which takes half the agent radius but at least 0.05:
    // radius 0.5 gives cells of 0.25.
    s.cellSize = std::max(0.0f, num(*nav, "cellSize", 0));
    if (auto it = nav->find("walkableLayers"); it != nav->end() && it->is_array()) {
        const LayerTable layers = readLayerTable(contentDir);
        for (auto& l : *it) {
            if (l.is_number_integer()) s.walkableLayers.push_back(l.get<int>());
            else if (l.is_string()) {
                auto found = layers.find(l.get<std::string>());
                // An unknown name is kept as -1 rather than dropped. If it were the list's sole
                // entry, dropping it would leave the list empty and make every layer walkable.
                s.walkableLayers.push_back(found == layers.end() ? -1 : found->second);
            }
        }
    }
    return s;
}

NavGeometry gatherGeometry(const json& scene, const NavSettings& settings) {
    NavGeometry g;
    Engine* engine = Engine::currentOrNull();
    // Without an engine there is no content to look templates up in, so objects contribute just
    // what the scene itself says.
    Content* content = engine ? &engine->content() : nullptr;
    const LayerTable layers = readLayerTable(contentDirOf());
    if (auto it = scene.find("objects"); it != scene.end() && it->is_array())
        for (auto& o : *it) walkJson(o, Affine{}, false, settings, content, layers, g, 0);
    return g;
}

// Takes the snapshot and triangulates it at once, so the direct and the deferred route give the
// same geometry.
NavGeometry gatherGeometry(World& world, const NavSettings& settings) { return snapshotGeometry(world, settings)(); }

std::function<NavGeometry()> snapshotGeometry(World& world, const NavSettings& settings) {
    // Shared ownership lets the returned function outlive this call and be copied cheaply, as
    // std::function requires a copyable callable.
    auto shapes = std::make_shared<std::vector<PlacedShape>>();
    for (auto* root : world.roots()) walkWorld(*root, Affine{}, false, settings, *shapes);
    // The live objects were read above, before returning. What runs later works on the copies
    // alone, so it can run on a worker while the world goes on changing.
    return [shapes] { return triangulate(*shapes); };
}

}  // namespace sc::host
