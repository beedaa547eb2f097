// Scene objects and placements. Ownership of objects lies with the world; an object keeps its
// components and knows its parent and children.
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <mutex>
#include <vector>

#include "frame/behaviour.h"
#include "frame/object.h"
#include "host/core/object_table.h"
#include "host/core/world.h"

namespace sc::host::objects {

// 4096 pages of 4096 slots each. An entry stays null until allocate first needs a slot in that
// page, which is why slotOf can return null.
ObjectSlot* gPages[kPages] = {};

namespace {

// Objects may be made on a loading thread; making and dropping one takes this lock.
std::mutex gLock;
// Slots given back by release; the last one returned is the first one reused.
std::vector<std::uint32_t> gFree;
std::uint32_t gNextSlot = 1;  // slot 0 stays empty: id 0 means none
// Counts every allocation and never goes down, so a reused slot still gets a new and larger id.
ObjectId gMade = 0;

}  // namespace

ObjectId allocate(Object* o) {
    std::lock_guard<std::mutex> lock(gLock);
    std::uint32_t slot;
    if (!gFree.empty()) {
        slot = gFree.back();
        gFree.pop_back();
    } else {
        // kSlotMask, 16777215, is also the last usable slot number. Beyond it the slot would spill
        // into the count bits of the id, so the program stops.
        if (gNextSlot > kSlotMask) {
            std::fprintf(stderr, "more than %u objects at once\n", static_cast<unsigned>(kSlotMask));
            std::abort();
        }
        slot = gNextSlot++;
        // Slot 5000 lies in page 1 at index 904. Only a brand-new slot can need a new page; a slot
        // from gFree already has one.
        ObjectSlot*& page = gPages[slot >> kPageBits];
        if (!page) page = new ObjectSlot[kPageSize];
    }
    // The first object gets count 1 and slot 1, id 16777217. If it is released and another is
    // made, that one gets count 2 in the same slot, id 33554433, so the old id no longer matches.
    const ObjectId id = (++gMade << kSlotBits) | slot;
    ObjectSlot& s = gPages[slot >> kPageBits][slot & (kPageSize - 1)];
    // The slot starts with no world and no kinds; having an id does not yet make the object part
    // of a world.
    s = ObjectSlot{id, o, nullptr, 0};
    return id;
}

void release(ObjectId id) {
    std::lock_guard<std::mutex> lock(gLock);
    ObjectSlot* s = slotOf(id);
    // A stale id, or a second release of the same one, stops here. Otherwise the slot would enter
    // gFree twice and later serve two objects at once.
    if (!s || s->id != id) return;
    *s = ObjectSlot{};
    gFree.push_back(static_cast<std::uint32_t>(id & kSlotMask));
}

}  // namespace sc::host::objects

