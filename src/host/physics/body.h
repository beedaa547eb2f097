// Engine side of the physics: what a collider or rigid body owns in Bullet, and the subsystem's
// private state. Only the physics sources include this.
#pragma once

#include <btBulletDynamicsCommon.h>

#include <memory>
#include <unordered_set>
#include <vector>

#include "frame/components.h"
#include "host/physics/physics.h"
#include "host/physics/solid_grid.h"
#include "host/physics/workers.h"

namespace sc::host {

// Broadphase groups. Solid colliders that have never moved and have no rigid body ("at rest")
// never pair with one another: level geometry touching level geometry would otherwise fill the
// pair cache with contacts nobody listens to. Character controllers find the static world
// through their own sweeps, so they skip resting geometry and each other in the pair cache too.
enum BodyGroup : int {
    kGroupRest = 1,
    kGroupMoving = 2,
    kGroupDynamic = 4,
    kGroupTrigger = 8,
    kGroupCharacter = 16,
};
constexpr int kMaskRest = kGroupMoving | kGroupDynamic | kGroupTrigger;
constexpr int kMaskMoving = kGroupRest | kGroupMoving | kGroupDynamic | kGroupTrigger | kGroupCharacter;
constexpr int kMaskAll = kMaskMoving;
constexpr int kMaskCharacter = kGroupMoving | kGroupDynamic | kGroupTrigger;

// Shapes closer than this count as touching. Resting bodies sit within a few millimetres of what
// they rest on; character controllers keep a small gap of their own.
constexpr float kTouchSlop = 0.01f;

inline btVector3 toBt(Vec3 v) { return {v.x, v.y, v.z}; }
inline btQuaternion toBt(Quat q) { return {q.x, q.y, q.z, q.w}; }
inline Vec3 fromBt(const btVector3& v) { return {v.x(), v.y(), v.z()}; }
inline Quat fromBt(const btQuaternion& q) { return Quat{q.x(), q.y(), q.z(), q.w()}.normalized(); }

// A pair of colliders touching at the end of a step, keyed by their ids (lower first).
struct Touch {
    ObjectId lo = 0, hi = 0;
    Object* loObject = nullptr;  // the colliders as they were when the touch was seen
    Object* hiObject = nullptr;
    Vec3 point{};
    Vec3 normal{};  // from `hi` towards `lo`
    bool trigger = false;
    bool operator<(const Touch& o) const { return lo != o.lo ? lo < o.lo : hi < o.hi; }
    bool samePair(const Touch& o) const { return lo == o.lo && hi == o.hi; }
};

// Which bodies a ray cast considers.
struct BodyFilter {
    virtual ~BodyFilter() = default;
    virtual bool operator()(const sc::PhysicsBody& b) const = 0;
};

struct RayResult {
    const sc::PhysicsBody* body = nullptr;
    float fraction = 1;  // along the ray, 0 at its start
    btVector3 point{0, 0, 0};
    btVector3 normal{0, 0, 0};
};

}  // namespace sc::host

namespace sc {

struct PhysicsBody {
    host::Physics::Impl* owner = nullptr;
    Collider* collider = nullptr;   // nullptr: stands in for a rigid body without colliders
    RigidBody* rigid = nullptr;     // the rigid body that drives this body, if any
    GameObject* gameObject = nullptr;  // whose placement the body stands for
    ObjectId colliderId = 0;
    int group = 0, mask = 0;
    bool dynamic = false;    // moved by the simulation, placement written back
    bool kinematic = false;  // follows its object
    bool trigger = false;
    bool characterContacts = false;  // a trigger that meets characters as a solid: see Collider
    bool character = false;
    bool inWorld = false;
    std::size_t slot = 0;    // index in the owner's list
    std::size_t moveSlot = 0;  // 1 + its place among the moves being resolved, 0 when none
    btDbvtNode* triggerLeaf = nullptr;  // a trigger kept out of Bullet's world: its leaf in ours
    std::size_t triggerSlot = 0;
    btVector3 boxHalf{0, 0, 0};  // a walker's capsule: half the size of its box, which it keeps
    Vec3 scale{1, 1, 1};     // the object's scale when the shape was built
    Vec3 centre{};           // collider centre, scaled
    btTransform offset = btTransform::getIdentity();  // shape frame in the object's frame
    Vec3 placedPos{};        // the object placement that the body was last put at
    Quat placedRot{};
    std::unique_ptr<btTriangleMesh> mesh;
    std::vector<float> heights;
    std::unique_ptr<btCollisionShape> shape;
    std::unique_ptr<btRigidBody> bt;
};

}  // namespace sc

