// Trigger volumes kept out of Bullet's world. A trigger only asks "who is inside me?", yet in
// Bullet's world every one of them is a pair in the pair cache, a contact manifold and a round of
// GJK on every step, and its box sits in the trees that every ray and every controller sweep
// walks. Here triggers live in a tree of their own; each step every trigger asks the
// broadphase's trees for the bodies whose boxes meet its own and answers the overlap itself:
// exactly for spheres, capsules and boxes (sphere and capsule against each other, either against
// a box), through Bullet's narrowphase for everything else.
#include <algorithm>
#include <cmath>

#include "host/physics/body.h"

namespace sc::host {

namespace {

// A sphere or capsule as the segment its surface keeps `radius` from.
struct Core {
    btVector3 a{0, 0, 0}, b{0, 0, 0};
    float radius = 0;
};

bool coreOf(const btCollisionObject& co, Core& out) {
    const btCollisionShape* s = co.getCollisionShape();
    const btTransform& w = co.getWorldTransform();
    switch (s->getShapeType()) {
        case SPHERE_SHAPE_PROXYTYPE:
            out = {w.getOrigin(), w.getOrigin(), static_cast<const btSphereShape*>(s)->getRadius()};
            return true;
        case CAPSULE_SHAPE_PROXYTYPE: {
            auto* c = static_cast<const btCapsuleShape*>(s);
            btVector3 axis = w.getBasis().getColumn(c->getUpAxis()) * c->getHalfHeight();
            out = {w.getOrigin() - axis, w.getOrigin() + axis, c->getRadius()};
            return true;
        }
        default:
            return false;
    }
}

// Squared distance between two segments (either may be a point).
float segmentDistance2(const Core& p, const Core& q) {
    const btVector3 d1 = p.b - p.a, d2 = q.b - q.a, r = p.a - q.a;
    const float a = d1.length2(), e = d2.length2(), f = d2.dot(r);
    float s = 0, t = 0;
    if (a <= 1e-12f && e <= 1e-12f) return r.length2();
    if (a <= 1e-12f) {
        t = std::clamp(f / e, 0.0f, 1.0f);
    } else {
        const float c = d1.dot(r);
        if (e <= 1e-12f) {
            s = std::clamp(-c / a, 0.0f, 1.0f);
        } else {
            const float b = d1.dot(d2), denom = a * e - b * b;
            s = denom > 1e-12f ? std::clamp((b * f - c * e) / denom, 0.0f, 1.0f) : 0.0f;
            t = (b * s + f) / e;
            if (t < 0) {
                t = 0;
                s = std::clamp(-c / a, 0.0f, 1.0f);
            } else if (t > 1) {
                t = 1;
                s = std::clamp((b - c) / a, 0.0f, 1.0f);
            }
        }
    }
    return ((p.a + d1 * s) - (q.a + d2 * t)).length2();
}

// How far a point lies outside a box (0 inside).
float pointBoxDistance(const btVector3& point, const btCollisionObject& box) {
    const btTransform& w = box.getWorldTransform();
    const btVector3 local = w.invXform(point);
    const btVector3 h = static_cast<const btBoxShape*>(box.getCollisionShape())->getHalfExtentsWithMargin();
    btVector3 out(std::max(std::fabs(local.x()) - h.x(), 0.0f), std::max(std::fabs(local.y()) - h.y(), 0.0f),
                  std::max(std::fabs(local.z()) - h.z(), 0.0f));
    return out.length();
}

struct Closest : btCollisionWorld::ContactResultCallback {
    explicit Closest(float slop) { m_closestDistanceThreshold = slop; }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper*, int, int,
                             const btCollisionObjectWrapper*, int, int) override {
        nearest = std::min(nearest, static_cast<float>(cp.getDistance()));
        return 0;
    }
    float nearest = 1e30f;
};

}  // namespace

bool Physics::Impl::shapesMeet(const btCollisionObject& a, const btCollisionObject& b, float slop) const {
    Core ca, cb;
    const bool coreA = coreOf(a, ca), coreB = coreOf(b, cb);
    if (coreA && coreB) {
        const float reach = ca.radius + cb.radius + slop;
        return segmentDistance2(ca, cb) <= reach * reach;
    }
    const bool boxA = a.getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
    const bool boxB = b.getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE;
    // A sphere against a box (a capsule against a box goes to Bullet).
    if (coreA && boxB && ca.a == ca.b) return pointBoxDistance(ca.a, b) <= ca.radius + slop;
    if (coreB && boxA && cb.a == cb.b) return pointBoxDistance(cb.a, a) <= cb.radius + slop;
    Closest cb2(slop);
    world->contactPairTest(const_cast<btCollisionObject*>(&a), const_cast<btCollisionObject*>(&b), cb2);
    return cb2.nearest <= slop;
}

