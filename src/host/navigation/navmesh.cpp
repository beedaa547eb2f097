// Building a tiled Recast/Detour navigation mesh from gathered triangles.
#include "host/navigation/navmesh.h"
#include "host/navigation/word_hash.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <fstream>
#include <map>
#include <sstream>
#include <limits>

#include <nlohmann/json.hpp>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshBuilder.h>
#include <recastnavigation/Recast.h>

#include "frame/services.h"
#include "host/core/world.h"
#include "host/scene/content.h"

namespace sc::host {

namespace {

// Turns a triangle soup into one Detour mesh, tile by tile. buildNavMesh derives a single rcConfig
// and tile grid from the geometry's bounds, sorts the triangles into per-tile buckets, then runs
// buildTile on each bucket that has any. The cost estimate and the bucketing share
// eachTriangleTile, so the limit is checked against the same triangle and tile pairs that get
// built. Grid, tile bounds and the Detour origin must all come from the same configuration, or
// tiles land in the wrong place.
constexpr int kTileCells = 64;
// Longest horizontal side in cells; with 64-cell tiles the grid stays within 32 by 32, or 1024
// tiles.
constexpr float kMaxCellsAcross = 2048;

// ------------------------------------------------------------------------------ building

int ilog2(unsigned v) {
    int r = 0;
    while (v > 1) {
        v >>= 1;
        ++r;
    }
    return r;
}

// Smallest power of two not below v: 15 gives 16, 16 stays 16, and 0 gives 1.
unsigned nextPow2(unsigned v) {
    unsigned p = 1;
    while (p < v) p <<= 1;
    return p;
}

// Owns the intermediate Recast results of one tile, so that every early return in buildTile frees
// whatever was allocated by then; the free functions accept null.
struct TileBuild {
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
    const float tileWorld = cfg.tileSize * cfg.cs;
    // cfg is a copy, still holding the whole grid's bounds; only x and z are narrowed to the tile,
    // and the vertical range stays shared.
    cfg.bmin[0] += tx * tileWorld;
    cfg.bmin[2] += ty * tileWorld;
    cfg.bmax[0] = cfg.bmin[0] + tileWorld;
    cfg.bmax[2] = cfg.bmin[2] + tileWorld;
    // The border lets erosion and regions see the neighbouring geometry, so edges of adjacent
    // tiles line up. The widened box must match cfg.width cells: with 0.25 cells and a border of
    // 5, 16 + 2 * 1.25 = 18.5 = 74 * 0.25.
    cfg.bmin[0] -= cfg.borderSize * cfg.cs;
    cfg.bmin[2] -= cfg.borderSize * cfg.cs;
    cfg.bmax[0] += cfg.borderSize * cfg.cs;
    cfg.bmax[2] += cfg.borderSize * cfg.cs;

    b.solid = rcAllocHeightfield();
    if (!b.solid || !rcCreateHeightfield(&b.ctx, *b.solid, cfg.width, cfg.height, cfg.bmin, cfg.bmax, cfg.cs, cfg.ch)) return false;
    // Zero is Recast's null area. Triangles too steep to walk keep it but are still rasterised, so
    // they block the space they fill.
    std::vector<unsigned char> areas(tris.size() / 3, 0);
    const int nverts = static_cast<int>(g.verts.size() / 3);
    const int ntris = static_cast<int>(tris.size() / 3);
    rcMarkWalkableTriangles(&b.ctx, cfg.walkableSlopeAngle, g.verts.data(), nverts, tris.data(), ntris, areas.data());
    if (!rcRasterizeTriangles(&b.ctx, g.verts.data(), nverts, tris.data(), areas.data(), ntris, *b.solid, cfg.walkableClimb))
        return false;
    // This filter can make spans walkable again, so it has to run before the ledge filter, which
    // would otherwise be overridden.
    rcFilterLowHangingWalkableObstacles(&b.ctx, cfg.walkableClimb, *b.solid);
    rcFilterLedgeSpans(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid);
    rcFilterWalkableLowHeightSpans(&b.ctx, cfg.walkableHeight, *b.solid);

