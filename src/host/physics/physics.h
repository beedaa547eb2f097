// Room physics: the Bullet world of the running scene, bodies, casts, character
// controllers, layers and events. Uses frame/ and core/.
//
// Physics of the running scene, on Bullet: colliders, rigid bodies, character controllers,
// trigger and contact events, ray casts and sweeps.
//
// One Bullet world per running scene. Components do not build their Bullet objects the moment
// they go live: they mark their object, and the bodies are built at the next physics step or
// query. Code that adds a collider and then fills in its settings (fixtures, clones) is served
// with the settings it ends up with.
//
// Kinds of body:
//   - a collider on an object with a live rigid body is that body's shape (the first live
//     collider in component order; the object's other colliders follow the object);
//   - a collider without a rigid body is static until its object first moves, and from then on
//     follows its object each step (hit volumes on limbs, doors, props);
//   - a character controller is an upright kinematic capsule moved by its own sweeps.
#pragma once

#include <cstddef>
#include <memory>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "frame/components.h"
#include "frame/math.h"
#include "host/core/subsystem.h"

namespace sc::host {

// All layers except the one ray casts skip by default.
constexpr LayerMask kDefaultRaycastMask = ~(LayerMask{1} << 2);
constexpr LayerMask kAllLayers = ~LayerMask{0};

struct SweepHit {
    Collider* collider = nullptr;
    GameObject* object = nullptr;
    Vec3 point{};
    Vec3 normal{};      // surface normal of what was hit, facing the sweep
    float distance = 0; // along the sweep, to the first touch
};

class Physics : public Subsystem {
public:
    Physics();
    ~Physics() override;

    // The physics of this world, or nullptr when it runs none.
    static Physics* of(World& world);
    // The physics of the running world, or nullptr.
    static Physics* current();

    void sceneStarted(World& world, std::any& prepared) override;
    void sceneEnding(World& world) override;
    void physicsStep(World& world, float step) override;

    // ---- queries (for behaviours through sc::physics, and for other engine parts)
    // The first collider along the ray. Trigger volumes are hit unless `hitTriggers` is false;
    // a ray that starts inside a collider does not hit that collider.
    std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance,
                                      LayerMask mask = kDefaultRaycastMask, bool hitTriggers = true);
    // The first solid collider met by a sphere moved along `direction`.
    std::optional<SweepHit> sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                       LayerMask mask = kDefaultRaycastMask);
    // Live colliders whose shapes overlap the sphere, in no particular order.
    std::vector<Collider*> overlapSphere(Vec3 centre, float radius, LayerMask mask = kAllLayers,
                                         bool includeTriggers = true);

    Vec3 gravity() const;
    void setGravity(Vec3 g);

    // ---- engine side of the components
    void objectChanged(GameObject& object);  // a collider or rigid body went live, off, or came
    void colliderGone(Collider& collider);   // a collider is being destroyed
    // A collider's shape settings changed (a dented height field): its body is built anew and
    // what touches it goes on touching, without fresh events.
    void shapeChanged(Collider& collider);
    void rigidBodyGone(RigidBody& body);
    void addForce(RigidBody& body, Vec3 force);
    Vec3 velocity(const RigidBody& body);
    void setVelocity(RigidBody& body, Vec3 v);
    // Moves the controller by `motion`, sliding along walls and climbing small steps. Asked for
    // while the every-frame handlers run, the move waits for the end of those handlers (or the
    // next question put to the physics world) and is made together with the others: false then.
    bool moveCharacter(CharacterController& cc, Vec3 motion, bool simple = false);
    // A force on the rigid body of a character: its controller takes the speed the force would
    // give the body in one step and is carried by it, through its sweeps, until it dies away.
    void shoveCharacter(CharacterController& cc, Vec3 speed);
    void everyFrameBegins(World& world) override;
    void everyFrameEnds(World& world) override;
    // Threads that work out controller moves side by side (0: one fewer than the cores, at most
    // eight). The results are the same whatever the number.
    void setWorkerThreads(unsigned threads);
    unsigned workerThreads() const;

    // Where the physics side of the frames spent its time since the last reset, in seconds on
    // the game thread's clock (for the crowd bench's breakdown). Each phase leaves out the
    // controller moves that ran inside it, which count as moves.
    struct PhaseTimes {
        double moves = 0;       // controller moves worked out and made
        double triggers = 0;    // trigger volumes' overlaps
        double simulation = 0;  // Bullet's step, placements written back, shoved controllers
        double touches = 0;     // the step's touching pairs gathered and sorted
        double delivery = 0;    // trigger and contact events handed to behaviours
        double everyFrame = 0;  // the every-frame handlers
        long steps = 0;
    };
    const PhaseTimes& phaseTimes() const;
    void resetPhaseTimes();

    // Bodies currently taking part (for tests and diagnostics).
    std::size_t bodiesInWorld() const;
    // Builds pending bodies and brings bodies in line with their objects' placements now.
    void syncNow();

    struct Impl;
    Impl* impl() { return impl_.get(); }

private:
    // Carries the shoved controllers one step further.
    void moveShoved(float step);

    std::unique_ptr<Impl> impl_;
    std::vector<ObjectId> shoved_;
};

// Layers: 32 numbered layers, named in content/layers.json.
struct LayerTable {
    std::string names[32];
};
// The table in use: loaded from the game's content on first use.
const LayerTable& layerTable();
// Replaces the table with the one in `file`; problems are appended as
// "FILE: /json/pointer: expected ..." and leave the table as it was.
bool loadLayerTable(const std::string& file, std::vector<std::string>* problems = nullptr);
// Checks a layer file without using it.
std::vector<std::string> checkLayerFile(const std::string& file);

}  // namespace sc::host