void Physics::Impl::addTrigger(PhysicsBody& b) {
    btVector3 mn, mx;
    b.bt->getCollisionShape()->getAabb(b.bt->getWorldTransform(), mn, mx);
    b.triggerLeaf = triggerTree.insert(btDbvtVolume::FromMM(mn, mx), &b);
    b.triggerSlot = triggers.size();
    triggers.push_back(&b);
}

void Physics::Impl::removeTrigger(PhysicsBody& b) {
    if (!b.triggerLeaf) return;
    triggerTree.remove(b.triggerLeaf);
    b.triggerLeaf = nullptr;
    const std::size_t slot = b.triggerSlot;
    triggers[slot] = triggers.back();
    triggers[slot]->triggerSlot = slot;
    triggers.pop_back();
}

void Physics::Impl::moveTrigger(PhysicsBody& b) {
    if (!b.triggerLeaf) return;
    btVector3 mn, mx;
    b.bt->getCollisionShape()->getAabb(b.bt->getWorldTransform(), mn, mx);
    btDbvtVolume v = btDbvtVolume::FromMM(mn, mx);
    triggerTree.update(b.triggerLeaf, v);
}

namespace {

struct Collect : btDbvt::ICollide {
    explicit Collect(std::vector<const btDbvtNode*>& out) : out(out) {}
    void Process(const btDbvtNode* leaf) override { out.push_back(leaf); }
    std::vector<const btDbvtNode*>& out;
};

// A touch of a trigger. One that meets characters as a solid makes a contact, which carries the
// character's centre as its point and the line between the two centres as its normal.
Touch triggerTouch(const PhysicsBody& a, const PhysicsBody& b) {
    Touch t;
    const bool aLow = a.colliderId < b.colliderId;
    const PhysicsBody& lo = aLow ? a : b;
    const PhysicsBody& hi = aLow ? b : a;
    t.lo = lo.colliderId;
    t.hi = hi.colliderId;
    t.loObject = lo.collider;
    t.hiObject = hi.collider;
    t.trigger = !a.characterContacts && !b.characterContacts;
    if (!t.trigger) {
        const btVector3 loAt = lo.bt->getWorldTransform().getOrigin();
        const btVector3 hiAt = hi.bt->getWorldTransform().getOrigin();
        t.point = fromBt(a.character ? a.bt->getWorldTransform().getOrigin() : b.bt->getWorldTransform().getOrigin());
        const btVector3 apart = loAt - hiAt;
        t.normal = apart.length2() > 1e-12f ? fromBt(apart.normalized()) : Vec3::up();
    }
    return t;
}

}  // namespace

// Every trigger against what its box meets, in the triggers' own order: the same scene gives the
// same list. A pair of two triggers kept here is looked at once, from the one with the lower id.
void Physics::Impl::gatherTriggerTouches(std::vector<Touch>& out) const {
    std::vector<const btDbvtNode*> near;
    Collect collect(near);
    for (const PhysicsBody* t : triggers) {
        if (!t->collider || !t->inWorld) continue;
        btVector3 mn, mx;
        t->bt->getCollisionShape()->getAabb(t->bt->getWorldTransform(), mn, mx);
        // Shapes a hair apart still touch: widen the box by that hair.
        const btVector3 slop(kTouchSlop, kTouchSlop, kTouchSlop);
        const btDbvtVolume box = btDbvtVolume::FromMM(mn - slop, mx + slop);
        near.clear();
        for (const btDbvt& tree : broadphase->m_sets) tree.collideTV(tree.m_root, box, collect);
        for (const btDbvtNode* leaf : near) {
            auto* co = static_cast<const btCollisionObject*>(static_cast<btBroadphaseProxy*>(leaf->data)->m_clientObject);
            auto* other = static_cast<const PhysicsBody*>(co->getUserPointer());
            // Bullet's own pair filter: each side's group on the other's mask.
            if (!other || !other->collider || other->colliderId == t->colliderId) continue;
            if (!(other->group & t->mask) || !(t->group & other->mask)) continue;
            if (shapesMeet(*t->bt, *co, kTouchSlop)) out.push_back(triggerTouch(*t, *other));
        }
        near.clear();
        triggerTree.collideTV(triggerTree.m_root, box, collect);
        for (const btDbvtNode* leaf : near) {
            auto* other = static_cast<const PhysicsBody*>(leaf->data);
            if (other->colliderId <= t->colliderId || !other->collider) continue;
            if (!(other->group & t->mask) || !(t->group & other->mask)) continue;
            if (shapesMeet(*t->bt, *other->bt, kTouchSlop)) out.push_back(triggerTouch(*t, *other));
        }
    }
}

}  // namespace sc::host
