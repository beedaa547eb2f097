// What a checked scene or template becomes before any object exists: a tree of nodes, each
// with its components planned and its settings ready to apply. The checker makes blueprints;
// the builder turns them into objects. Internal to the scene room.
#pragma once

#include <functional>
#include <memory>
#include <string>
#include <vector>

#include "frame/math.h"
#include "frame/object.h"
#include "frame/behaviour.h"

namespace sc::host {

// ------------------------------------------------------------------------------ blueprints

// How to fill one setting once the objects exist: plain values are ready, references wait for
// the object they name.
struct RefTarget {
    const struct Node* node = nullptr;  // inside the same blueprint
    std::string absolutePath;           // a path into the running scene (templates)
    bool present() const { return node || !absolutePath.empty(); }
};

struct Assign {
    std::function<void(Component*, const std::function<GameObject*(const RefTarget&)>&)> apply;
};

struct ComponentPlan {
    std::string kind;
    const ClassInfo* cls = nullptr;  // behaviours
    std::function<std::unique_ptr<Component>()> make;
    bool enabled = true;
    std::vector<Assign> assigns;
};

struct Node {
    std::string name, tag = "Untagged";
    int layer = 0;
    bool active = true;
    Vec3 position{}, rotation{}, scale{1, 1, 1};
    std::vector<ComponentPlan> components;
    std::vector<std::unique_ptr<Node>> children;
    Node* parent = nullptr;
    mutable ObjectId built = 0;  // the scene object made from this node by the scene's own build
    const struct Blueprint* owner = nullptr;  // the blueprint this node belongs to
};

struct Blueprint {
    std::vector<std::unique_ptr<Node>> roots;
    bool isTemplate = false;
};

}  // namespace sc::host
