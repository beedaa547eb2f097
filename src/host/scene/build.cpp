// Building objects from checked blueprints: a scene's whole tree, or one template or copied
// object. Objects are made first and their components filled afterwards, so that a field can
// name any object or component of the tree.
#include <map>
#include <vector>

#include "host/core/world.h"
#include "host/scene/blueprint.h"
#include "host/scene/content.h"

namespace sc::host {

namespace {

struct Builder {
    World& world;
    std::map<const Node*, GameObject*> made;
    bool sceneBuild;

    GameObject* make(const Node& n, GameObject* parent) {
        GameObject* o = world.createObject(n.name, parent, false);
        o->setTag(n.tag);
        o->setLayer(n.layer);
        o->setActiveSelfFlag(n.active);
        o->transform().setLocalPosition(n.position);
        o->transform().setLocalEulerAngles(n.rotation);
        o->transform().setLocalScale(n.scale);
        o->source = &n;
        if (sceneBuild) n.built = o->id();
        made[&n] = o;
        for (auto& c : n.children) make(*c, o);
        return o;
    }

    GameObject* find(const RefTarget& t) {
        if (t.node) {
            if (auto it = made.find(t.node); it != made.end()) return it->second;
            return t.node->built ? dynamic_cast<GameObject*>(world.resolve(t.node->built)) : nullptr;
        }
        return world.findByPath(t.absolutePath);
    }

    void components() {
        // Components are added to every object first and filled afterwards, so that a field can
        // name a component anywhere in the tree.
        std::vector<std::pair<const ComponentPlan*, Component*>> filled;
        for (auto& [node, obj] : made)
            for (auto& plan : node->components) {
                auto c = plan.make();
                Component* raw = c.get();
                obj->addComponent(std::move(c));
                filled.push_back({&plan, raw});
            }
        std::function<GameObject*(const RefTarget&)> finder = [this](const RefTarget& t) { return find(t); };
        for (auto& [plan, c] : filled) {
            for (auto& a : plan->assigns) a.apply(c, finder);
            if (!plan->enabled) c->setEnabled(false);
        }
    }
};

}  // namespace

void Content::build(World& world, const PreparedScene& scene) {
    if (!scene.ok() || !scene.blueprint) return;
    Builder b{world, {}, true};
    std::vector<GameObject*> roots;
    for (auto& r : scene.blueprint->roots) roots.push_back(b.make(*r, nullptr));
    b.components();
    for (auto* r : roots) world.activate(r);
}

namespace {
GameObject* instantiateNode(World& world, const Node& n, Vec3 position, Quat rotation) {
    Builder b{world, {}, false};
    GameObject* root = b.make(n, nullptr);
    root->transform().setPosition(position);
    root->transform().setRotation(rotation);
    b.components();
    world.activate(root);
    return root;
}
}  // namespace

GameObject* Content::instantiate(World& world, const ObjectTemplate& tmpl, Vec3 position, Quat rotation) {
    if (!tmpl.blueprint || tmpl.blueprint->roots.empty()) return nullptr;
    return instantiateNode(world, *tmpl.blueprint->roots.front(), position, rotation);
}

GameObject* Content::instantiate(World& world, const void* source, Vec3 position, Quat rotation) {
    if (!source) return nullptr;
    return instantiateNode(world, *static_cast<const Node*>(source), position, rotation);
}

}  // namespace sc::host
