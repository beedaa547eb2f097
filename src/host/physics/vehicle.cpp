// Vehicles on Bullet's raycast vehicle: the object's rigid body is the chassis, each wheel a
// spring that feels the ground along a ray. Before every physics step the stick's throttle and
// steering reach the wheels; the step itself moves the chassis.
//
// The raycast vehicle is made the first time its chassis is in the physics world, and made
// again when the physics builds the chassis anew (a changed collider, a scene that starts).
#include <btBulletDynamicsCommon.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>

#include "frame/components.h"
#include "frame/services.h"
#include "frame/vocabulary.h"
#include "host/core/subsystem.h"
#include "host/core/world.h"
#include "host/physics/body.h"
#include "host/physics/physics.h"
#include "host/physics/vehicle.h"

namespace sc::host {

namespace {

// Wheel rays see solid ground only: not the chassis they hang from, not trigger volumes, not
// character capsules walking past.
class GroundRays : public btVehicleRaycaster {
public:
    GroundRays(btDynamicsWorld* world, const btCollisionObject* chassis) : world_(world), chassis_(chassis) {}

    void* castRay(const btVector3& from, const btVector3& to, btVehicleRaycasterResult& result) override {
        struct Closest : btCollisionWorld::ClosestRayResultCallback {
            const btCollisionObject* skip;
            Closest(const btVector3& a, const btVector3& b, const btCollisionObject* s)
                : ClosestRayResultCallback(a, b), skip(s) {}
            bool needsCollision(btBroadphaseProxy* proxy) const override {
                auto* o = static_cast<const btCollisionObject*>(proxy->m_clientObject);
                if (o == skip || !o->hasContactResponse()) return false;
                if (auto* b = static_cast<const PhysicsBody*>(o->getUserPointer()); b && (b->trigger || b->character))
                    return false;
                return true;
            }
        } cb(from, to, chassis_);
        world_->rayTest(from, to, cb);
        if (!cb.hasHit()) return nullptr;
        const btRigidBody* body = btRigidBody::upcast(cb.m_collisionObject);
        if (!body) return nullptr;
        result.m_hitPointInWorld = cb.m_hitPointWorld;
        result.m_hitNormalInWorld = cb.m_hitNormalWorld.normalized();
        result.m_distFraction = cb.m_closestHitFraction;
        return const_cast<btRigidBody*>(body);
    }

private:
    btDynamicsWorld* world_;
    const btCollisionObject* chassis_;
};


}  // namespace

struct Vehicles::Rig {
    btRigidBody* chassis = nullptr;
    std::unique_ptr<GroundRays> rays;
    std::unique_ptr<btRaycastVehicle> vehicle;
    btRaycastVehicle::btVehicleTuning tuning;
};

Vehicles::Vehicles() = default;
Vehicles::~Vehicles() = default;

void Vehicles::add(Vehicle* v) {
    if (std::find(vehicles_.begin(), vehicles_.end(), v->id()) == vehicles_.end()) vehicles_.push_back(v->id());
}

void Vehicles::remove(Vehicle* v) { std::erase(vehicles_, v->id()); }

void Vehicles::sceneEnding(World& world) {
    if (Physics* physics = Physics::of(world))
        for (auto& [id, rig] : rigs_) physics->impl()->world->removeAction(rig->vehicle.get());
    rigs_.clear();
    vehicles_.clear();
}

void Vehicles::physicsStep(World& world, float step) {
    Physics* physics = Physics::of(world);
    if (!physics) return;
    Physics::Impl& m = *physics->impl();
    // Bodies waiting to be built are built now, not inside the step where a rig would still
    // hold the chassis they replace.
    m.flush();
    // Rigs whose vehicle or chassis has gone.
    for (auto it = rigs_.begin(); it != rigs_.end();) {
        auto* v = dynamic_cast<Vehicle*>(world.resolve(it->first));
        btRigidBody* chassis = v && v->live() ? chassisOf(*v, m) : nullptr;
        if (!chassis || chassis != it->second->chassis) {
            m.world->removeAction(it->second->vehicle.get());
            it = rigs_.erase(it);
        } else {
            ++it;
        }
    }
    const std::vector<ObjectId> ids = vehicles_;
    for (ObjectId id : ids) {
        auto* v = dynamic_cast<Vehicle*>(world.resolve(id));
        if (!v || !v->live()) continue;
        btRigidBody* chassis = chassisOf(*v, m);
        if (!chassis) continue;
        auto found = rigs_.find(id);
        if (found == rigs_.end()) found = rigs_.emplace(id, make(*v, *chassis, m)).first;
        drive(*v, *found->second, step);
    }
}

btRigidBody* Vehicles::chassisOf(Vehicle& v, Physics::Impl& m) {
    auto* rb = v.gameObject().getComponent<RigidBody>();
    if (!rb || !rb->live()) return nullptr;
    PhysicsBody* b = m.bodyOf(*rb);
    return b && b->dynamic && b->inWorld && b->bt ? b->bt.get() : nullptr;
}

std::unique_ptr<Vehicles::Rig> Vehicles::make(Vehicle& v, btRigidBody& chassis, Physics::Impl& m) {
    auto r = std::make_unique<Rig>();
    r->chassis = &chassis;
    r->tuning.m_suspensionStiffness = v.suspensionStiffness;
    r->tuning.m_suspensionCompression = 0.3f * 2 * std::sqrt(v.suspensionStiffness);
    r->tuning.m_suspensionDamping = 0.5f * 2 * std::sqrt(v.suspensionStiffness);
    r->tuning.m_frictionSlip = 2.5f;
    r->tuning.m_maxSuspensionForce = 1e6f;
    r->tuning.m_maxSuspensionTravelCm = v.suspensionRest * 100;
    r->rays = std::make_unique<GroundRays>(m.world.get(), &chassis);
    r->vehicle = std::make_unique<btRaycastVehicle>(r->tuning, &chassis, r->rays.get());
    // x right, y up, z forward: the object's own axes.
    r->vehicle->setCoordinateSystem(0, 1, 2);
    chassis.setActivationState(DISABLE_DEACTIVATION);
    // Wheel mounts are given in the object's frame; the chassis frame is the shape's.
    auto* b = static_cast<PhysicsBody*>(chassis.getUserPointer());
    const btTransform toChassis = b ? b->offset.inverse() : btTransform::getIdentity();
    const btVector3 down(0, -1, 0), axle(-1, 0, 0);
    for (int i = 0; i < 4; ++i) {
        const bool front = i < 2;
        const float x = (i % 2 ? -1.0f : 1.0f) * v.halfTrack;
        const btVector3 mount = toChassis(btVector3(x, v.mountHeight, front ? v.frontAxle : v.rearAxle));
        btWheelInfo& w = r->vehicle->addWheel(mount, down, axle, v.suspensionRest, v.wheelRadius, r->tuning, front);
        w.m_rollInfluence = 0.05f;
    }
    m.world->addAction(r->vehicle.get());
    return r;
}

void Vehicles::drive(Vehicle& v, Rig& r, float step) {
    btRaycastVehicle& car = *r.vehicle;
    v.speed_ = car.getCurrentSpeedKmHour() / 3.6f;
    const float throttle = v.driven ? std::clamp(input::axis(inputs::Vertical), -1.0f, 1.0f) : 0.0f;
    const float steer = v.driven ? std::clamp(input::axis(inputs::Horizontal), -1.0f, 1.0f) : 0.0f;
    // Pulling back while rolling forward brakes; once nearly still, it reverses.
    float engine = 0, brake = 0;
    if (throttle > 0) engine = v.speed_ < v.topSpeed ? throttle * v.engineForce : 0;
    else if (throttle < 0 && v.speed_ > 1) brake = -throttle * v.brakeForce;
    else if (throttle < 0) engine = v.speed_ > -v.topSpeed / 3 ? throttle * v.engineForce * 0.5f : 0;
    else brake = v.brakeForce * 0.1f;  // rolling to a stop when let go
    // Steering eases to its lock, and a fast vehicle turns its wheels less.
    const float lock = v.maxSteer * kDegToRad / (1 + std::fabs(v.speed_) / 12);
    const float want = steer * lock;
    const float now = car.getSteeringValue(0);
    const float turnRate = 2.5f * step;
    const float angle = now + std::clamp(want - now, -turnRate, turnRate);
    v.wheelsOnGround_ = 0;
    for (int i = 0; i < car.getNumWheels(); ++i) {
        const bool front = i < 2;
        car.setSteeringValue(front ? angle : 0, i);
        car.applyEngineForce(front ? 0 : engine / 2, i);
        car.setBrake(brake, i);
        if (car.getWheelInfo(i).m_raycastInfo.m_isInContact) ++v.wheelsOnGround_;
    }
}

namespace {

const bool registered [[maybe_unused]] = registerSubsystem([] { return std::make_unique<Vehicles>(); });

}  // namespace

}  // namespace sc::host

namespace sc {

void Vehicle::onLiveChanged(bool live) {
    host::World* world = host::World::current();
    auto* vehicles = world ? world->subsystem<host::Vehicles>() : nullptr;
    if (!vehicles) return;
    if (live) vehicles->add(this);
    else vehicles->remove(this);
}

}  // namespace sc
