// Navigation: a Recast mesh per scene, built from the scene's static colliders, and the agents
// that walk on it through DetourCrowd.
//
// The mesh is built from every solid collider that does not move by physics (no rigid body on its
// object or above it, not a character controller, not on an object with an agent) and lies on a
// walkable layer. A scene's file may tune the build under "settings":
//
//   "settings": {"navigation": {"agentRadius": 0.5, "agentHeight": 2, "agentClimb": 0.4,
//                               "agentSlope": 45, "cellSize": 0.25, "walkableLayers": ["Default"]}}
//
// Without "walkableLayers" every layer counts. Scenes loaded from files get their mesh while they
// are prepared (on the loading thread for background loads); objects built in code get one the
// first time an agent needs it, or through `rebuild`.
#pragma once

#include <any>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "frame/components.h"
#include "host/subsystem.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
struct dtCrowdAgentParams;

namespace sc::host {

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
// nullptr when there is nothing walkable.
std::shared_ptr<NavMeshData> buildNavMesh(const NavGeometry& geometry, const NavSettings& settings);

class Navigation : public Subsystem {
public:
    Navigation();
    ~Navigation() override;

    std::any prepareScene(const void* sceneJson) override;
    void sceneStarted(World& world, std::any& prepared) override;
    void sceneEnding(World& world) override;
    void update(World& world, float dt) override;
    int order() const override { return 10; }

    // Builds the mesh again from the live objects (code-built levels, tests, benchmarks).
    void rebuild(World& world);
    void rebuild(World& world, const NavSettings& settings);
    void adopt(std::shared_ptr<NavMeshData> mesh);
    const NavMeshData* mesh() const { return mesh_.get(); }
    // The nearest point on the mesh within `reach` metres, if any.
    std::optional<Vec3> nearestPoint(Vec3 p, float reach = 2.0f) const;

    void add(NavAgent* a);
    void remove(NavAgent* a);
    bool hasPath(const NavAgent* a) const;
    Vec3 velocity(const NavAgent* a) const;
    std::size_t agentCount() const { return agents_.size() - holes_; }

private:
    void ensureMesh(World& world);
    void resetCrowd();
    bool place(NavAgent& a);
    void request(NavAgent& a, bool full);
    void settle(NavAgent& a, float dt);
    void brake(NavAgent& a, dtCrowdAgentParams& params) const;
    void sweep();

    std::shared_ptr<NavMeshData> mesh_;
    NavSettings settings_;  // the running scene's
    bool meshWanted_ = true;  // no mesh built for the running scene yet
    dtNavMeshQuery* query_ = nullptr;
    dtCrowd* crowd_ = nullptr;
    std::vector<NavAgent*> agents_;
    std::size_t holes_ = 0;
    int walking_ = 0;
    bool warnedFull_ = false;
};

}  // namespace sc::host

namespace sc {

// Engine side of one NavAgent.
struct NavAgentState {
    host::Navigation* owner = nullptr;
    std::size_t slot = static_cast<std::size_t>(-1);
    int crowdIndex = -1;          // -1: not on the mesh (switched off, or no mesh under it)
    bool hasDestination = false;
    Vec3 destination{};
    bool pending = false;          // a new destination waits for the next update
    bool arrived = false;
    Vec3 requested{};              // the target of the last full path request
    Vec3 written{};                // where the agent last put its object
    bool wrote = false;
};

}  // namespace sc
