// Scene objects, their placement and their components, as behaviours see them.
//
// Every object and component carries a 64-bit id that is never handed out twice in a run.
// `Ref<T>` keeps only that id and looks it up in the running world each time, so a reference to
// something that has been destroyed (also one held in a static field, also after a scene load)
// simply tests absent instead of dangling.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <typeinfo>
#include <vector>

#include "frame/assert.h"

#include "frame/math.h"

namespace sc {

using ObjectId = std::uint64_t;

class Object {
public:
    Object();
    virtual ~Object();
    Object(const Object&) = delete;
    Object& operator=(const Object&) = delete;

    ObjectId id() const { return id_; }

private:
    ObjectId id_;
};

// The object with this id in the running world, or nullptr once it is gone.
Object* resolveObject(ObjectId id);

template <class T>
class Ref {
public:
    Ref() = default;
    Ref(std::nullptr_t) {}
    Ref(const T* p) : id_(p ? p->id() : 0) {}
    Ref(const T& p) : id_(p.id()) {}

    T* get() const {
        Object* o = id_ ? resolveObject(id_) : nullptr;
        if (!o) return nullptr;
        // Most references name an object of exactly their own class (a behaviour's controller, its
        // animator): that needs no walk through the class tree.
        if (&typeid(*o) == &typeid(T)) return static_cast<T*>(o);
        return dynamic_cast<T*>(o);
    }
    // Only for a reference known to be present: test it first (`if (ref)`), since a reference
    // outlives what it names.
    T* operator->() const {
        T* p = get();
        SC_ASSERT(p != nullptr, "a Ref to an object that is gone (or was never set) was dereferenced; test it first");
        return p;
    }
    T& operator*() const { return *operator->(); }
    explicit operator bool() const { return get() != nullptr; }
    bool present() const { return get() != nullptr; }

    ObjectId id() const { return id_; }
    void setId(ObjectId id) { id_ = id; }
    void reset() { id_ = 0; }
    bool operator==(const Ref& o) const { return id_ == o.id_; }

private:
    ObjectId id_ = 0;
};

class GameObject;
class Transform;

class Component : public Object {
public:
    GameObject& gameObject() const { return *owner_; }
    Transform& transform() const;
    const std::string& tag() const;
    const std::string& name() const;

    // The component's own switch. Behaviours switched off get no frame events, colliders
    // no physics events, cameras do not render, lights do not shine, buttons ignore presses.
    bool enabled() const { return enabled_; }
    void setEnabled(bool on);
    // Switched on and its object active in hierarchy.
    bool live() const;

    template <class T> T* getComponent() const;
    template <class T> T* getComponentInParent() const;

    // Engine hooks. Components with engine state (bodies, agents, sources) keep it in step here.
    virtual void onAttached() {}
    virtual void onLiveChanged(bool /*live*/) {}
    virtual void onDestroyed() {}

    // Host bookkeeping; gameplay code does not touch these.
    void attachTo(GameObject* owner) { owner_ = owner; }
    bool wasLive() const { return wasLive_; }
    void setWasLive(bool v) { wasLive_ = v; }

protected:
    Component() = default;

private:
    GameObject* owner_ = nullptr;
    bool enabled_ = true;
    bool wasLive_ = false;
};

// Placement of a scene object: local position, rotation and scale relative to its parent.
class Transform final : public Component {
public:
    static constexpr const char* kKindName = "Transform";
    Vec3 position() const;
    void setPosition(Vec3 world);
    Vec3 localPosition() const { return localPosition_; }
    void setLocalPosition(Vec3 p) { localPosition_ = p; }

    Quat rotation() const;
    void setRotation(Quat world);
    Quat localRotation() const { return localRotation_; }
    void setLocalRotation(Quat q) { localRotation_ = q.normalized(); }
    // Euler angles in degrees, each reported in [0, 360).
    Vec3 eulerAngles() const { return rotation().eulerAngles(); }
    void setEulerAngles(Vec3 deg) { setRotation(Quat::euler(deg)); }
    Vec3 localEulerAngles() const { return localRotation_.eulerAngles(); }
    void setLocalEulerAngles(Vec3 deg) { setLocalRotation(Quat::euler(deg)); }

    Vec3 localScale() const { return localScale_; }
    void setLocalScale(Vec3 s) { localScale_ = s; }

    Vec3 forward() const { return rotation() * Vec3::forward(); }
    Vec3 right() const { return rotation() * Vec3::right(); }
    Vec3 up() const { return rotation() * Vec3::up(); }
    // A direction given in this object's axes, expressed in world axes.
    Vec3 transformDirection(Vec3 local) const { return rotation() * local; }
    Vec3 transformPoint(Vec3 local) const;
    Vec3 inverseTransformPoint(Vec3 world) const;

