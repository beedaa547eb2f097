// The vehicles of the running scene (the bus): each Vehicle component drives its object's rigid
// body as a Bullet raycast vehicle.
#pragma once

#include <map>
#include <memory>
#include <vector>

#include "frame/components.h"
#include "host/core/subsystem.h"
#include "host/physics/physics.h"

class btRigidBody;

namespace sc::host {

class Vehicles : public Subsystem {
public:
    Vehicles();
    ~Vehicles() override;

    void add(Vehicle* v);
    void remove(Vehicle* v);

    void sceneEnding(World& world) override;
    // Throttle, brakes and steering reach the wheels before the physics steps the world.
    void physicsStep(World& world, float step) override;
    int order() const override { return -5; }

private:
    struct Rig;
    static btRigidBody* chassisOf(Vehicle& v, Physics::Impl& m);
    static std::unique_ptr<Rig> make(Vehicle& v, btRigidBody& chassis, Physics::Impl& m);
    static void drive(Vehicle& v, Rig& r, float step);

    std::vector<ObjectId> vehicles_;
    std::map<ObjectId, std::unique_ptr<Rig>> rigs_;
};

}  // namespace sc::host
