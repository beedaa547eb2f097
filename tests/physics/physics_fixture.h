// A small physics scene on the headless engine: one frame is exactly one physics step, and a
// probe behaviour writes down every trigger and contact event its object receives.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/physics/physics.h"

namespace sc::test {

// Events are appended in the order they arrive and nothing here clears them, so counts add up over
// the whole test, and a second entry shows as a count of 2.
class PhysicsProbe : public Behaviour {
public:
    std::vector<std::string> events;  // "enter Other", "stay Other", "begin Other", ...
    void triggerEntered(Collider& o) override { events.push_back("enter " + o.gameObject().name()); }
    void triggerStays(Collider& o) override { events.push_back("stay " + o.gameObject().name()); }
    // Contacts hand over the other object itself, where triggers hand over its collider. A lasting
    // contact is written as "touch", so it can't be mistaken for a trigger's "stay".
    void contactBegins(const Contact& c) override { events.push_back("begin " + c.other->name()); }
    void contactStays(const Contact& c) override { events.push_back("touch " + c.other->name()); }
    void contactEnds(const Contact& c) override { events.push_back("end " + c.other->name()); }
    // Matches the whole string, verb and name, so objects that share a name are counted together.
    int count(std::string_view e) const { return int(std::count(events.begin(), events.end(), e)); }
    static void describe(Schema<PhysicsProbe>&) {}
};

struct PhysicsScene : ::testing::Test {
    // At 0.02 s a frame, 50 steps make one simulated second.
    host::Engine engine{host::EngineOptions{.frameTime = 0.02f}};

    host::Physics& physics() { return *host::Physics::of(engine.world()); }

    // `size` is the full edge lengths about `at`: a unit box at y = 0.5 spans 0 to 1. Only a
    // collider is added; `body` adds the rigid body.
    GameObject* box(std::string name, Vec3 at, Vec3 size = {1, 1, 1}, bool trigger = false) {
        GameObject* o = engine.spawn(std::move(name));
        o->transform().setPosition(at);
        auto* c = o->addComponent<Collider>();
        c->size = size;
        c->isTrigger = trigger;
        return o;
    }
    GameObject* sphere(std::string name, Vec3 at, float radius, bool trigger = false) {
        GameObject* o = engine.spawn(std::move(name));
        o->transform().setPosition(at);
        auto* c = o->addComponent<Collider>();
        c->shape = ShapeKind::Sphere;
        c->radius = radius;
        c->isTrigger = trigger;
        return o;
    }
    RigidBody* body(GameObject* o, float mass = 1, bool gravity = true) {
        auto* rb = o->addComponent<RigidBody>();
        rb->mass = mass;
        rb->useGravity = gravity;
        return rb;
    }
    PhysicsProbe* probe(GameObject* o) { return engine.add<PhysicsProbe>(o); }
    // A wide floor whose top is at y = 0.
    GameObject* floor(std::string name = "Floor", float top = 0, float half = 50) {
        // The slab is 1 thick, so its centre lies 0.5 below `top`: with top = 2 it spans y = 1 to
        // 2.
        return box(std::move(name), {0, top - 0.5f, 0}, {2 * half, 1, 2 * half});
    }
    void steps(int n) { engine.frames(n); }
};

}  // namespace sc::test