    b.chf = rcAllocCompactHeightfield();
    if (!b.chf || !rcBuildCompactHeightfield(&b.ctx, cfg.walkableHeight, cfg.walkableClimb, *b.solid, *b.chf)) return false;
    // Pulls the walkable area back from walls and drops by the agent's radius, so that a path can
    // treat the agent as a point. It must come before the distance field and regions, which are
    // computed from what remains.
    if (!rcErodeWalkableArea(&b.ctx, cfg.walkableRadius, *b.chf)) return false;
    if (!rcBuildDistanceField(&b.ctx, *b.chf)) return false;
    if (!rcBuildRegions(&b.ctx, *b.chf, cfg.borderSize, cfg.minRegionArea, cfg.mergeRegionArea)) return false;
    b.cset = rcAllocContourSet();
    if (!b.cset || !rcBuildContours(&b.ctx, *b.chf, cfg.maxSimplificationError, cfg.maxEdgeLen, *b.cset)) return false;
    if (b.cset->nconts == 0) return false;
    b.pmesh = rcAllocPolyMesh();
    if (!b.pmesh || !rcBuildPolyMesh(&b.ctx, *b.cset, cfg.maxVertsPerPoly, *b.pmesh)) return false;
    b.dmesh = rcAllocPolyMeshDetail();
    if (!b.dmesh || !rcBuildPolyMeshDetail(&b.ctx, *b.pmesh, *b.chf, cfg.detailSampleDist, cfg.detailSampleMaxError, *b.dmesh))
        return false;
    // Detour indexes a tile's vertices with 16 bits, and 0xffff is reserved.
    if (b.pmesh->nverts == 0 || b.pmesh->npolys == 0 || b.pmesh->nverts >= 0xffff) return false;
    // Recast leaves the flags at zero, and Detour's default query filter passes only polygons with
    // a flag set, so without this no query would find them.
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
    // These three are in world units, unlike the cell counts of the same names in cfg.
    p.walkableHeight = s.agentHeight;
    p.walkableRadius = s.agentRadius;
    p.walkableClimb = s.agentClimb;
    p.tileX = tx;
    p.tileY = ty;
    // The polygon mesh's own bounds have the border already taken off, and its vertices are
    // relative to them; cfg.bmin would shift the tile by the border.
    rcVcopy(p.bmin, b.pmesh->bmin);
    rcVcopy(p.bmax, b.pmesh->bmax);
    p.cs = cfg.cs;
    p.ch = cfg.ch;
    p.buildBvTree = true;
    unsigned char* data = nullptr;
    int size = 0;
    if (!dtCreateNavMeshData(&p, &data, &size)) return false;
    // With this flag the mesh owns the data once the tile is added. When adding fails, ownership
    // stays here and the data must be freed.
    if (dtStatusFailed(mesh.addTile(data, size, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        return false;
    }
    return true;
}

}  // namespace

// Defined here because the header only forward-declares dtNavMesh. Freeing the mesh also frees the
// tile data handed over to it.
NavMeshData::~NavMeshData() { dtFreeNavMesh(mesh); }

namespace {

// The build's configuration for this geometry: cell sizes, bounds and the tile grid.
rcConfig configFor(const NavGeometry& g, const NavSettings& s) {
    rcConfig cfg{};
    // The default agent radius of 0.5 gives cells of 0.25, and a height step of 0.125 below.
    cfg.cs = s.cellSize > 0 ? s.cellSize : std::max(0.05f, s.agentRadius / 2);
    cfg.ch = std::max(0.02f, cfg.cs / 2);
    rcCalcBounds(g.verts.data(), static_cast<int>(g.verts.size() / 3), cfg.bmin, cfg.bmax);
    // Vertical slack keeps flat ground from having a box of no height, and leaves headroom for an
    // agent on the highest surface.
    cfg.bmin[1] -= 1;
    cfg.bmax[1] += s.agentHeight + 1;
    // Huge grounds get coarser cells, so that a level never takes long to load.
    const float extent = std::max(cfg.bmax[0] - cfg.bmin[0], cfg.bmax[2] - cfg.bmin[2]);
    if (extent / cfg.cs > kMaxCellsAcross) {
        // With 0.25 cells, a 1024-unit side would need 4096 cells, so the cell becomes 0.5. All
        // values in cells below depend on this and must be computed after it.
        cfg.cs = extent / kMaxCellsAcross;
        cfg.ch = std::max(0.02f, cfg.cs / 2);
    }
    cfg.walkableSlopeAngle = s.agentSlope;
    // Height and radius round up and climb rounds down, so rounding never lets an agent through a
    // tighter spot or up a higher step. With a 0.125 step, height 2 becomes 16 and climb 0.4
    // becomes 3, which is 0.375.
    cfg.walkableHeight = static_cast<int>(std::ceil(s.agentHeight / cfg.ch));
    cfg.walkableClimb = static_cast<int>(std::floor(s.agentClimb / cfg.ch));
    cfg.walkableRadius = static_cast<int>(std::ceil(s.agentRadius / cfg.cs));
    cfg.maxEdgeLen = static_cast<int>(12 / cfg.cs);
    cfg.maxSimplificationError = 1.3f;
    // Region areas count cells, so their world size grows with the cell size: 64 cells of 0.25
    // make 4 square units.
    cfg.minRegionArea = 8 * 8;
    cfg.mergeRegionArea = 20 * 20;
    cfg.maxVertsPerPoly = 6;
    cfg.tileSize = kTileCells;
    // The border must exceed the erosion radius, so that erosion from the field's outer rim stays
    // outside the tile proper.
    cfg.borderSize = cfg.walkableRadius + 3;
    cfg.width = cfg.tileSize + cfg.borderSize * 2;
    cfg.height = cfg.tileSize + cfg.borderSize * 2;
    cfg.detailSampleDist = cfg.cs * 6;
    cfg.detailSampleMaxError = cfg.ch;

    return cfg;
}

// The tile layout in world units: border here is a distance, while cfg.borderSize counts cells.
struct TileGrid {
    int tw = 1, th = 1;
    float tileWorld = 1, border = 0;
};

// Rounds partial tiles up: 100 cells across give (100 + 63) / 64 = 2 tiles.
TileGrid tileGrid(const rcConfig& cfg) {
    int gw = 0, gh = 0;
    rcCalcGridSize(cfg.bmin, cfg.bmax, cfg.cs, &gw, &gh);
    TileGrid t;
    // Geometry thinner than one cell still makes one tile, never an empty grid to index into.
    t.tw = std::max(1, (gw + kTileCells - 1) / kTileCells);
    t.th = std::max(1, (gh + kTileCells - 1) / kTileCells);
    t.tileWorld = kTileCells * cfg.cs;
    t.border = cfg.borderSize * cfg.cs;
    return t;
}

// Calls `visit(triangle, tileX, tileZ, cellsCovered)` for every tile that a triangle's footprint
// (with the tile border) reaches.
template <class Visit> void eachTriangleTile(const NavGeometry& g, const rcConfig& cfg, const TileGrid& t, Visit visit) {
    for (std::size_t tri = 0; tri < g.tris.size(); tri += 3) {
        float lo[2] = {std::numeric_limits<float>::max(), std::numeric_limits<float>::max()};
        float hi[2] = {std::numeric_limits<float>::lowest(), std::numeric_limits<float>::lowest()};
        for (int k = 0; k < 3; ++k) {
            const float* v = &g.verts[static_cast<std::size_t>(g.tris[tri + static_cast<std::size_t>(k)]) * 3];
            lo[0] = std::min(lo[0], v[0]);
            hi[0] = std::max(hi[0], v[0]);
            lo[1] = std::min(lo[1], v[2]);
            hi[1] = std::max(hi[1], v[2]);
        }
        // Tests the triangle's bounding rectangle, so a diagonal one may reach tiles it doesn't
        // cross. With tiles of 16, a border of 1.25 and the grid starting at 0, x from 17 to 20
        // gives tiles 0 to 1, since 15.75 falls in tile 0's border. Clamping is needed because the
        // border pushes triangles at the rim to index -1 or t.tw.
        const int x0 = std::clamp(static_cast<int>(std::floor((lo[0] - t.border - cfg.bmin[0]) / t.tileWorld)), 0, t.tw - 1);
        const int x1 = std::clamp(static_cast<int>(std::floor((hi[0] + t.border - cfg.bmin[0]) / t.tileWorld)), 0, t.tw - 1);
        const int z0 = std::clamp(static_cast<int>(std::floor((lo[1] - t.border - cfg.bmin[2]) / t.tileWorld)), 0, t.th - 1);
        const int z1 = std::clamp(static_cast<int>(std::floor((hi[1] + t.border - cfg.bmin[2]) / t.tileWorld)), 0, t.th - 1);
        for (int z = z0; z <= z1; ++z)
            for (int x = x0; x <= x1; ++x) {
                // The part of the footprint inside this tile and its border, in cells.
                const float tx0 = cfg.bmin[0] + x * t.tileWorld - t.border, tx1 = tx0 + t.tileWorld + 2 * t.border;
                const float tz0 = cfg.bmin[2] + z * t.tileWorld - t.border, tz1 = tz0 + t.tileWorld + 2 * t.border;
                // The extra cell makes a wall seen edge-on still count. In the example above with
                // 0.25 cells, tile 0 ends at 17.25 with its border, so the width is 0.25 / 0.25 +
                // 1 = 2 cells.
                const double w = std::max(0.0f, std::min(hi[0], tx1) - std::max(lo[0], tx0)) / cfg.cs + 1;
                const double h = std::max(0.0f, std::min(hi[1], tz1) - std::max(lo[1], tz0)) / cfg.cs + 1;
                visit(tri, x, z, w * h);
            }
    }
}

}  // namespace

// Overlapping triangles add up, because each is rasterised separately. Empty geometry returns
// first, as it has no bounds to compute.
double navBuildCells(const NavGeometry& g, const NavSettings& s) {
    if (g.tris.empty()) return 0;
    const rcConfig cfg = configFor(g, s);
    const TileGrid t = tileGrid(cfg);
    double cells = 0;
    eachTriangleTile(g, cfg, t, [&cells](std::size_t, int, int, double c) { cells += c; });
    return cells;
}

namespace {

using Key = WordHash<0x9e3779b97f4a7c15ull>;

// Everything a tile's build depends on besides its own triangles.
std::uint64_t configKeyOf(const rcConfig& cfg, const NavSettings& s, const TileGrid& grid, const dtNavMeshParams& params) {
    Key k;
    k.add(cfg);
    k.add(s.agentHeight);
    k.add(s.agentRadius);
    k.add(s.agentClimb);
    k.add(grid.tw);
    k.add(grid.th);
    k.add(params);
    return k.h | 1;  // never 0, the key of no mesh
}

// A tile's triangles, corners and all, in the order the build takes them.
// Two lanes, x and y in one and z in the other, so that the multiplies of a corner do not wait
// on each other: a crater's rebuild keys every tile of the level.
std::uint64_t tileKeyOf(const NavGeometry& g, const std::vector<int>& tris) {
    std::uint64_t a = 0x9e3779b97f4a7c15ull, b = 0xc2b2ae3d27d4eb4full;
    for (int v : tris) {
        std::uint32_t w[3];
        std::memcpy(w, &g.verts[static_cast<std::size_t>(v) * 3], sizeof w);
        a = (a ^ (static_cast<std::uint64_t>(w[0]) | static_cast<std::uint64_t>(w[1]) << 32)) * 0xff51afd7ed558ccdull;
        a ^= a >> 32;
        b = (b ^ w[2]) * 0xc4ceb9fe1a85ec53ull;
        b ^= b >> 32;
    }
    Key k;
    k.add(a);
    k.add(b);
    k.add(tris.size());
    return k.h | 1;
}

// A copy of the same tile of an earlier build, with its place in the grid; false when that build
// had no tile there.
bool copyTile(const dtNavMesh& from, int x, int z, dtNavMesh& to) {
    const dtMeshTile* tile = from.getTileAt(x, z, 0);
    if (!tile || !tile->header || !tile->data || tile->dataSize <= 0) return false;
    auto* data = static_cast<unsigned char*>(dtAlloc(tile->dataSize, DT_ALLOC_PERM));
    if (!data) return false;
    std::copy(tile->data, tile->data + tile->dataSize, data);
    if (dtStatusFailed(to.addTile(data, tile->dataSize, DT_TILE_FREE_DATA, 0, nullptr))) {
        dtFree(data);
        return false;
    }
    return true;
}

}  // namespace

std::shared_ptr<NavMeshData> buildNavMesh(const NavGeometry& g, const NavSettings& s, const NavMeshData* previous) {
    if (g.tris.empty()) return nullptr;
    const rcConfig cfg = configFor(g, s);
    const TileGrid grid = tileGrid(cfg);
    const int tw = grid.tw, th = grid.th;
    const int tileBits = std::min(ilog2(nextPow2(static_cast<unsigned>(tw * th))), 14);
    const int polyBits = 22 - tileBits;
    const float tileWorld = kTileCells * cfg.cs;

    auto data = std::make_shared<NavMeshData>();
    data->settings = s;
    data->mesh = dtAllocNavMesh();
    dtNavMeshParams params{};
    rcVcopy(params.orig, cfg.bmin);
    params.tileWidth = tileWorld;
    params.tileHeight = tileWorld;
    params.maxTiles = 1 << tileBits;
    params.maxPolys = 1 << polyBits;
    if (!data->mesh || dtStatusFailed(data->mesh->init(&params))) return nullptr;
    data->configKey = configKeyOf(cfg, s, grid, params);
    // The tiles of a build with everything else the same carry over where their triangles do.
    const bool carry = previous && previous->mesh && previous->configKey == data->configKey &&
                       previous->tileKeys.size() == static_cast<std::size_t>(tw * th);

    // Each triangle goes to every tile its footprint (with the tile border) touches, and the
    // cells it covers there are counted as `navBuildCells` counts them, in the same pass. What a
    // scene file could ask of the build is bounded (the checker holds scenes to this): past it
    // the scene gets no mesh rather than a load that never ends.
    std::vector<std::vector<int>> buckets(static_cast<std::size_t>(tw * th));
    double cells = 0;
    eachTriangleTile(g, cfg, grid, [&](std::size_t t, int x, int z, double c) {
        cells += c;
        if (cells > kMaxNavBuildCells) return;
        auto& b = buckets[static_cast<std::size_t>(z * tw + x)];
        b.insert(b.end(), g.tris.begin() + static_cast<long>(t), g.tris.begin() + static_cast<long>(t) + 3);
    });
    if (cells > kMaxNavBuildCells) return nullptr;
    data->tileKeys.assign(buckets.size(), 0);
    // Tiles are added in the same order either way, so that they take the same places (and
    // polygons the same references) as in a build from nothing.
    for (int z = 0; z < th; ++z)
        for (int x = 0; x < tw; ++x) {
            const std::size_t slot = static_cast<std::size_t>(z * tw + x);
            const auto& b = buckets[slot];
            if (b.empty()) continue;
            const std::uint64_t key = tileKeyOf(g, b);
            data->tileKeys[slot] = key;
            bool added;
            if (carry && previous->tileKeys[slot] == key) added = copyTile(*previous->mesh, x, z, *data->mesh);
            else if ((added = buildTile(g, b, cfg, x, z, *data->mesh, s))) ++data->tilesBuilt;
            if (added) ++data->tiles;
        }
    if (data->tiles == 0) return nullptr;
    const dtNavMesh* cmesh = data->mesh;
    for (int i = 0; i < cmesh->getMaxTiles(); ++i)
        if (const dtMeshTile* tile = cmesh->getTile(i); tile && tile->header) data->polygons += tile->header->polyCount;
    return data;
}

// The build is bounded when a scene is checked too, so that a scene the check passes loads in
// bounded time: the same limit the build itself refuses to pass.
namespace {
const bool kCheckRegistered [[maybe_unused]] = registerSceneCheck([](const nlohmann::json& scene, const std::string& contentDir) {
    SceneProblems problems;
    const NavSettings nav = readNavSettings(scene, contentDir);
    const double cells = navBuildCells(gatherGeometry(scene, nav), nav);
    if (cells > kMaxNavBuildCells) {
        std::ostringstream what;
        what << "expected walkable ground the navigation build can take (" << cells << " cells to rasterise, at most "
             << kMaxNavBuildCells << ")";
        problems.emplace_back("/objects", what.str());
    }
    return problems;
});
}  // namespace

}  // namespace sc::host
