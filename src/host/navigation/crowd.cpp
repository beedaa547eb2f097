// The navigation subsystem: the running scene's mesh and the agents that walk on it through
// DetourCrowd.
#include "host/navigation/navigation.h"

#include <algorithm>
#include <cmath>
#include <fstream>
#include <map>
#include <limits>

#include <nlohmann/json.hpp>
#include <recastnavigation/DetourCommon.h>
#include <recastnavigation/DetourCrowd.h>
#include <recastnavigation/DetourNavMesh.h>
#include <recastnavigation/DetourNavMeshQuery.h>

#include "frame/services.h"
#include "host/core/background.h"
#include "host/engine/engine.h"
#include "host/core/world.h"

namespace sc::host {

using nlohmann::json;

namespace {

// Runs during static initialisation and hands over a factory for this subsystem. The constant
// exists only to make that call happen, hence the unused mark.
const bool kRegistered [[maybe_unused]] = registerSubsystem([] { return std::make_unique<Navigation>(); });

// The crowd gets this fixed capacity when it is created. Once it is full, addAgent returns a
// negative index, which place() handles.
constexpr int kMaxAgents = 512;
// Size of the node pool for path searches; a search that runs out of nodes can only return a
// partial path.
constexpr int kQueryNodes = 4096;
// An agent closer than this to its goal (or within its stopping distance) has arrived.
constexpr float kArriveDistance = 0.1f;
// Targets that drift less than this from the last planned one only move the path's end.
constexpr float kReplanDistance = 2.0f;
// A destination further than this from the mesh (sideways) cannot be walked to.
constexpr float kTargetReach = 4.0f;

}  // namespace

// ------------------------------------------------------------------------------ the subsystem

Navigation::Navigation() = default;

// Agents may outlive the subsystem, and they own their state objects. Clearing the owner keeps
// their later destruction from calling remove() on a subsystem that is gone.
Navigation::~Navigation() {
    for (NavAgent* a : agents_)
        if (a && a->agent) {
            a->agent->owner = nullptr;
            a->agent->crowdIndex = -1;
        }
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
}

// Results go into the returned value and no member is written, because a background load prepares
// its scene while the running one still uses this subsystem. An empty result makes sceneStarted
// fall back to default settings and a mesh built from the live objects.
std::any Navigation::prepareScene(const void* sceneJson) {
    if (!sceneJson) return {};
    try {
        const json& scene = *static_cast<const json*>(sceneJson);
        PreparedNavigation out;
        out.settings = readNavSettings(scene, contentDirOf());
        out.mesh = loadOrBuildNavMesh(gatherGeometry(scene, out.settings), out.settings, contentDirOf());
        return out;
    } catch (const std::exception&) {
        return {};  // a scene that reached here has been checked; build from its objects instead
    }
}

void Navigation::sceneStarted(World&, std::any& prepared) {
    // The pointer form of any_cast gives null for an empty value instead of throwing, which is how
    // a scene without preparation arrives here.
    auto* p = std::any_cast<PreparedNavigation>(&prepared);
    settings_ = p ? p->settings : NavSettings{};
    adopt(p ? p->mesh : nullptr);
    // Nothing walkable in the file: objects added in code may still make some ground.
    meshWanted_ = !mesh_;
}

void Navigation::sceneEnding(World&) {
    // A build still in flight belongs to the ending scene. It is waited for and its result
    // dropped, so it cannot be adopted by the next one.
    if (rebuilding_.valid()) rebuilding_.wait();
    rebuilding_ = {};
    groundChanged_ = false;
    nextBuild_ = 0;
    adopt(nullptr);
    settings_ = {};
    meshWanted_ = true;
}

// Passes settings_ itself, so the assignment in the other overload is then a harmless
// self-assignment.
void Navigation::rebuild(World& world) { rebuild(world, settings_); }

void Navigation::rebuild(World& world, const NavSettings& settings) {
    // Cleared even if the build finds nothing walkable; otherwise ensureMesh would gather and
    // build again on every frame that has an agent.
    meshWanted_ = false;
    settings_ = settings;
    adopt(buildNavMesh(gatherGeometry(world, settings), settings));
}

// The crowd and the query hold plain pointers into the mesh, so mesh_ must not be replaced without
// resetting both.
void Navigation::adopt(std::shared_ptr<NavMeshData> mesh) {
    mesh_ = std::move(mesh);
    resetCrowd();
}

void Navigation::resetCrowd() {
    // The indices belong to the crowd about to be freed. The agents stay registered, and the next
    // update places each again from its object's position.
    for (NavAgent* a : agents_)
        if (a) a->agent->crowdIndex = -1;
    dtFreeCrowd(crowd_);
    dtFreeNavMeshQuery(query_);
    crowd_ = nullptr;
    query_ = nullptr;
    if (!mesh_) return;
    query_ = dtAllocNavMeshQuery();
    crowd_ = dtAllocCrowd();
    // Leaves room for agents wider than the one the mesh was built for: a radius of 0.5 gives 2, a
    // radius of 1 gives 4.
    const float maxRadius = std::max(2.0f, mesh_->settings.agentRadius * 4);
    if (!query_ || dtStatusFailed(query_->init(mesh_->mesh, kQueryNodes)) || !crowd_ ||
        !crowd_->init(kMaxAgents, maxRadius, mesh_->mesh)) {
        // Both are released together, so a non-null crowd_ implies a usable query_. place() and
        // request() rely on this and do not test the query.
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
    // Slot 0 is the one paramsOf selects through obstacleAvoidanceType, so these values apply to
    // all agents placed here.
    crowd_->setObstacleAvoidanceParams(0, &avoid);
}

void Navigation::ensureMesh(World& world) {
    if (!meshWanted_) return;
    rebuild(world);
}

Navigation* Navigation::current() {
    World* w = World::current();
    return w ? w->subsystem<Navigation>() : nullptr;
}

// Works in two halves: first take over a build that is due, then start the next one if the ground
// has changed. Taking over comes first because it empties the future, which lets a waiting change
// start its build in the same call.
void Navigation::rebuildChanged(World& world) {
    // The swap happens on a frame fixed when the build began, not whenever the thread is done, so
    // the frame does not depend on how fast the machine is. If the build is late, get() waits for
    // it.
    if (rebuilding_.valid() && world.frameCount() >= rebuiltAt_) {
        // The walkers carry on at their pace on the new mesh, towards where they were going.
        std::vector<std::pair<NavAgent*, Vec3>> moving;
        // Velocities must be read before adopt(), which frees the crowd that holds them.
        for (NavAgent* a : agents_)
            if (a && a->agent->crowdIndex >= 0) moving.push_back({a, velocity(a)});
        adopt(rebuilding_.get());
        if (crowd_)
            for (auto& [a, v] : moving)
                if (place(*a))
                    if (dtCrowdAgent* ag = crowd_->getEditableAgent(a->agent->crowdIndex)) {
                        // A newly added crowd agent starts at rest; without this, walkers would
                        // visibly stop and speed up again at each swap.
                        ag->vel[0] = ag->dvel[0] = v.x;
                        ag->vel[2] = ag->dvel[2] = v.z;
                    }
    }
    // While a build is running or the minimum gap has not passed, groundChanged_ stays set, so a
    // change made in the meantime is picked up later rather than lost.
    if (groundChanged_ && !rebuilding_.valid() && mesh_ && world.frameCount() >= nextBuild_) {
        groundChanged_ = false;
        nextBuild_ = world.frameCount() + kRebuildEvery;
        // Only the colliders are copied here; their triangles and the tiles they changed are
        // worked out on the builder's thread, the rest of the tiles copied from the mesh in use.
        rebuilding_ = std::async(kBackground,
                                 [gather = snapshotGeometry(world, settings_), settings = settings_, previous = mesh_] {
                                     // The lambda holds its own shared pointer to the previous
                                     // mesh, which keeps it alive on the builder's thread even if
                                     // mesh_ is replaced.
                                     return buildNavMesh(gather(), settings, previous.get());
                                 });
        rebuiltAt_ = world.frameCount() + kRebuildFrames;
    }
}

std::optional<Vec3> Navigation::nearestPoint(Vec3 p, float reach) const {
    if (!query_) return std::nullopt;
    // These are half sizes, so a reach of 2 searches 2 m to each side and 4 m up and down.
    const float ext[3] = {reach, reach * 2, reach};
    dtQueryFilter filter;
    dtPolyRef ref = 0;
    float out[3];
    const float pos[3] = {p.x, p.y, p.z};
    // The search also succeeds when the box holds no polygon and then leaves the reference at 0,
    // so both need testing.
    if (dtStatusFailed(query_->findNearestPoly(pos, ext, &filter, &ref, out)) || !ref) return std::nullopt;
    return Vec3{out[0], out[1], out[2]};
}

// Snaps both ends to the mesh, finds the chain of polygons between them, then pulls it tight into
// corner points. The first point is therefore the snapped start, not `from`. An empty result means
// there is no mesh, an end is out of reach or a search failed.
std::vector<Vec3> Navigation::findPath(Vec3 from, Vec3 to, float reach) const {
    std::vector<Vec3> out;
    if (!query_) return out;
    const float ext[3] = {reach, reach, reach};
    dtQueryFilter filter;
    const float start[3] = {from.x, from.y, from.z};
    const float goal[3] = {to.x, to.y, to.z};
    dtPolyRef startRef = 0, goalRef = 0;
    float startAt[3], goalAt[3];
    if (dtStatusFailed(query_->findNearestPoly(start, ext, &filter, &startRef, startAt)) || !startRef) return out;
    if (dtStatusFailed(query_->findNearestPoly(goal, ext, &filter, &goalRef, goalAt)) || !goalRef) return out;
    constexpr int kMaxPolys = 512;
    dtPolyRef polys[kMaxPolys];
    int count = 0;
    if (dtStatusFailed(query_->findPath(startRef, goalRef, startAt, goalAt, &filter, polys, &count, kMaxPolys)) ||
        count == 0)
        return out;
    // A partial path ends on the polygon nearest the goal: aim at the closest point there.
    float end[3] = {goalAt[0], goalAt[1], goalAt[2]};
    if (polys[count - 1] != goalRef) query_->closestPointOnPoly(polys[count - 1], goalAt, end, nullptr);
    constexpr int kMaxCorners = 256;
    float corners[kMaxCorners * 3];
    int cornerCount = 0;
    if (dtStatusFailed(query_->findStraightPath(startAt, end, polys, count, corners, nullptr, nullptr, &cornerCount,
                                                kMaxCorners)))
        return out;
    // Corners are packed as x, y, z, so corner 2 sits at indices 6 to 8.
    for (int i = 0; i < cornerCount; ++i) out.push_back({corners[3 * i], corners[3 * i + 1], corners[3 * i + 2]});
    return out;
}

// Only registers the agent; the next update places it in the crowd, when a mesh is sure to have
// been tried. Adding an agent twice has no effect, so it never holds two slots.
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

// Leaves a null in the list instead of erasing, because this may be called while update() is
// walking it by index. Removing an agent that is not registered here does nothing.
void Navigation::remove(NavAgent* a) {
    if (!a->agent || a->agent->owner != this) return;
    NavAgentState& s = *a->agent;
    if (crowd_ && s.crowdIndex >= 0) crowd_->removeAgent(s.crowdIndex);
    s.crowdIndex = -1;
    if (s.slot < agents_.size() && agents_[s.slot] == a) {
        agents_[s.slot] = nullptr;
        ++holes_;
    }
    s.owner = nullptr;
    s.slot = static_cast<std::size_t>(-1);
    sweep();
}

// Closes the gaps once no walk is running: [A, null, C] becomes [A, C] and C's slot goes from 2 to
// 1. Doing so during a walk would shift agents past the loop's index.
void Navigation::sweep() {
    if (walking_ || !holes_) return;
    std::size_t out = 0;
    for (NavAgent* a : agents_)
        if (a) {
            a->agent->slot = out;
            agents_[out++] = a;
        }
    agents_.resize(out);
    holes_ = 0;
}

namespace {
// Read from the component on each update, so changes to its fields take effect on the next frame.
// The lower limits keep zero or negative values out of the crowd. A radius of 0.5 gives a
// neighbour range of 6 and a path optimisation range of 15.
dtCrowdAgentParams paramsOf(const NavAgent& a) {
    dtCrowdAgentParams p{};
    p.radius = std::max(0.05f, a.radius);
    p.height = std::max(0.1f, a.height);
    p.maxAcceleration = std::max(0.0f, a.acceleration);
    p.maxSpeed = std::max(0.0f, a.speed);
    p.collisionQueryRange = p.radius * 12;
    p.pathOptimizationRange = p.radius * 30;
    p.separationWeight = 2;
    p.updateFlags = DT_CROWD_ANTICIPATE_TURNS | DT_CROWD_OPTIMIZE_VIS | DT_CROWD_OPTIMIZE_TOPO |
                    DT_CROWD_OBSTACLE_AVOIDANCE | DT_CROWD_SEPARATION;
    p.obstacleAvoidanceType = 0;
    return p;
}

float flatDistance(const float* a, Vec3 b) { return std::hypot(a[0] - b.x, a[2] - b.z); }
}  // namespace

// Needs a live crowd_. On failure crowdIndex stays -1, so update() tries again each frame until
// there is mesh within reach or room in the crowd.
bool Navigation::place(NavAgent& a) {
    NavAgentState& s = *a.agent;
    const Vec3 p = a.transform().position();
    const float pos[3] = {p.x, p.y, p.z};
    // A radius of 0.5 searches 1.5 m sideways, and a height of 2 searches 4 m up and down.
    const float r = std::max(0.05f, a.radius) * 2 + 0.5f;
    const float ext[3] = {r, std::max(a.height, 1.0f) * 2, r};
    dtPolyRef ref = 0;
    float nearest[3];
    if (dtStatusFailed(query_->findNearestPoly(pos, ext, crowd_->getFilter(0), &ref, nearest)) || !ref) return false;
    const dtCrowdAgentParams params = paramsOf(a);
    const int idx = crowd_->addAgent(nearest, &params);
    if (idx < 0) {
        if (!warnedFull_) warn("navigation: more than " + std::to_string(kMaxAgents) + " agents; the rest stand still");
        warnedFull_ = true;
        return false;
    }
    s.crowdIndex = idx;
    s.written = Vec3{nearest[0], nearest[1], nearest[2]};
    // The object itself has not been moved to the snapped point yet. Until settle() does that,
    // update() must not take the difference for an outside push.
    s.wrote = false;
    // A new crowd entry has no target, so an unfinished walk has to be planned again in full.
    if (s.hasDestination && !s.arrived) request(a, true);
    return true;
}

void Navigation::request(NavAgent& a, bool full) {
    NavAgentState& s = *a.agent;
    // Cleared before anything can fail, so a destination that cannot be reached is not searched
    // for again every frame.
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
        // Moving the corridor's end does not touch the agent's own target fields, so they are
        // brought into line with it here.
        dtVcopy(ag->targetPos, ag->corridor.getTarget());
        ag->targetRef = ag->corridor.getLastPoly();
        // `requested` is left alone on purpose: drift is measured from the last full plan. A
        // target moving 0.9 m at a time is followed at 0.9 and 1.8, and replanned at 2.7.
        return;
    }
    crowd_->requestMoveTarget(s.crowdIndex, ref, nearest);
    s.requested = Vec3{nearest[0], nearest[1], nearest[2]};
}

// Slows down in time to stop at the stopping distance rather than overshoot it: the speed is
// capped by what the acceleration can still brake away over the straight stretch left.
void Navigation::brake(NavAgent& a, dtCrowdAgentParams& params) const {
    const NavAgentState& s = *a.agent;
    const dtCrowdAgent* ag = crowd_->getAgent(s.crowdIndex);
    // With more corners ahead the distance left is not a straight line, so the speed is not capped
    // yet.
    if (!ag || ag->targetState != DT_CROWDAGENT_TARGET_VALID || ag->ncorners != 1 ||
        !(ag->cornerFlags[0] & DT_STRAIGHTPATH_END))
        return;
    const float left = std::hypot(ag->cornerVerts[0] - ag->npos[0], ag->cornerVerts[2] - ag->npos[2]) - a.stoppingDistance;
    // From v² = 2ad: an acceleration of 8 with 0.95 m left gives a cap of 4. The extra 0.05 m
    // keeps the agent creeping at the stopping distance itself, so it does not stall just short of
    // it; beyond that the cap drops to 0.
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
    // Remembered so that the next update can tell its own move from one made by other code.
    s.written = p;
    s.wrote = true;

    if (s.hasDestination && !s.arrived && ag->targetState == DT_CROWDAGENT_TARGET_VALID) {
        // Only once the path's last corner is in sight is the distance left a straight line.
        float remaining = std::numeric_limits<float>::max();
        // No corners left means there is nothing more to steer towards, which counts as having
        // arrived.
        if (ag->ncorners == 0) remaining = 0;
        else if (ag->ncorners == 1 && (ag->cornerFlags[0] & DT_STRAIGHTPATH_END)) remaining = flatDistance(ag->cornerVerts, p);
        // The minimum matters when the stopping distance is 0, since the agent would hardly ever
        // hit the exact point.
        if (remaining <= std::max(a.stoppingDistance, kArriveDistance)) {
            crowd_->resetMoveTarget(s.crowdIndex);
            s.arrived = true;
        }
    }

    // Face the way it walks, turning at most angularSpeed degrees per second about world up.
    const float vx = ag->vel[0], vz = ag->vel[2];
    // Compares squared speed, so below 0.1 m/s the agent keeps its facing; the direction of such a
    // small velocity is mostly jitter.
    if (a.angularSpeed > 0 && vx * vx + vz * vz > 0.01f) {
        const Vec3 f = t.forward();
        const float current = std::atan2(f.x, f.z) * 180.0f / 3.14159265f;
        const float wanted = std::atan2(vx, vz) * 180.0f / 3.14159265f;
        // Takes the short way round: from 170 to -170 degrees the plain difference is -340, which
        // wraps to 20.
        float diff = std::remainder(wanted - current, 360.0f);
        // At 120 degrees per second and a frame of 0.05 s the turn is at most 6 degrees.
        const float step = a.angularSpeed * dt;
        diff = std::clamp(diff, -step, step);
        if (diff != 0) t.setRotation(Quat::angleAxis(diff, Vec3::up()) * t.rotation());
    }
}

bool Navigation::hasPath(const NavAgent* a) const {
    const NavAgentState* s = a->agent;
    if (!s || !s->hasDestination || s->arrived) return false;
    // Lets a caller ask right after setDestination: the answer is yes as long as a crowd exists or
    // a mesh build is still to be tried.
    if (s->pending) return crowd_ != nullptr || meshWanted_;  // planned on the next frame
    if (s->crowdIndex < 0 || !crowd_) return false;
    const dtCrowdAgent* ag = crowd_->getAgent(s->crowdIndex);
    // Also true while the search is still going on, since only a failed or absent target is ruled
    // out.
    return ag && ag->active && ag->targetState != DT_CROWDAGENT_TARGET_FAILED && ag->targetState != DT_CROWDAGENT_TARGET_NONE;
}

Vec3 Navigation::velocity(const NavAgent* a) const {
    const NavAgentState* s = a->agent;
    if (!s || s->crowdIndex < 0 || !crowd_) return {};
    const dtCrowdAgent* ag = crowd_->getAgent(s->crowdIndex);
    if (!ag || !ag->active) return {};
    return {ag->vel[0], ag->vel[1], ag->vel[2]};
}

// Each frame runs in a fixed order: take over new ground, place or correct agents, hand over their
// parameters and targets, step the crowd once, then write the results back to the objects.
void Navigation::update(World& world, float dt) {
    rebuildChanged(world);
    // Tested after rebuildChanged, so a finished build is taken over even when no agent is
    // registered.
    if (agentCount() == 0) return;
    ensureMesh(world);
    if (!crowd_ || dt <= 0) return;  // frozen at time scale 0
    // While this is nonzero, sweep() does nothing, so slots stay put if moving an object leads to
    // an agent being removed.
    ++walking_;
    // Agents added during the walk lie beyond this count and wait for the next update.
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
            if (distance(now, s.written) > 0.01f) {
                dtCrowdAgent* ag = crowd_->getEditableAgent(s.crowdIndex);
                const float p[3] = {now.x, now.y, now.z};
                // A short push slides the start of the planned path along the mesh. A longer one,
                // or one the corridor cannot follow, removes the agent and places it again, which
                // plans a new path.
                if (std::hypot(now.x - s.written.x, now.z - s.written.z) < kReplanDistance &&
                    ag->corridor.movePosition(p, query_, crowd_->getFilter(0))) {
                    // The corridor's position is used rather than the object's, because it has
                    // been kept on the mesh.
                    dtVcopy(ag->npos, ag->corridor.getPos());
                } else {
                    crowd_->removeAgent(s.crowdIndex);
                    s.crowdIndex = -1;
                    if (!place(*a)) continue;
                }
            }
        }
        dtCrowdAgentParams params = paramsOf(*a);
        brake(*a, params);
        crowd_->updateAgentParameters(s.crowdIndex, &params);
        // If place() has just planned the path, it cleared this flag, so no second request is
        // made.
        if (s.pending) request(*a, false);
    }
    crowd_->update(dt, nullptr);
    // The list is read again because an agent may have gone, or failed to be placed, since the
    // first loop.
    for (std::size_t i = 0; i < n; ++i)
        if (NavAgent* a = agents_[i]; a && a->agent->crowdIndex >= 0) settle(*a, dt);
    --walking_;
    sweep();
}

}  // namespace sc::host