namespace sc {

Object::Object() : id_(host::objects::allocate(this)) {}

Object::~Object() { host::objects::release(id_); }

Object* resolveObject(ObjectId id) {
    auto* w = host::World::current();
    return w ? w->resolve(id) : nullptr;
}

void Component::setEnabled(bool on) {
    if (enabled_ == on) return;
    // The flag changes before the world is told, so the world already sees the new state. A
    // component without an owner only keeps the flag.
    enabled_ = on;
    if (auto* w = host::World::current(); w && owner_) w->componentEnabledChanged(this);
}

// ---- Transform

Transform* Transform::parent() const {
    GameObject* p = gameObject().parent();
    return p ? &p->transform() : nullptr;
}

Quat Transform::rotation() const {
    Quat q = localRotation_;
    // Each ancestor multiplies from the left, giving grandparent * parent * own, so the object's
    // own turn is applied first.
    for (Transform* p = parent(); p; p = p->parent()) q = p->localRotation_ * q;
    return q;
}

void Transform::setRotation(Quat world) {
    Transform* p = parent();
    // Taking the parent's world rotation off from the left leaves the local part, so that
    // rotation() gives back world.
    setLocalRotation(p ? p->rotation().inverse() * world : world);
}

// Scales, turns, then shifts into the parent's space, and repeats up to the root. With scale 2, no
// turn and position (5,0,0), the point (1,0,0) becomes (7,0,0).
Vec3 Transform::transformPoint(Vec3 local) const {
    Vec3 scaled{local.x * localScale_.x, local.y * localScale_.y, local.z * localScale_.z};
    Vec3 inParent = localPosition_ + localRotation_ * scaled;
    Transform* p = parent();
    return p ? p->transformPoint(inParent) : inParent;
}

// Undoes transformPoint in reverse, from the outermost ancestor inwards: shift, then turn, then
// scale. In the same example (7,0,0) goes back to (1,0,0).
Vec3 Transform::inverseTransformPoint(Vec3 world) const {
    Transform* p = parent();
    Vec3 inParent = p ? p->inverseTransformPoint(world) : world;
    Vec3 v = localRotation_.inverse() * (inParent - localPosition_);
    // A zero scale flattens its axis and the original coordinate cannot be recovered, so 0 is
    // returned instead of dividing by zero.
    auto safe = [](float a, float s) { return s != 0 ? a / s : 0.0f; };
    return {safe(v.x, localScale_.x), safe(v.y, localScale_.y), safe(v.z, localScale_.z)};
}

Vec3 Transform::position() const {
    Transform* p = parent();
    return p ? p->transformPoint(localPosition_) : localPosition_;
}

void Transform::setPosition(Vec3 world) {
    Transform* p = parent();
    localPosition_ = p ? p->inverseTransformPoint(world) : world;
}

void Transform::lookAt(Vec3 target, Vec3 up) {
    Vec3 dir = target - position();
    // A target within a millionth of a unit gives no usable direction, so the rotation stays as it
    // is.
    if (dir.lengthSquared() < 1e-12f) return;
    setRotation(Quat::lookRotation(dir, up));
}

void Transform::rotateAround(Vec3 point, Vec3 axis, float deg) {
    Quat q = Quat::angleAxis(deg, axis);
    // The offset from the point and the object's own rotation turn by the same q, so the object
    // keeps the same side towards the point. Half a turn about y around the origin takes (1,0,0)
    // to (-1,0,0).
    setPosition(point + q * (position() - point));
    setRotation(q * rotation());
}

// ---- GameObject

GameObject::GameObject() {
    auto t = std::make_unique<Transform>();
    // The raw pointer stays valid after the move because the vector holds the owning pointer, not
    // the Transform itself. transform_ is used without null checks elsewhere, so this component
    // has to stay.
    transform_ = t.get();
    t->attachTo(this);
    components_.push_back(std::move(t));
}

GameObject::~GameObject() = default;

void GameObject::setTag(std::string tag) {
    if (tag == tag_) return;
    std::string old = std::move(tag_);
    tag_ = std::move(tag);
    // The world hears of the change only if this object is registered in the current one; objects
    // still being built just keep the value. The old tag goes along because tag_ already holds the
    // new one.
    if (auto* w = host::World::current(); w && w->resolve(id()) == this) w->tagChanged(this, old);
}

void GameObject::setActive(bool on) {
    auto* w = host::World::current();
    if (w && w->resolve(id()) == this) {
        w->setActive(this, on);
    } else {
        activeSelf_ = on;
    }
}

// Sets the flag alone, without the detour through the world that setActive takes for a registered
// object.
void GameObject::setActiveSelfFlag(bool on) { activeSelf_ = on; }

// From an object, "../Door/Handle" goes to its parent, then to the child Door, then to Handle. An
// empty path gives the object itself; a missing name, or ".." above a root, gives nullptr.
GameObject* GameObject::findChild(std::string_view path) const {
    const GameObject* at = this;
    while (!path.empty() && at) {
        auto slash = path.find('/');
        std::string_view part = path.substr(0, slash);
        path = slash == std::string_view::npos ? std::string_view{} : path.substr(slash + 1);
        if (part.empty() || part == ".") continue;
        if (part == "..") {
            at = at->parent_;
            continue;
        }
        const GameObject* next = nullptr;
        // Among children of the same name the first in the list wins.
        for (auto* c : at->children_)
            if (c->name_ == part) {
                next = c;
                break;
            }
        at = next;
    }
    return const_cast<GameObject*>(at);
}

Component* GameObject::addComponent(std::unique_ptr<Component> c) {
    Component* raw = c.get();
    // The owner is set before the world is told, so the world can already reach the object through
    // the component.
    raw->attachTo(this);
    components_.push_back(std::move(c));
    if (auto* w = host::World::current(); w && w->resolve(id()) == this) w->attachComponent(this, raw);
    return raw;
}

void GameObject::setParent(GameObject* parent) {
    if (parent == parent_) return;
    // World position and rotation are read under the old parent and written back under the new
    // one. An object at (5,0,0) put under an unturned, unscaled parent at (2,0,0) gets local
    // position (3,0,0). The local scale is not adjusted.
    Vec3 pos = transform_->position();
    Quat rot = transform_->rotation();
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
    transform_->setPosition(pos);
    transform_->setRotation(rot);
    if (auto* w = host::World::current(); w && w->resolve(id()) == this) w->parentChanged(this);
}

// Keeps the local placement, so the object moves along with its new parent, and tells no world.
// Passing the present parent moves the object to the end of the child list.
void GameObject::setParentRaw(GameObject* parent) {
    if (parent_) std::erase(parent_->children_, this);
    parent_ = parent;
    if (parent_) parent_->children_.push_back(this);
}

void GameObject::removeComponentRaw(Component* c) {
    // Out of the world's tables first, so nothing there keeps a pointer to it.
    if (auto* w = host::World::current(); w && w->resolve(c->id()) == c) w->unregisterObject(c->id());
    // This destroys the component, so c must not be used afterwards.
    std::erase_if(components_, [c](const std::unique_ptr<Component>& p) { return p.get() == c; });
    // The mask is rebuilt from the components that remain, since another behaviour may handle the
    // same events and clearing the removed one's bits would silence it.
    handlerMask = 0;
    for (auto& p : components_)
        if (auto* b = dynamic_cast<Behaviour*>(p.get())) handlerMask |= b->classInfo().handlers;
}

}  // namespace sc
