/*
 * Turns collider geometry into a tiled Detour navigation mesh and walks agents over it with a
 * Detour crowd. Geometry comes from scene JSON in prepareScene() or from live objects in
 * rebuild(); both routes end in addShape(), whose triangles buildNavMesh() sorts into tiles.
 * sceneStarted() adopts the prepared mesh, which also recreates the query and the crowd, since
 * both are bound to one mesh. update() then places, steers and steps the agents and writes their
 * positions back. The component half records wishes in NavAgentState (destination, pending,
 * arrived), and the subsystem acts on them in its next update.
 */
#include "host/navigation.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <limits>

#include <nlohmann/json.hpp>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/DetourNavMeshQuery.h>
#include <recastnavigation/Recast.h>

#include "frame/services.h"
#include "host/content.h"
#include "host/engine.h"
#include "host/world.h"

namespace sc::host {

using nlohmann::json;

namespace {

// The initialiser runs for its side effect, handing over a factory at static initialisation; the
// constant itself is not read here.
const bool kRegistered [[maybe_unused]] = registerSubsystem([] { return std::make_unique<Navigation>(); });

// Capacity of the crowd; place() fails for agents beyond it and they stay where they are.
constexpr int kMaxAgents = 512;
// Side of a tile in cells, not counting the border that buildTile() adds around it.
constexpr int kTileCells = 64;
// With 64 cells to a tile this caps the grid at 32 by 32 tiles, 1024 in all, so tile numbers need
// at most 10 bits.
constexpr float kMaxCellsAcross = 2048;
constexpr int kQueryNodes = 4096;
// An agent closer than this to its goal (or within its stopping distance) has arrived.
constexpr float kArriveDistance = 0.1f;
// Targets that drift less than this from the last planned one only move the path's end.
constexpr float kReplanDistance = 2.0f;
// A destination further than this from the mesh (sideways) cannot be walked to.
constexpr float kTargetReach = 4.0f;

// ------------------------------------------------------------------------------ placement maths

// A 3x4 affine matrix: rotation and scale in the first three columns, translation in the last.
struct Affine {
    // Starts as the identity, which is what the scene roots are given as their parent.
    float m[3][4] = {{1, 0, 0, 0}, {0, 1, 0, 0}, {0, 0, 1, 0}};