// ------------------------------------------------------------------------------ the component

namespace sc {

namespace {
host::Navigation* navigationOf() {
    host::World* w = host::World::current();
    return w ? w->subsystem<host::Navigation>() : nullptr;
}
// Created on first use, so a destination can be set before the component is live and is kept until
// it is placed.
NavAgentState& stateOf(NavAgent& a) {
    if (!a.agent) a.agent = new NavAgentState;
    return *a.agent;
}
}  // namespace

NavAgent::~NavAgent() {
    // Must come before the delete: the subsystem's list still points at this agent, and remove()
    // uses its state.
    if (agent && agent->owner) agent->owner->remove(this);
    delete agent;
}

void NavAgent::setDestination(Vec3 target) {
    NavAgentState& s = stateOf(*this);
    // The same destination again (followers re-target every frame) changes nothing.
    if (s.hasDestination && distance(s.destination, target) < 1e-3f) return;
    s.hasDestination = true;
    s.destination = target;
    // No path is planned here; the next update does it, so several calls in one frame cost a
    // single search.
    s.pending = true;
    s.arrived = false;
}

Vec3 NavAgent::destination() const { return agent ? agent->destination : Vec3{}; }

bool NavAgent::hasPath() const { return agent && agent->owner ? agent->owner->hasPath(this) : false; }

Vec3 NavAgent::velocity() const { return agent && agent->owner ? agent->owner->velocity(this) : Vec3{}; }

void NavAgent::onLiveChanged(bool live) {
    NavAgentState& s = stateOf(*this);
    if (live) {
        if (host::Navigation* nav = navigationOf()) nav->add(this);
        if (s.hasDestination) s.pending = true;
    } else if (s.owner) {
        // Removal keeps the destination in the state, so switching the agent on again can resume
        // from it.
        s.owner->remove(this);
    }
}

void NavAgent::onDestroyed() {
    // remove() clears the owner, so the destructor that follows does not remove the agent a second
    // time.
    if (agent && agent->owner) agent->owner->remove(this);
}

}  // namespace sc
