// Navigation meshes: the build settings a scene may give, the static geometry gathered from a
// scene file or the live objects, and the Recast/Detour mesh built from it. Plain data and
// functions with no world of their own, so that background loads build meshes on their thread.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "frame/math.h"

class dtNavMesh;

namespace sc::host {

class World;

struct NavSettings {
    float agentRadius = 0.5f;
    float agentHeight = 2.0f;
    float agentClimb = 0.4f;
    float agentSlope = 45.0f;  // degrees
    float cellSize = 0;        // 0: half the agent radius
    std::vector<int> walkableLayers;  // empty: all
    bool layerWalkable(int number) const;
};


// Triangles in world space, gathered from colliders.
struct NavGeometry {
    std::vector<float> verts;  // x, y, z per vertex
    std::vector<int> tris;     // three vertex indices per triangle
    std::size_t triangleCount() const { return tris.size() / 3; }
    void addTriangle(Vec3 a, Vec3 b, Vec3 c);
};

// A built mesh: shared between the loading thread that makes it and the game thread that uses it.
struct NavMeshData {
    NavMeshData() = default;
    ~NavMeshData();
    NavMeshData(const NavMeshData&) = delete;
    NavMeshData& operator=(const NavMeshData&) = delete;
    dtNavMesh* mesh = nullptr;
    NavSettings settings;
    int tiles = 0;
    int polygons = 0;
    int tilesBuilt = 0;  // of `tiles`, those built rather than carried over from an earlier build
    // What the tiles were built from, so that the next build of changed geometry (a crater)
    // builds again only the tiles whose triangles changed and copies the others: the build's
    // configuration, and for every place in the tile grid a key of the triangles it was given.
    std::uint64_t configKey = 0;
    std::vector<std::uint64_t> tileKeys;
};

// What a scene's preparation hands to its start: the settings, and the mesh if anything is walkable.
struct PreparedNavigation {
    NavSettings settings;
    std::shared_ptr<NavMeshData> mesh;
};

// Reads the scene's navigation settings; absent values keep their defaults. Layer names are
// looked up in the content folder's layers.json.
NavSettings readNavSettings(const nlohmann::json& scene, const std::string& contentDir);
// The static colliders of a scene file, templates included.
NavGeometry gatherGeometry(const nlohmann::json& scene, const NavSettings& settings);
// The static colliders of the live objects of a world.
NavGeometry gatherGeometry(World& world, const NavSettings& settings);
// The same, in two halves: the colliders are copied now, on the game thread, and the returned
// call turns the copies into triangles on any thread, while the game goes on.
std::function<NavGeometry()> snapshotGeometry(World& world, const NavSettings& settings);
// The work of building a mesh for this geometry: the cells its triangles cover, once for each
// tile they reach. The shipped levels need a few million; a build is refused past the limit.
double navBuildCells(const NavGeometry& geometry, const NavSettings& settings);
constexpr double kMaxNavBuildCells = 50e6;
// nullptr when there is nothing walkable, or when the build would pass the limit above. Given
// the mesh built before from much the same geometry (read only, so the game may go on using
// it), the tiles whose triangles are the same are copied from it rather than built: the result
// is the mesh a build from nothing gives, byte for byte.
std::shared_ptr<NavMeshData> buildNavMesh(const NavGeometry& geometry, const NavSettings& settings,
                                          const NavMeshData* previous = nullptr);

// ---- baked meshes (navmesh_file.cpp)
// The key of what a mesh is built from: the triangles, the settings and Detour's format.
std::uint64_t navMeshKey(const NavGeometry& geometry, const NavSettings& settings);
// The file a mesh of that key is baked into, in the content folder's "navmesh" folder.
std::string navMeshFileName(std::uint64_t key);
bool writeNavMesh(const NavMeshData& mesh, std::uint64_t key, const std::string& file);
// The mesh baked into `file` for this key; nullptr when there is none, when it was baked from
// something else, or when the file is damaged.
std::shared_ptr<NavMeshData> readNavMesh(const std::string& file, std::uint64_t key, const NavSettings& settings);
// The mesh for a scene's geometry: baked where the content folder has it, else built.
std::shared_ptr<NavMeshData> loadOrBuildNavMesh(const NavGeometry& geometry, const NavSettings& settings,
                                                const std::string& contentDir);
// Bakes the mesh of every scene in the content folder into `outDir` (its "navmesh" folder when
// empty), removing the baked files no scene has any more; the names written, or a problem.
std::vector<std::string> bakeNavMeshes(const std::string& contentDir, std::string outDir, std::string& problem);

// The content folder of the running engine (the source tree's when there is none).
std::string contentDirOf();

}  // namespace sc::host