namespace sc::host {

// The box of a body's shape where it stands. A walker's capsule never turns, so its box is its
// centre give or take the half size it keeps: the box Bullet works out, to the bit, without the
// call through the shape and the maths of a turned box, for the many times a frame a crowd asks.
inline void shapeBox(const btCollisionObject& co, btVector3& lo, btVector3& hi) {
    const auto* b = static_cast<const PhysicsBody*>(co.getUserPointer());
    if (b && b->character) {
        const btVector3& c = co.getWorldTransform().getOrigin();
        lo = c - b->boxHalf;
        hi = c + b->boxHalf;
        return;
    }
    co.getCollisionShape()->getAabb(co.getWorldTransform(), lo, hi);
}

struct Physics::Impl {
    using PhaseTimes = Physics::PhaseTimes;
    explicit Impl(Physics* self);
    ~Impl();

    Physics* self;
    Vec3 gravity{0, -9.81f, 0};
    std::unique_ptr<btDefaultCollisionConfiguration> config;
    std::unique_ptr<btCollisionDispatcher> dispatcher;
    std::unique_ptr<btDbvtBroadphase> broadphase;
    std::unique_ptr<btSequentialImpulseConstraintSolver> solver;
    std::unique_ptr<btDiscreteDynamicsWorld> world;

    std::vector<std::unique_ptr<PhysicsBody>> bodies;
    std::vector<ObjectId> dirty;               // objects whose bodies must be reconciled
    std::unordered_set<ObjectId> dirtySet;
    std::vector<Touch> touching;               // pairs touching after the last step
    std::vector<Touch> characterHits;          // what controllers' sweeps met since the last step
    long syncedFrame = -1;
    std::size_t inWorldCount = 0;

    void makeWorld();
    void resetWorld();
    void markDirty(GameObject& o);
    void flush();
    void flushObject(ObjectId id);
    void reconcile(GameObject& o);
    PhysicsBody* build(Collider* c, RigidBody* rb, bool movedBefore);
    PhysicsBody* buildStandIn(RigidBody& rb);
    PhysicsBody* finish(std::unique_ptr<PhysicsBody> b, const RigidBody* rb, Collider* c);
    void addToWorld(PhysicsBody& b);
    void removeFromWorld(PhysicsBody& b);
    void destroy(PhysicsBody* b);
    void purge(ObjectId colliderId);
    void promote(PhysicsBody& b);
    btTransform bodyTransform(const PhysicsBody& b, Vec3 pos, Quat rot) const;
    void syncFromObjects();
    // Per body (by slot), filled side by side on the workers where there are many: whether its
    // object moved, and the box of its shape where it stands. Each takes a few tens of
    // nanoseconds: the pool shares them out only when there are enough to gain from it.
    std::vector<char> bodyMoved;
    std::vector<btVector3> bodyBoxes;
    void fillBodyBoxes();
    void syncForQuery();
    void writeBack();
    std::vector<Touch> gatherTouches();
    // A touch's pair and its place among the step's touches: sorted, they put the touches in
    // pair order. Kept from step to step with the sort's scratch.
    struct TouchKey {
        ObjectId lo, hi;
        std::uint32_t at;
    };
    std::vector<TouchKey> touchKeys, touchKeySpare;
    void deliver(World& world, std::vector<Touch> now);
    PhysicsBody* bodyOf(RigidBody& rb);

    // The first body along the segment that the filter accepts.
    bool castRay(const btVector3& from, const btVector3& to, const BodyFilter& filter, RayResult& out);
    // Sweeps a convex shape (without turning it) from one placement to another; the callback
    // filters and collects hits as Bullet's own sweeps do.
    void castShape(const btConvexShape* shape, const btTransform& from, const btTransform& to,
                   btCollisionWorld::ConvexResultCallback& cb);
    // One broadphase query for many sweeps: the solid bodies (triggers left out) whose boxes
    // meet the box, and the same sweep and ray against only those. Nothing here changes the
    // world, so worker threads may run them side by side.
    void gatherSolids(const btVector3& lo, const btVector3& hi, const btCollisionObject* self,
                      std::vector<btCollisionObject*>& out) const;
    // `among` holds only bodies the sweep may hit; `boxes`, when given, the exact box of each
    // where it stands, lowest corner first, so that many sweeps among the same bodies work them
    // out once.
    void castShapeAmong(const std::vector<btCollisionObject*>& among, const btVector3* boxes,
                        const btConvexShape* shape, const btTransform& from, const btTransform& to,
                        btCollisionWorld::ConvexResultCallback& cb) const;
    bool castRayAmong(const std::vector<btCollisionObject*>& among, const btVector3& from, const btVector3& to,
                      const BodyFilter& filter, RayResult& out) const;

