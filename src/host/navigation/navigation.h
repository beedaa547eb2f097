// Room navigation: navigation meshes (geometry gathering and the Recast build in
// navmesh.h) and the crowd of agents on them. Uses frame/, core/, scene/ (templates named by a
// scene file, for its geometry, and the check it adds to a scene's) and, for now, engine/.
//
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
#include <future>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include <nlohmann/json_fwd.hpp>

#include "frame/components.h"
#include "host/core/subsystem.h"
#include "host/navigation/navmesh.h"

class dtNavMesh;
class dtNavMeshQuery;
class dtCrowd;
struct dtCrowdAgentParams;

namespace sc::host {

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
    // The ground changed shape (a crater): the mesh is built again from the live objects on a
    // worker and takes over kRebuildFrames frames later, waiting for the worker if it must, so
    // that a run plays the same every time. Builds start at most every kRebuildEvery frames (a
    // whole level's mesh is some tens of milliseconds of work); changes meanwhile are gathered
    // into the next one.
    void groundChanged() { groundChanged_ = true; }
    static constexpr long kRebuildFrames = 20;
    static constexpr long kRebuildEvery = 120;
    // The running scene's navigation, if any.
    static Navigation* current();
    const NavMeshData* mesh() const { return mesh_.get(); }
    // The nearest point on the mesh within `reach` metres, if any.
    std::optional<Vec3> nearestPoint(Vec3 p, float reach = 2.0f) const;
    // The corners of the shortest walkable path from `from` to `to` (both snapped onto the mesh
    // within `reach`), ending at the snapped goal; empty when either end is off the mesh. When
    // the goal cannot be reached the path ends as close to it as the mesh allows.
    std::vector<Vec3> findPath(Vec3 from, Vec3 to, float reach = 4.0f) const;

    void add(NavAgent* a);
    void remove(NavAgent* a);
    bool hasPath(const NavAgent* a) const;
    Vec3 velocity(const NavAgent* a) const;
    std::size_t agentCount() const { return agents_.size() - holes_; }

private:
    void ensureMesh(World& world);
    void rebuildChanged(World& world);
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
    bool groundChanged_ = false;
    std::future<std::shared_ptr<NavMeshData>> rebuilding_;
    long rebuiltAt_ = 0;   // the frame the mesh being built takes over
    long nextBuild_ = 0;   // the first frame another build may start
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