    // Moves along the object's own axes.
    void translate(Vec3 local) { setPosition(position() + transformDirection(local)); }
    // Moves along world axes.
    void translateWorld(Vec3 world) { setPosition(position() + world); }
    // Turns by Euler angles about the object's own axes.
    void rotate(Vec3 eulerDeg) { setLocalRotation(localRotation_ * Quat::euler(eulerDeg)); }
    // Turns so that the forward axis points at the target, leaning up towards `up`.
    void lookAt(Vec3 target, Vec3 up = Vec3::up());
    void lookAt(const Transform& target, Vec3 up = Vec3::up()) { lookAt(target.position(), up); }
    // Turns the object by `deg` about the world axis `axis` through `point`, moving it around it.
    void rotateAround(Vec3 point, Vec3 axis, float deg);

    Transform* parent() const;

private:
    Vec3 localPosition_{};
    Quat localRotation_{};
    Vec3 localScale_{1, 1, 1};
};

class GameObject final : public Object {
public:
    static constexpr const char* kKindName = "GameObject";
    GameObject();
    ~GameObject() override;

    const std::string& name() const { return name_; }
    void setName(std::string n) { name_ = std::move(n); }
    const std::string& tag() const { return tag_; }
    void setTag(std::string tag);
    int layer() const { return layer_; }
    void setLayer(int layer) { layer_ = layer; }
    bool compareTag(std::string_view t) const { return tag_ == t; }

    // The object's own flag, and whether it and all its parents are active.
    bool activeSelf() const { return activeSelf_; }
    bool activeInHierarchy() const { return activeInHierarchy_; }
    void setActive(bool on);

    Transform& transform() const { return *transform_; }
    GameObject* parent() const { return parent_; }
    const std::vector<GameObject*>& children() const { return children_; }
    // The descendant reached by a path of names ("Hands/Left"), or nullptr.
    GameObject* findChild(std::string_view path) const;

    template <class T> T* getComponent() const {
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) return t;
        return nullptr;
    }
    template <class T> std::vector<T*> getComponents() const {
        std::vector<T*> out;
        for (auto& c : components_)
            if (auto* t = dynamic_cast<T*>(c.get())) out.push_back(t);
        return out;
    }
    // On this object, or on the nearest parent that has one.
    template <class T> T* getComponentInParent() const {
        for (const GameObject* o = this; o; o = o->parent_)
            if (auto* t = o->getComponent<T>()) return t;
        return nullptr;
    }
    const std::vector<std::unique_ptr<Component>>& components() const { return components_; }

    // Host side: building and wiring objects. Gameplay code clones and destroys through the
    // scene services instead.
    template <class T, class... A> T* addComponent(A&&... args) {
        auto c = std::make_unique<T>(std::forward<A>(args)...);
        T* raw = c.get();
        addComponent(std::move(c));
        return raw;
    }
    Component* addComponent(std::unique_ptr<Component> c);
    void setParent(GameObject* parent);
    void setActiveInHierarchy(bool v) { activeInHierarchy_ = v; }
    void setActiveSelfFlag(bool on);
    void setParentRaw(GameObject* parent);  // no placement kept, no world bookkeeping
    void removeComponentRaw(Component* c);
    bool destroyRequested() const { return destroyRequested_; }
    void markDestroyRequested() { destroyRequested_ = true; }
    bool keptAcrossLoads() const { return keepAcrossLoads_; }
    void markKeptAcrossLoads() { keepAcrossLoads_ = true; }
    // Position in the world's per-tag list, kept by the tag index.
    std::size_t tagSlot = static_cast<std::size_t>(-1);
    // The handlers the object's behaviours override between them (HandlerBit set), kept by the
    // world as behaviours join: an event for a handler nobody here has costs one bit test.
    unsigned handlerMask = 0;
    // Where this object came from, so that a scene object can be cloned like a template.
    const void* source = nullptr;

private:
    // The flags first, beside the id and the handler mask: events and lookups test them for
    // thousands of objects a step, and then need only the object's first cache line.
    int layer_ = 0;
    bool activeSelf_ = true;
    bool activeInHierarchy_ = false;
    bool destroyRequested_ = false;
    bool keepAcrossLoads_ = false;
    std::string name_;
    std::string tag_ = "Untagged";
    GameObject* parent_ = nullptr;
    std::vector<GameObject*> children_;
    std::vector<std::unique_ptr<Component>> components_;
    Transform* transform_ = nullptr;
};

inline Transform& Component::transform() const { return owner_->transform(); }
inline const std::string& Component::tag() const { return owner_->tag(); }
inline const std::string& Component::name() const { return owner_->name(); }
inline bool Component::live() const { return enabled_ && owner_ && owner_->activeInHierarchy(); }
template <class T> T* Component::getComponent() const { return owner_->getComponent<T>(); }
template <class T> T* Component::getComponentInParent() const { return owner_->getComponentInParent<T>(); }

}  // namespace sc