    // ---- triggers (triggers.cpp): volumes that no simulated body carries stay out of Bullet's
    // world, in a tree of their own, and their overlaps are worked out directly.
    btDbvt triggerTree;
    std::vector<PhysicsBody*> triggers;
    std::vector<Touch> triggerTouches;  // found at the start of the running step
    static bool keptOutOfBullet(const PhysicsBody& b) { return b.trigger && !b.dynamic; }
    void addTrigger(PhysicsBody& b);
    void removeTrigger(PhysicsBody& b);
    void moveTrigger(PhysicsBody& b);
    // What one run of triggers found: its touches, and the pairs only Bullet can answer.
    struct TriggerFinds {
        struct Pending {
            const PhysicsBody* trigger;
            const PhysicsBody* other;
            const btCollisionObject* co;
        };
        std::vector<Touch> touches;
        std::vector<Pending> askBullet;
        std::vector<const btDbvtNode*> near;
        std::vector<btCollisionObject*> nearBodies;
    };
    std::vector<TriggerFinds> triggerFinds;
    // `grid`, when given, holds every body a trigger may meet, in place of the trees.
    void touchesOf(const PhysicsBody& trigger, TriggerFinds& out, const SolidGrid* grid) const;
    SolidGrid triggerGrid;
    void fillTriggerGrid();
    void gatherTriggerTouches(std::vector<Touch>& out);
    // Whether two shapes come within `slop` of each other.
    bool shapesMeet(const btCollisionObject& a, const btCollisionObject& b, float slop) const;

    // ---- controller moves
    // Moves asked for while the every-frame handlers run wait here and are worked out together
    // when the handlers are done (or earlier, when anything asks the physics world a question).
    struct MoveRequest {
        CharacterController* cc;
        ObjectId id;
        Vec3 motion;
        bool simple;  // simpleMove: its fall speed ends once grounded
    };
    std::vector<MoveRequest> pendingMoves;
    bool collectingMoves = false;
    void resolveMoves();
    bool characterBoxHolds(const PhysicsBody& b) const;
    void keepSameCharacterBox(PhysicsBody& b);
    void keepCharacterBox(PhysicsBody& b, const btVector3& ahead = btVector3(0, 0, 0),
                          const SolidGrid* pairable = nullptr);
    // The solid bodies in cells, filled for a large batch of moves and read only while it is
    // worked out.
    SolidGrid solidGrid, pairGrid;
    std::vector<btCollisionObject*> pairNear;
    // While a frame's moves are resolved: 1 + the place of each body's move among them, by the
    // body's slot; 0 for a body that is not moved. Kept, so that its storage is.
    std::vector<std::uint32_t> moveOfSlot;
    // The results of a frame's moves (character.cpp's own type), kept with their lists' storage.
    std::shared_ptr<void> moveResults;
    void fillSolidGrid();
    // The breakdown of the frame's physics time; `moveSeconds` grows as moves are made, so that a
    // phase can leave out the moves made inside it.
    PhaseTimes phases;
    static double clockSeconds();
    // Seconds since `start` (a clock reading), less the moves made since `movesAtStart`.
    double phaseSince(double start, double movesAtStart) const {
        return clockSeconds() - start - (phases.moves - movesAtStart);
    }
    double everyFrameStart = 0, everyFrameMoves = 0;
    // Made on first use, with `workerThreads` threads (0: the pool's default).
    std::unique_ptr<WorkerPool> pool;
    unsigned workerThreads = 0;
    // What each of the frame's jobs costs an item, as measured: the pool shares a job out only
    // when that is worth more than waking the workers.
    struct JobSizes {
        JobSize moves, clashes, places, looks, boxes, touchCounts, touchCopies, triggers;
    } jobSizes;
    WorkerPool& workers();
};

}  // namespace sc::host