    // The columns are the scaled axes after rotation, so a point is scaled first, then rotated,
    // then moved.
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
    // Applies `o` first, then this one, so parent * child gives the child's world matrix. The
    // bottom row is taken as 0 0 0 1, which is why only the last column picks up this matrix's own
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
    // Both this and `heights` are borrowed: the vectors have to outlive the addShape() call that
    // reads them.
    const std::vector<Vec3>* meshVertices = nullptr;
    int rows = 0, cols = 0;
    float cell = 1;
    const std::vector<float>* heights = nullptr;
};

// A box of half extents `h` around `c` in the collider's frame; faces wound outwards.
void addBox(NavGeometry& g, const Affine& w, Vec3 c, Vec3 h) {
    // The bits of a corner's index choose its sides: bit 0 is +x, bit 1 is +y, bit 2 is +z, so
    // corner 5 (binary 101) is +x, -y, +z.
    Vec3 p[8];
    for (int i = 0; i < 8; ++i)
        p[i] = w.apply({c.x + (i & 1 ? h.x : -h.x), c.y + (i & 2 ? h.y : -h.y), c.z + (i & 4 ? h.z : -h.z)});
    const Vec3 mid = w.apply(c);
    // Each face lists its corners in order around its edge, so corners 0,1,2 and 0,2,3 of the list
    // make two triangles that cover it.
    static const int faces[6][4] = {{0, 2, 6, 4}, {1, 5, 7, 3}, {0, 4, 5, 1}, {2, 3, 7, 6}, {0, 1, 3, 2}, {4, 6, 7, 5}};
    for (auto& f : faces)
        for (int t = 0; t < 2; ++t) {
            Vec3 a = p[f[0]], b = p[f[1 + t]], d = p[f[2 + t]];
            const Vec3 n = cross(b - a, d - a);
            // A normal pointing towards the middle of the box means inward winding, so two corners
            // are swapped. Testing in world space also handles a negative scale, which mirrors the
            // box. Recast takes a triangle as walkable by its upward normal, so a top face wound
            // inwards would not count as ground.
            if (dot(n, (a + b + d) / 3.0f - mid) < 0) std::swap(b, d);
            g.addTriangle(a, b, d);
        }
}

// Triangles whose winding the content may have either way are turned to face up.
void addUpward(NavGeometry& g, Vec3 a, Vec3 b, Vec3 c) {
    // The y part of the cross product tells whether the face looks up or down; a floor left facing
    // down would be marked unwalkable.
    if (cross(b - a, c - a).y < 0) std::swap(b, c);
    g.addTriangle(a, b, c);
}

// Appends one collider to `g` in world space. Unusable mesh or height data adds nothing and is not
// an error.
void addShape(NavGeometry& g, const Affine& w, const SolidShape& s) {
    switch (s.shape) {
    // `size` is the full extent, while addBox() wants half of it.
    case ShapeKind::Box: addBox(g, w, s.center, s.size * 0.5f); break;
    // Round shapes stand in the mesh as their bounding boxes: close enough for walking around.
    case ShapeKind::Sphere: addBox(g, w, s.center, {s.radius, s.radius, s.radius}); break;
    // A capsule is never shorter than its two round ends: height 0.5 with radius 0.5 gives a half
    // height of 0.5, not 0.25.
    case ShapeKind::Capsule: addBox(g, w, s.center, {s.radius, std::max(s.height / 2, s.radius), s.radius}); break;
    case ShapeKind::Mesh:
        // The vertices are a plain list with three per triangle and no index; one or two left over
        // at the end are ignored.
        if (s.meshVertices)
            for (std::size_t i = 0; i + 2 < s.meshVertices->size(); i += 3)
                addUpward(g, w.apply(s.center + (*s.meshVertices)[i]), w.apply(s.center + (*s.meshVertices)[i + 1]),
                          w.apply(s.center + (*s.meshVertices)[i + 2]));
        break;
    case ShapeKind::Heightfield: {
        // Row-major heights, the first sample at the collider's centre, columns along x, rows along z.
        if (!s.heights || s.rows < 2 || s.cols < 2 || s.heights->size() != std::size_t(s.rows) * std::size_t(s.cols)) break;
        auto at = [&](int r, int c) {
            return w.apply(s.center + Vec3{c * s.cell, (*s.heights)[std::size_t(r) * std::size_t(s.cols) + std::size_t(c)], r * s.cell});
        };
        // Each cell is split along the diagonal from (r, c) to (r+1, c+1), so 3 by 3 samples give
        // 4 cells and 8 triangles.
        for (int r = 0; r + 1 < s.rows; ++r)
            for (int c = 0; c + 1 < s.cols; ++c) {
                addUpward(g, at(r, c), at(r + 1, c), at(r + 1, c + 1));
                addUpward(g, at(r, c), at(r + 1, c + 1), at(r, c + 1));
            }
        break;
    }
    }
}

// ------------------------------------------------------------------------------ scene files

Vec3 vec(const json& o, const char* key, Vec3 fallback) {
    // All or nothing: a wrong length or a single element that is not a number gives the whole
    // fallback, never a partly read vector.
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
    // The order has to match the values of ShapeKind, because the index is cast straight to it.
    static const char* names[] = {"Box", "Sphere", "Capsule", "Mesh", "Heightfield"};
    auto it = c.find("shape");
    if (it == c.end()) return ShapeKind::Box;
    // Clamping keeps the cast within the five known kinds: 9 becomes 4 and -1 becomes 0. An
    // unknown name falls through to Box.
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
    std::ifstream in(contentDir + "/layers.json");
    if (!in) return out;
    // Exceptions are off here, so malformed text gives a discarded value that is neither array nor
    // object, and the table stays empty.
    json j = json::parse(in, nullptr, false);
    if (j.is_object() && j.contains("layers")) j = j["layers"];
    // Entries that are not strings are skipped but still use up their number: in ["a", null, "b"],
    // "b" is layer 2.
    if (j.is_array()) {
        for (std::size_t i = 0; i < j.size(); ++i)
            if (j[i].is_string()) out[j[i].get<std::string>()] = static_cast<int>(i);
    } else if (j.is_object()) {
        for (auto& [k, v] : j.items())
            if (v.is_number_integer()) out[k] = v.get<int>();
    }
    return out;
}

// The running engine's option wins; the compiled-in directory serves when there is no engine or
// the option is empty.
std::string contentDirOf() {
    Engine* e = Engine::currentOrNull();
    return e && !e->options().contentDir.empty() ? e->options().contentDir : std::string(SC_CONTENT_DIR);
}

// An object entry with its template (and its template's template) folded in.
struct Entry {
    json placement;  // position, rotation, scale, active, layer
    // These point into the scene's or a template's JSON rather than copying it, so those documents
    // must stay alive and unchanged while the entry is used.
    std::vector<const json*> components;
    std::vector<const json*> children;
};

// The template is folded before the object's own keys, so the object overrides placement key by
// key, while components and children add up with the template's first. The depth limit stops
// templates that refer to each other in a circle. Without a Content, template names are ignored.
void fold(const json& o, Entry& e, Content* content, int depth) {
    if (depth < 8 && content && o.contains("template") && o["template"].is_string())
        if (const ObjectTemplate* t = content->findTemplate(o["template"].get<std::string>())) fold(t->description(), e, content, depth + 1);
    for (const char* k : {"position", "rotation", "scale", "active", "layer"})
        if (o.contains(k)) e.placement[k] = o[k];
    if (auto it = o.find("components"); it != o.end() && it->is_array())
        for (auto& c : *it) e.components.push_back(&c);
    if (auto it = o.find("children"); it != o.end() && it->is_array())
        for (auto& c : *it) e.children.push_back(&c);
}

using LayerTable = std::map<std::string, int, std::less<>>;

void walkJson(const json& o, const Affine& parent, bool dynamicAbove, const NavSettings& settings, Content* content,
              const LayerTable& layers, NavGeometry& g, int depth) {
    // The limit also ends a template whose child uses that same template: fold() starts counting
    // from 0 for every object, so it would not notice.
    if (!o.is_object() || depth > 64) return;
    Entry e;
    e.placement = json::object();
    fold(o, e, content, 0);
    if (!flag(e.placement, "active", true)) return;  // inactive objects take no part
    // Missing keys give no offset, no turn and scale 1. Children receive this matrix as their
    // parent.
    const Affine world = parent * Affine::trs(vec(e.placement, "position", {}), Quat::euler(vec(e.placement, "rotation", {})),
                                              vec(e.placement, "scale", {1, 1, 1}));
    bool dynamic = dynamicAbove, agent = false;
    // The whole list is scanned before any collider is added, because a RigidBody or NavAgent may
    // be listed after the Collider it rules out.
    for (auto* c : e.components) {
        const std::string kind = c->value("kind", "");
        dynamic |= kind == "RigidBody";
        agent |= kind == "NavAgent";
    }
    // An object without a layer is on layer 0. An unknown layer name becomes -1 instead, so that
    // it is not mistaken for layer 0.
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
            // `verts` and `heights` last for one turn of the loop, which is long enough because
            // addShape() copies what it needs before returning.
            std::vector<Vec3> verts;
            if (auto it = c->find("meshVertices"); it != c->end() && it->is_array())
                for (auto& v : *it)
                    if (v.is_array() && v.size() == 3) verts.push_back({v[0].get<float>(), v[1].get<float>(), v[2].get<float>()});
            s.meshVertices = &verts;
            // A missing count becomes 0, which addShape() turns away since a heightfield needs at
            // least 2 by 2 samples.
            s.rows = static_cast<int>(num(*c, "heightRows", 0));
            s.cols = static_cast<int>(num(*c, "heightCols", 0));
            s.cell = num(*c, "heightCellSize", 1.0f);
            std::vector<float> heights;
            // A sample that is not a number counts as 0 instead of being dropped; otherwise the
            // count would no longer equal rows times columns and addShape() would refuse the whole
            // field.
            if (auto it = c->find("heights"); it != c->end() && it->is_array())
                for (auto& v : *it) heights.push_back(v.is_number() ? v.get<float>() : 0.0f);
            s.heights = &heights;
            addShape(g, world, s);
        }
    // `dynamic` passes down, since whatever hangs from a moving body moves too and cannot be fixed
    // ground. Being an agent does not pass down; it excludes only the object's own colliders.
    for (auto* child : e.children) walkJson(*child, world, dynamic, settings, content, layers, g, depth + 1);
}

// ------------------------------------------------------------------------------ live objects

void walkWorld(const GameObject& o, const Affine& parent, bool dynamicAbove, const NavSettings& settings, NavGeometry& g) {
    // The live counterpart of walkJson(). The two should apply the same rules on bodies, agents,
    // layers and triggers, or a mesh rebuilt in play would differ from the one prepared from the
    // file.
    if (!o.activeInHierarchy()) return;
    const Transform& t = o.transform();
    const Affine world = parent * Affine::trs(t.localPosition(), t.localRotation(), t.localScale());
    const bool dynamic = dynamicAbove || o.getComponent<RigidBody>() != nullptr;
    const bool agent = o.getComponent<NavAgent>() != nullptr;
    if (!dynamic && !agent && settings.layerWalkable(o.layer()))
        for (auto* c : o.getComponents<Collider>()) {
            // A CharacterController is also a Collider, but it belongs to something that walks, so
            // it must not become ground or an obstacle in the mesh.
            if (!c->live() || c->isTrigger || dynamic_cast<CharacterController*>(c)) continue;
            SolidShape s;
            s.shape = c->shape;
            s.center = c->center;
            s.size = c->size;
            s.radius = c->radius;
            s.height = c->height;
            s.meshVertices = &c->meshVertices;
            s.rows = c->heightRows;
            s.cols = c->heightCols;
            s.cell = c->heightCellSize;
            s.heights = &c->heights;
            addShape(g, world, s);
        }
    for (auto* child : o.children()) walkWorld(*child, world, dynamic, settings, g);
}

// ------------------------------------------------------------------------------ building

int ilog2(unsigned v) {
    // Rounds down: 8 gives 3, 9 also gives 3, and both 0 and 1 give 0.
    int r = 0;
    while (v > 1) {
        v >>= 1;
        ++r;
    }
    return r;
}

unsigned nextPow2(unsigned v) {
    // The smallest power of two not below `v`: 5 gives 8, 8 stays 8, and 0 gives 1.
    unsigned p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Owns the Recast stages of one tile, so each early return in buildTile() frees whatever had been
// allocated by then. The free functions accept null for stages not reached.
struct TileBuild {
    // False switches off Recast's logging and timers.
    rcContext ctx{false};
    rcHeightfield* solid = nullptr;
    rcCompactHeightfield* chf = nullptr;
    rcContourSet* cset = nullptr;
    rcPolyMesh* pmesh = nullptr;
    rcPolyMeshDetail* dmesh = nullptr;
    ~TileBuild() {
        rcFreeHeightField(solid);
        rcFreeCompactHeightfield(chf);
        rcFreeContourSet(cset);
        rcFreePolyMesh(pmesh);
        rcFreePolyMeshDetail(dmesh);
    }
};

// One tile of the mesh; false when nothing walkable lies in it.
bool buildTile(const NavGeometry& g, const std::vector<int>& tris, rcConfig cfg, int tx, int ty, dtNavMesh& mesh,
               const NavSettings& s) {
    TileBuild b;
    // `cfg` is a copy, so its bounds can be narrowed to this tile. They are then widened by the
    // border, so that neighbouring tiles see the same geometry along their shared edge and meet
    // there. With cells of 0.25 and a border of 5 cells, a tile is 16 units wide and its box 18.5.
    const float tileWorld = cfg.tileSize * cfg.cs;
    cfg.bmin[0] += tx * tileWorld;
    cfg.bmin[2] += ty * tileWorld;
    cfg.bmax[0] = cfg.bmin[0] + tileWorld;
    cfg.bmax[2] = cfg.bmin[2] + tileWorld;
    cfg.bmin[0] -= cfg.borderSize * cfg.cs;
    cfg.bmin[2] -= cfg.borderSize * cfg.cs;
    cfg.bmax[0] += cfg.borderSize * cfg.cs;
    cfg.bmax[2] += cfg.borderSize * cfg.cs;

    b.solid = rcAllocHeightfield();
    if (!b.solid || !rcCreateHeightfield(&b.ctx, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return false;
    // Zero is Recast's unwalkable area. Triangles within the slope limit are marked next; steeper
    // ones stay at 0 but are still rasterised, so that walls block.
    std::vector<unsigned char> areas(tris.size() / 3, 0);
    // The whole vertex array is passed along with only this tile's triangles, so the indices need
    // no renumbering.
    const int nverts = static_cast<int>(g.verts.size() / 3);
    const int ntris = static_cast<int>(tris.size() / 3);
    rcMarkWalkableTriangles(&b.ctx, cfg.walkableSlopeAngle, g.verts.data(), nverts, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&b.ctx, g.verts.data(), nverts, tris.data(), areas.data(), ntris, *b.solid, cfg.walkableClimb))
        return false;
    // The order matters: this filter lets agents step over low obstacles such as kerbs and would
    // undo the ledge filter if it ran after it. The other two remove spans beside too deep a drop
    // and spans without headroom.
    rcFilterLowHangingWalkableObstacles(&b.ctx, cfg.walkableClimb, *b.solid);
    rcFilterLedgeSpans(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
    rcFilterWalkableLowHeightSpans(&b.ctx, cfg.walkableHeight, *b.solid);

    b.chf = rcAllocCompactHeightfield();
    if (!b.chf || !rcBuildCompactHeightfield(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid, *b.chf)) return false;
    // Shrinks the ground by the agent's radius, so that a path for its centre keeps its body off
    // the walls. It has to precede the distance field and the regions, which are computed from
    // what is left.
    if (!rcErodeWalkableArea(&b.ctx, cfg.walkableRadius, *b.chf)) return false;
    // rcBuildRegions() grows its regions from this field, so it must be built first.
    if (!rcBuildDistanceField(&b.ctx, *b.chf)) return false;
    if (!rcBuildRegions(&b.ctx, *b.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;
    b.cset = rcAllocContourSet();
    if (!b.cset || !rcBuildContours(&b.ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset)) return false;
    // No contours means no walkable ground in this tile, which is an ordinary result; the caller
    // just does not count the tile.
    if (b.cset->nconts == 0) return false;
    b.pmesh = rcAllocPolyMesh();
    if (!b.pmesh || !rcBuildPolyMesh(&b.ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh)) return false;
    b.dmesh = rcAllocPolyMeshDetail();
    if (!b.dmesh || !rcBuildPolyMeshDetail(&b.ctx, *b.pmesh, *b.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *b.dmesh))
        return false;
    // Detour stores vertex indices in 16 bits and reserves 0xffff, so a tile with that many
    // vertices cannot be encoded.
    if (b.pmesh->nverts == 0 || b.pmesh->npolys == 0 || b.pmesh->nverts >= 0xffff) return false;
    // Recast leaves the flags at 0, and Detour's default filter passes only polygons with some
    // flag set. Without this line no query would find any ground.
    for (int i = 0; i < b.pmesh->npolys; ++i) b.pmesh->flags[i] = b.pmesh->areas[i] == RC_WALKABLE_AREA ? 1 : 0;

    dtNavMeshCreateParams p{};
    p.verts = b.pmesh->verts;
    p.vertCount = b.pmesh->nverts;
    p.polys = b.pmesh->polys;
    p.polyAreas = b.pmesh->areas;
    p.polyFlags = b.pmesh->flags;
    p.polyCount = b.pmesh->npolys;
    p.nvp = b.pmesh->nvp;
    p.detailMeshes = b.dmesh->meshes;
    p.detailVerts = b.dmesh->verts;
    p.detailVertsCount = b.dmesh->nverts;
    p.detailTris = b.dmesh->tris;
    p.detailTriCount = b.dmesh->ntris;
    // These three are in world units, unlike their namesakes in `cfg`, which count cells.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    p.tileX = tx;
    p.tileY = ty;
    // The bounds come from the polygon mesh and not from `cfg`, because Recast has already taken
    // the border off them.
    rcVcopy(p.bmin, b.pmesh->bmin);
    rcVcopy(p.bmax, b.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return false;
    // With this flag the mesh owns `data` once addTile() succeeds. After a failure it is still
    // ours, hence the dtFree() below.
    if (dtStatusFailed(mesh.addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        return false;
    }
    return true;
}

}  // namespace

// ------------------------------------------------------------------------------ public helpers

bool NavSettings::layerWalkable(int number) const {
    // An empty list means that every layer is walkable, not that none is.
    return walkableLayers.empty() || std::find(walkableLayers.begin(), walkableLayers.end(), number) != walkableLayers.end();
}

void NavGeometry::addTriangle(Vec3 a, Vec3 b, Vec3 c) {
    // `verts` holds three floats per vertex, so 9 floats mean that the next index is 3. Vertices
    // are not shared between triangles.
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

// The tiles' data goes with the mesh, since each tile was added with DT_TILE_FREE_DATA.
NavMeshData::~NavMeshData() { dtFreeNavMesh(mesh); }

NavSettings readNavSettings(const json& scene, const std::string& contentDir) {
    // If the settings are missing or of the wrong type at any level, the defaults are returned as
    // they are.
    NavSettings s;
    if (!scene.is_object()) return s;
    auto st = scene.find("settings");
    if (st == scene.end() || !st->is_object()) return s;
    auto nav = st->find("navigation");
    if (nav == st->end() || !nav->is_object()) return s;
    // The lower limits keep the later divisions into cells meaningful: neither radius nor height
    // can reach zero.
    s.agentRadius = std::max(0.05f, num(*nav, "agentRadius", s.agentRadius));
    s.agentHeight = std::max(0.1f, num(*nav, "agentHeight", s.agentHeight));
    s.agentClimb = std::max(0.0f, num(*nav, "agentClimb", s.agentClimb));
    s.agentSlope = std::clamp(num(*nav, "agentSlope", s.agentSlope), 0.0f, 89.0f);
    // Zero means that buildNavMesh() derives the cell size from the agent's radius.
    s.cellSize = std::max(0.0f, num(*nav, "cellSize", 0));
    if (auto it = nav->find("walkableLayers"); it != nav->end() && it->is_array()) {
        const LayerTable layers = readLayerTable(contentDir);
        for (auto& l : *it) {
            if (l.is_number_integer()) s.walkableLayers.push_back(l.get<int>());
            else if (l.is_string()) {
                // An unknown name is stored as -1 and not skipped: a list holding only unknown
                // names would otherwise end up empty and so allow every layer.
                auto found = layers.find(l.get<std::string>());
                s.walkableLayers.push_back(found == layers.end() ? -1 : found->second);
            }
        }
    }
    return s;
}

NavGeometry gatherGeometry(const json& scene, const NavSettings& settings) {
    NavGeometry g;
    Engine* engine = Engine::currentOrNull();
    // Without an engine there is no Content, so objects contribute only what they state themselves
    // and nothing from their templates.
    Content* content = engine ? &engine->content() : nullptr;
    const LayerTable layers = readLayerTable(contentDirOf());
    if (auto it = scene.find("objects"); it != scene.end() && it->is_array())
        for (auto& o : *it) walkJson(o, Affine{}, false, settings, content, layers, g, 0);
    return g;
}

NavGeometry gatherGeometry(World& world, const NavSettings& settings) {
    NavGeometry g;
    for (auto* root : world.roots()) walkWorld(*root, Affine{}, false, settings, g);
    return g;
}

// Returns null when there are no triangles, when Detour refuses the grid, or when no tile has
// walkable ground; callers take null as having no mesh.
std::shared_ptr<NavMeshData> buildNavMesh(const NavGeometry& g, const NavSettings& s) {
    if (g.tris.empty()) return nullptr;
    rcConfig cfg{};
    // Two cells per agent radius by default: radius 0.5 gives cells 0.25 wide and 0.125 high.
    cfg.cs = s.cellSize > 0 ? s.cellSize : std::max(0.05f, s.agentRadius / 2);
    cfg.ch = std::max(0.02f, cfg.cs / 2);
    rcCalcBounds(g.verts.data(), static_cast<int>(g.verts.size() / 3), cfg.bmin, cfg.bmax);
    // Flat ground alone would give a box without any height; the margin leaves room below it and
    // an agent's height above it.
    cfg.bmin[1] -= 1;
    cfg.bmax[1] += s.agentHeight + 1;
    // Huge grounds get coarser cells, so that a level never takes long to load.
    const float extent = std::max(cfg.bmax[0] - cfg.bmin[0], cfg.bmax[2] - cfg.bmin[2]);
    // For example, 4096 units at 0.25 would be 16384 cells across, so the cell becomes 2 wide and
    // 1 high. This has to come before the limits below, which are counted in cells.
    if (extent / cfg.cs > kMaxCellsAcross) {
        cfg.cs = extent / kMaxCellsAcross;
        cfg.ch = std::max(0.02f, cfg.cs / 2);
    }
    cfg.walkableSlopeAngle = s.agentSlope;
    // Rounding goes to the cautious side: height and radius up, climb down. With cells 0.125 high,
    // a climb of 0.4 is 3.2 cells and counts as 3.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    // Outline edges longer than 12 world units are split; the division turns that into cells.
    cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = kTileCells;
    // Erosion also eats inwards from the outer edge of the tile's box, so the border must be wider
    // than the radius or the tile's own ground would shrink at every seam.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;

    int gw = 0, gh = 0;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gw, &gh);
    // Geometry thinner than one cell still makes one tile, never an empty grid to index into.
    const int tw = std::max(1, (gw + kTileCells - 1) / kTileCells), th = std::max(1, (gh + kTileCells - 1) / kTileCells);
    // A 32-bit polygon reference is shared between a salt, the tile and the polygon. Keeping tile
    // and polygon at 22 bits leaves the 10 salt bits that Detour insists on. For example, 20 by 20
    // tiles are 400, rounded up to 512: 9 bits for tiles, and 13 bits, or 8192 polygons, for each
    // tile.
    const int tileBits = std::min(ilog2(nextPow2(static_cast<unsigned>(tw * th))), 14);
    const int polyBits = 22 - tileBits;
    const float tileWorld = kTileCells * cfg.cs;

    auto data = std::make_shared<NavMeshData>();
    data->settings = s;
    data->mesh = dtAllocNavMesh();
    dtNavMeshParams params{};
    // This must be the same corner that buildTile() counts its tiles from, or Detour would look
    // for them in the wrong place.
    rcVcopy(params.orig, cfg.bmin);
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    if (!data->mesh || dtStatusFailed(data->mesh->init(&params))) return nullptr;

    // Each triangle goes to every tile its footprint (with the tile border) touches.
    std::vector<std::vector<int>> buckets(static_cast<std::size_t>(tw * th));
    // In world units; without this margin a tile would lack the triangles that lie only in its
    // border.
    const float border = cfg.borderSize * cfg.cs;
    for (std::size_t t = 0; t < g.tris.size(); t += 3) {
        float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
        float hi[2] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
        for (int k = 0; k < 3; ++k) {
            const float* v = &g.verts[static_cast<std::size_t>(g.tris[t + static_cast<std::size_t>(k)]) * 3];
            lo[0] = std::min(lo[0], v[0]);
            hi[0] = std::max(hi[0], v[0]);
            lo[1] = std::min(lo[1], v[2]);
            hi[1] = std::max(hi[1], v[2]);
        }
        // With tiles of 16 and a border of 1.25, a triangle from x = 10 to 15 reaches 16.25 and so
        // goes to tiles 0 and 1. Clamping catches triangles at the outer edge, where the margin
        // gives -1 or one tile too many.
        const int x0 = std::clamp(static_cast<int>(std::floor((lo[0] - border - cfg.bmin[0]) / tileWorld)), 0, tw - 1);
        const int x1 = std::clamp(static_cast<int>(std::floor((hi[0] + border - cfg.bmin[0]) / tileWorld)), 0, tw - 1);
        const int z0 = std::clamp(static_cast<int>(std::floor((lo[1] - border - cfg.bmin[2]) / tileWorld)), 0, th - 1);
        const int z1 = std::clamp(static_cast<int>(std::floor((hi[1] + border - cfg.bmin[2]) / tileWorld)), 0, th - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                auto& b = buckets[static_cast<std::size_t>(z * tw + x)];
                // Only the three indices are copied; the vertices stay shared in `g`.
                b.insert(b.end(), g.tris.begin() + static_cast<long>(t), g.tris.begin() + static_cast<long>(t) + 3);
            }
    }
    for (int z = 0; z < th; ++z)
        for (int x = 0; x < tw; ++x) {
            const auto& b = buckets[static_cast<std::size_t>(z * tw + x)];
            if (b.empty()) continue;
            // A tile that yields nothing leaves a gap in the mesh, and the build carries on with
            // the others.
            if (buildTile(g, b, cfg, x, z, *data->mesh, s)) ++data->tiles;
        }
    if (data->tiles == 0) return nullptr;
    // The const pointer is needed: Detour's getTile() by index is public only in its const form.
    const dtNavMesh* cmesh = data->mesh;
    // This walks all slots, which were rounded up to a power of two, so unused ones without a
    // header are skipped.
    for (int i = 0; i < cmesh->getMaxTiles(); ++i)
        if (const dtMeshTile* tile = cmesh->getTile(i); tile && tile->header) data->polygons += tile->header->polyCount;
    return data;
}

// ------------------------------------------------------------------------------ the subsystem

Navigation::Navigation() = default;

Navigation::~Navigation() {
    // The agents may outlive the subsystem. Clearing the owner keeps their destructors from
    // calling remove() on an object that is gone; the state itself still belongs to the agent.
    for (NavAgent* a : agents_)
        if (a && a->agent) {
            a->agent->owner = nullptr;
            a->agent->crowdIndex = -1;
        }
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
}

// `sceneJson` must point to a json value. The result is a PreparedNavigation for sceneStarted(),
// or empty on null or an exception, for instance when a component is not an object.
std::any Navigation::prepareScene(const void* sceneJson) {
    if (!sceneJson) return {};
    try {
        const json& scene = *static_cast<const json*>(sceneJson);
        PreparedNavigation out;
        out.settings = readNavSettings(scene, contentDirOf());
        out.mesh = buildNavMesh(gatherGeometry(scene, out.settings), out.settings);
        return out;
    } catch (const std::exception&) {
        return {};  // a scene that reached here has been checked; build from its objects instead
    }
}

void Navigation::sceneStarted(World&, std::any& prepared) {
    // Casting by pointer gives null for an empty value instead of throwing; the scene then starts
    // with default settings and no mesh.
    auto* p = std::any_cast<PreparedNavigation>(&prepared);
    settings_ = p ? p->settings : NavSettings{};
    adopt(p ? p->mesh : nullptr);
    // Nothing walkable in the file: objects added in code may still make some ground.
    meshWanted_ = !mesh_;
}

void Navigation::sceneEnding(World&) {
    adopt(nullptr);
    settings_ = {};
    // If the next scene brings no mesh, the first update() that has agents will build one.
    meshWanted_ = true;
}

void Navigation::rebuild(World& world) { rebuild(world, settings_); }

void Navigation::rebuild(World& world, const NavSettings& settings) {
    // Cleared before the build, so a world without walkable ground is tried once and not again in
    // every frame.
    meshWanted_ = false;
    // The other overload passes `settings_` itself, so here it may be assigned to itself.
    settings_ = settings;
    adopt(buildNavMesh(gatherGeometry(world, settings), settings));
}

void Navigation::adopt(std::shared_ptr<NavMeshData> mesh) {
    mesh_ = std::move(mesh);
    resetCrowd();
}

void Navigation::resetCrowd() {
    // The indices belong to the crowd about to be freed. With -1, update() places each agent
    // again, and place() plans again towards a destination not yet reached.
    for (NavAgent* a : agents_)
        if (a) a->agent->crowdIndex = -1;
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
    crowd_ = nullptr;
    query_ = nullptr;
    if (!mesh_) return;
    query_ = dtAllocNavMeshQuery();
    crowd_ = dtAllocCrowd();
    const float maxRadius = std::max(2.0f, mesh_->settings.agentRadius * 4);
    if (!query_ || dtStatusFailed(query_->init(mesh_->mesh, kQueryNodes)) || !crowd_ ||
        !crowd_->init(kMaxAgents, maxRadius, mesh_->mesh)) {
        // Query and crowd exist together or not at all, which is why other methods can test just
        // one of them.
        dtFreeCrowd(crowd_);
        dtFreeNavMeshQuery(query_);
        crowd_ = nullptr;
        query_ = nullptr;
        return;
    }
    // Medium-quality avoidance: a crowd of two hundred stays within a couple of milliseconds.
    dtObstacleAvoidanceParams avoid = *crowd_->getObstacleAvoidanceParams(0);
    avoid.adaptiveDivs = 5;
    avoid.adaptiveRings = 2;
    avoid.adaptiveDepth = 3;
    // Set 0 is the one paramsOf() selects through obstacleAvoidanceType.
    crowd_->setObstacleAvoidanceParams(0, &avoid);
}

// Building waits until update() finds an agent, so a world without agents does not pay for a mesh
// here.
void Navigation::ensureMesh(World& world) {
    if (!meshWanted_) return;
    rebuild(world);
}

std::optional<Vec3> Navigation::nearestPoint(Vec3 p, float reach) const {
    if (!query_) return std::nullopt;
    // Half extents of the search box: `reach` sideways and twice that up and down.
    const float ext[3] = {reach, reach * 2, reach};
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    float out[3];
    const float pos[3] = {p.x, p.y, p.z};
    // Detour reports success even when the box holds no polygon, so the reference has to be
    // checked as well.
    if (dtStatusFailed(query_->findNearestPoly(pos, ext, &filter, &ref, out)) || !ref) return std::nullopt;
    return Vec3{out[0], out[1], out[2]};
}

// Adding twice does nothing. The state outlives remove(), so an agent that is switched off and on
// keeps its destination. `slot` is its index in `agents_` and lets remove() find it without a
// search.
void Navigation::add(NavAgent* a) {
    if (!a->agent) a->agent = new NavAgentState;
    NavAgentState& s = *a->agent;
    if (s.owner == this) return;
    s.owner = this;
    s.slot = agents_.size();
    s.crowdIndex = -1;
    s.wrote = false;
    agents_.push_back(a);
}

void Navigation::remove(NavAgent* a) {
    if (!a->agent || a->agent->owner != this) return;
    NavAgentState& s = *a->agent;
    if (crowd_ && s.crowdIndex >= 0) crowd_->removeAgent(s.crowdIndex);
    s.crowdIndex = -1;
    if (s.slot < agents_.size() && agents_[s.slot] == a) {
        // The entry is blanked, not erased, because update() may be going through the list by
        // index; sweep() closes the gap once that is over.
        agents_[s.slot] = nullptr;
        ++holes_;
    }
    s.owner = nullptr;
    s.slot = static_cast<std::size_t>(-1);
    sweep();
}

void Navigation::sweep() {
    // `walking_` is non-zero while update() runs its loops. Moving entries then could make it skip
    // an agent or visit one twice.
    if (walking_ || !holes_) return;
    std::size_t out = 0;
    for (NavAgent* a : agents_)
        if (a) {
            // The slot has to follow the agent to its new index, or a later remove() would not
            // find it there.
            a->agent->slot = out;
            agents_[out++] = a;
        }
    agents_.resize(out);
    holes_ = 0;
}

namespace {
dtCrowdAgentParams paramsOf(const NavAgent& a) {
    dtCrowdAgentParams p{};
    // The floors keep a component with zero or negative values from giving the crowd an agent
    // without size or with negative speed.
    p.radius = std::max(0.05f, a.radius);
    p.height = std::max(0.1f, a.height);
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    p.maxSpeed = std::max(0.0f, a.speed);
    // The ranges grow with the agent: radius 0.5 looks 6 units around for neighbours and 15 units
    // along its path for shortcuts.
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    return p;
}

// Ignores height, since arrival is judged on the ground plane.
float flatDistance(const float* a, Vec3 b) { return std::hypot(a[0] - b.x, a[2] - b.z); }
}  // namespace

// Puts an agent into the crowd at the nearest point of the mesh; `query_` and `crowd_` must exist.
// False leaves crowdIndex at -1, so the next update tries again.
bool Navigation::place(NavAgent& a) {
    NavAgentState& s = *a.agent;
    const Vec3 p = a.transform().position();
    const float pos[3] = {p.x, p.y, p.z};
    // Radius 0.5 searches 1.5 units sideways, and height 2 searches 4 units up and down.
    const float r = std::max(0.05f, a.radius) * 2 + 0.5f;
    const float ext[3] = {r, std::max(a.height, 1.0f) * 2, r};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query_->findNearestPoly(pos, ext, crowd_->getFilter(0), &ref, nearest)) || !ref) return false;
    const dtCrowdAgentParams params = paramsOf(a);
    const int idx = crowd_->addAgent(nearest, &params);
    // Addition fails when the crowd is full; the message is logged once, not in every frame that
    // tries again.
    if (idx < 0) {
        if (!warnedFull_) app::log("navigation: more than " + std::to_string(kMaxAgents) + " agents; the rest stand still");
        warnedFull_ = true;
        return false;
    }
    s.crowdIndex = idx;
    s.written = Vec3{nearest[0], nearest[1], nearest[2]};
    // The object itself has not been moved yet. Until settle() does that, update() must not
    // compare positions, or the snap to the mesh would look like an outside push.
    s.wrote = false;
    // A new crowd agent has no target, so a journey still under way needs a full plan.
    if (s.hasDestination && !s.arrived) request(a, true);
    return true;
}

void Navigation::request(NavAgent& a, bool full) {
    NavAgentState& s = *a.agent;
    // Cleared whatever the outcome, so that an unreachable target is not searched for again in
    // each frame.
    s.pending = false;
    dtCrowdAgent* ag = crowd_->getEditableAgent(s.crowdIndex);
    if (!ag || !ag->active) return;
    const float target[3] = {s.destination.x, s.destination.y, s.destination.z};
    const float ext[3] = {kTargetReach, kTargetReach * 2, kTargetReach};
    dtPolyRef ref = 0;
    float nearest[3];
    const dtQueryFilter* filter = crowd_->getFilter(0);
    if (dtStatusFailed(query_->findNearestPoly(target, ext, filter, &ref, nearest)) || !ref) {
        crowd_->resetMoveTarget(s.crowdIndex);
        s.arrived = true;  // nowhere to go: stand still, no path
        return;
    }
    // A target that only drifted a little keeps the planned path and moves its end.
    if (!full && ag->targetState == DT_CROWDAGENT_TARGET_VALID && ag->corridor.getPathCount() > 0 &&
        std::hypot(nearest[0] - s.requested.x, nearest[2] - s.requested.z) < kReplanDistance &&
        ag->corridor.moveTargetPosition(nearest, query_, filter)) {
        // The corridor was changed behind the crowd's back, so the agent's own copies of the
        // target have to be brought into line.
        dtVcopy(ag->targetPos, ag->corridor.getTarget());
        ag->targetRef = ag->corridor.getLastPoly();
        return;
    }
    crowd_->requestMoveTarget(s.crowdIndex, ref, nearest);
    // Only a full plan sets this, so small drifts add up: a target moving 0.5 at a time is planned
    // afresh on the fourth step, at 2.0.
    s.requested = Vec3{nearest[0], nearest[1], nearest[2]};
}

// Slows down in time to stop at the stopping distance rather than overshoot it: the speed is
// capped by what the acceleration can still brake away over the straight stretch left.
void Navigation::brake(NavAgent& a, dtCrowdAgentParams& params) const {
    const NavAgentState& s = *a.agent;
    const dtCrowdAgent* ag = crowd_->getAgent(s.crowdIndex);
    // Corners come from the previous crowd step, as update() calls this before the next one.
    // Unless the single corner left is the path's end, the distance is not a straight line and the
    // speed stays uncapped.
    if (!ag || ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners != 1 ||
        !(ag->cornerFlags[0] & DT_STRAIGHTPATH_END))
        return;
    const float left = std::hypot(ag->cornerVerts[0] - ag->npos[0], ag->cornerVerts[2] - ag->npos[2]) - a.stoppingDistance;
    // From v² = 2ad: with acceleration 8 and 0.95 left, the cap is sqrt(16) = 4. The extra 0.05
    // keeps the cap above zero at the stopping distance itself, so the agent does not stall just
    // short of it.
    const float cap = std::sqrt(2 * params.maxAcceleration * std::max(left + 0.05f, 0.0f));
    params.maxSpeed = std::min(params.maxSpeed, cap);
}

void Navigation::settle(NavAgent& a, float dt) {
    NavAgentState& s = *a.agent;
    const dtCrowdAgent* ag = crowd_->getAgent(s.crowdIndex);
    if (!ag || !ag->active) return;
    Transform& t = a.transform();
    const Vec3 p{ag->npos[0], ag->npos[1], ag->npos[2]};
    t.setPosition(p);
    // Remembered so that the next update() can tell whether something else has moved the object
    // since.
    s.written = p;
    s.wrote = true;

    if (s.hasDestination && !s.arrived && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        // Only once the path's last corner is in sight is the distance left a straight line.
        float remaining = std::numeric_limits<float>::max();
        if (ag->ncorners == 0) remaining = 0;
        else if (ag->ncorners == 1 && (ag->cornerFlags[0] & DT_STRAIGHTPATH_END)) remaining = flatDistance(ag->cornerVerts, p);
        if (remaining <= std::max(a.stoppingDistance, kArriveDistance)) {
            // Drops the target so the crowd stops steering towards it; `arrived` then holds until
            // a different destination is set.
            crowd_->resetMoveTarget(s.crowdIndex);
            s.arrived = true;
        }
    }

    // Face the way it walks, turning at most angularSpeed degrees per second about world up.
    const float vx = ag->vel[0], vz = ag->vel[2];
    // Compares the squared speed, so below 0.1 units per second the agent keeps its facing; the
    // direction of so slow a movement is mostly jitter.
    if (a.angularSpeed > 0 && vx * vx + vz * vz > 0.01f) {
        const Vec3 f = t.forward();
        const float current = std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
        const float wanted = std::atan2(vx, vz) * 180.0f / 3.14159265f;
        // Takes the short way round: from 170 to -170 degrees is -340, which becomes 20.
        float diff = std::remainder(wanted - current, 360.0f);
        const float step = a.angularSpeed * dt;
        diff = std::clamp(diff, -step, step);
        // Multiplying from the left turns about the world's up axis and keeps any tilt the object
        // already has.
        if (diff != 0) t.setRotation(Quat::angleAxis(diff, Vec3::up()) * t.rotation());
    }
}

bool Navigation::hasPath(const NavAgent* a) const {
    const NavAgentState* s = a->agent;
    // Arriving ends the path, although the destination is still remembered.
    if (!s || !s->hasDestination || s->arrived) return false;
    if (s->pending) return crowd_ != nullptr || meshWanted_;  // planned on the next frame
    if (s->crowdIndex < 0 || !crowd_) return false;
    const dtCrowdAgent* ag = crowd_->getAgent(s->crowdIndex);
    return ag && ag->active && ag->targetState != DT_CROWDAGENT_TARGET_FAILED && ag->targetState != DT_CROWDAGENT_TARGET_NONE;
}

Vec3 Navigation::velocity(const NavAgent* a) const {
    const NavAgentState* s = a->agent;
    // An agent outside the crowd is not being moved by it, so its velocity is zero.
    if (!s || s->crowdIndex < 0 || !crowd_) return {};
    const dtCrowdAgent* ag = crowd_->getAgent(s->crowdIndex);
    if (!ag || !ag->active) return {};
    return {ag->vel[0], ag->vel[1], ag->vel[2]};
}

void Navigation::update(World& world, float dt) {
    // This comes before ensureMesh(), so a wanted mesh stays unbuilt while nobody would use it.
    if (agentCount() == 0) return;
    ensureMesh(world);
    if (!crowd_ || dt <= 0) return;  // frozen at time scale 0
    ++walking_;
    // The count is fixed for this frame: agents added during the loops land behind it and wait for
    // the next update.
    const std::size_t n = agents_.size();
    for (std::size_t i = 0; i < n; ++i) {
        NavAgent* a = agents_[i];
        if (!a) continue;
        NavAgentState& s = *a->agent;
        if (s.crowdIndex < 0) {
            if (!place(*a)) continue;
        } else if (s.wrote) {
            // Someone else moved the object (a push, a teleport): the agent goes with it.
            const Vec3 now = a->transform().position();
            // The tolerance absorbs rounding when the position is read back from the transform.
            if (distance(now, s.written) > 0.01f) {
                dtCrowdAgent* ag = crowd_->getEditableAgent(s.crowdIndex);
                const float p[3] = {now.x, now.y, now.z};
                if (std::hypot(now.x - s.written.x, now.z - s.written.z) < kReplanDistance &&
                    ag->corridor.movePosition(p, query_, crowd_->getFilter(0))) {
                    // A short move slides the agent along its corridor and keeps the path; the
                    // crowd's position must then follow the corridor's.
                    dtVcopy(ag->npos, ag->corridor.getPos());
                } else {
                    // Too far to slide: the agent leaves the crowd and enters it again where the
                    // object now is, with a new plan. If no ground is near, it stays out and is
                    // tried again next frame.
                    crowd_->removeAgent(s.crowdIndex);
                    s.crowdIndex = -1;
                    if (!place(*a)) continue;
                }
            }
        }
        // Rebuilt each frame, so changes to the component's fields take effect and the cap from
        // brake() lasts for one step only.
        dtCrowdAgentParams params = paramsOf(*a);
        brake(*a, params);
        crowd_->updateAgentParameters(s.crowdIndex, &params);
        // place() may already have made this request, in which case `pending` is clear and the
        // path is not planned twice.
        if (s.pending) request(*a, false);
    }
    crowd_->update(dt, nullptr);
    // The positions are written back after the crowd has moved everyone, so all agents are steered
    // from the same state.
    for (std::size_t i = 0; i < n; ++i)
        if (NavAgent* a = agents_[i]; a && a->agent->crowdIndex >= 0) settle(*a, dt);
    --walking_;
    sweep();
}

}  // namespace sc::host

// ------------------------------------------------------------------------------ the component

namespace sc {

namespace {
// Null when there is no current world, in which case an agent simply stays unregistered.
host::Navigation* navigationOf() {
    host::World* w = host::World::current();
    return w ? w->subsystem<host::Navigation>() : nullptr;
}
// Creates the state on first use, so a destination can be set before the agent is live.
NavAgentState& stateOf(NavAgent& a) {
    if (!a.agent) a.agent = new NavAgentState;
    return *a.agent;
}
}  // namespace

// The subsystem holds a raw pointer to this agent, so it has to let go before the state is
// deleted.
NavAgent::~NavAgent() {
    if (agent && agent->owner) agent->owner->remove(this);
    delete agent;
}

void NavAgent::setDestination(Vec3 target) {
    NavAgentState& s = stateOf(*this);
    // The same destination again (followers re-target every frame) changes nothing.
    if (s.hasDestination && distance(s.destination, target) < 1e-3f) return;
    // This only records the wish; planning happens in the next update(), so it also works before a
    // mesh or crowd exists.
    s.hasDestination = true;
    s.destination = target;
    s.pending = true;
    s.arrived = false;
}

// Gives the origin if no destination was ever set.
Vec3 NavAgent::destination() const { return agent ? agent->destination : Vec3{}; }

bool NavAgent::hasPath() const { return agent && agent->owner ? agent->owner->hasPath(this) : false; }

Vec3 NavAgent::velocity() const { return agent && agent->owner ? agent->owner->velocity(this) : Vec3{}; }

void NavAgent::onLiveChanged(bool live) {
    NavAgentState& s = stateOf(*this);
    if (live) {
        if (host::Navigation* nav = navigationOf()) nav->add(this);
        // The path was lost with the place in the crowd, so a remembered destination is planned
        // again from where the agent now stands.
        if (s.hasDestination) s.pending = true;
    } else if (s.owner) {
        s.owner->remove(this);
    }
}

void NavAgent::onDestroyed() {
    // remove() clears the owner, so the destructor that follows does not remove the agent a second
    // time.
    if (agent && agent->owner) agent->owner->remove(this);
}

}  // namespace sc
