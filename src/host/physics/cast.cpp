// Ray and shape casts through the broadphase, with exact answers for the simple shapes.
//
// Bullet answers a ray against a box, sphere or capsule with an iterative convex cast, and every
// swept shape with conservative advancement; a crowd of controllers and thousands of aiming
// rays a frame spend most of their time there. Boxes, spheres and capsules have closed forms,
// and a capsule dropped straight onto the flat top of an unrotated box (the floor under almost
// every walker) touches it at its lowest point. Everything else goes to Bullet.
#include <algorithm>
#include <cmath>
#include <vector>

#include "host/physics/body.h"
#include "host/physics/shape_casts.h"

namespace sc::host {

namespace {

// Exact answer for the simple shapes: `t` in world distance along the unit direction.
// Returns false for shapes it does not know, so the caller asks Bullet instead.
bool exactRay(const btCollisionObject& co, const btVector3& from, const btVector3& dir, bool& hit, float& t,
              btVector3& normal) {
    const btCollisionShape* s = co.getCollisionShape();
    const int type = s->getShapeType();
    if (type != BOX_SHAPE_PROXYTYPE && type != SPHERE_SHAPE_PROXYTYPE && type != CAPSULE_SHAPE_PROXYTYPE) return false;
    const btTransform& w = co.getWorldTransform();
    btVector3 o = w.invXform(from);
    btVector3 d = w.getBasis().transpose() * dir;
    btVector3 n(0, 0, 0);
    switch (type) {
        case BOX_SHAPE_PROXYTYPE:
            hit = rayBox(o, d, static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin(), t, n);
            break;
        case SPHERE_SHAPE_PROXYTYPE:
            hit = raySphere(o, d, static_cast<const btSphereShape*>(s)->getRadius(), t);
            if (hit) n = (o + d * t).normalized();
            break;
        default: {
            auto* c = static_cast<const btCapsuleShape*>(s);
            hit = rayCapsule(o, d, c->getRadius(), c->getHalfHeight(), t, n);
        }
    }
    if (hit) normal = w.getBasis() * n;
    return true;
}

struct RayWalk : btBroadphaseRayCallback {
    RayWalk(const btVector3& from, const btVector3& to, const BodyFilter& filter)
        : from(from), to(to), filter(filter) {
        btVector3 d = to - from;
        length = d.length();
        dir = d / length;
        for (int i = 0; i < 3; ++i) {
            m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
            m_signs[i] = m_rayDirectionInverse[i] < 0;
        }
        m_lambda_max = length;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        consider(static_cast<const btCollisionObject*>(proxy->m_clientObject));
        return true;
    }

    // A leaf of one of the trees: a broadphase proxy, or one of our trigger bodies.
    enum LeafKind { kProxyLeaf, kBodyLeaf };
    LeafKind leafKind = kProxyLeaf;
    void consider(const btDbvtNode* leaf) {
        if (leafKind == kProxyLeaf)
            consider(static_cast<const btCollisionObject*>(static_cast<btBroadphaseProxy*>(leaf->data)->m_clientObject));
        else
            consider(static_cast<const PhysicsBody*>(leaf->data)->bt.get());
    }

    void consider(const btCollisionObject* co) {
        auto* b = static_cast<const PhysicsBody*>(co->getUserPointer());
        if (!b) return;
        bool hit = false;
        float t = 0;
        btVector3 n;
        // The shape first, then the filter, which reads the collider's object: most boxes a ray
        // walks through hold nothing it hits (a walker's box is kept wider than the walker).
        if (exactRay(*co, from, dir, hit, t, n)) {
            if (hit && t <= best * length && filter(*b)) {
                best = t / length;
                result.body = b;
                result.fraction = best;
                result.normal = n;
            }
            return;
        }
        if (!filter(*b)) return;
        btCollisionWorld::ClosestRayResultCallback cb(from, to);
        cb.m_closestHitFraction = best;
        btCollisionWorld::rayTestSingle(btTransform(btQuaternion::getIdentity(), from),
                                        btTransform(btQuaternion::getIdentity(), to), const_cast<btCollisionObject*>(co),
                                        co->getCollisionShape(), co->getWorldTransform(), cb);
        if (cb.hasHit() && cb.m_closestHitFraction <= best) {
            best = cb.m_closestHitFraction;
            result.body = b;
            result.fraction = best;
            result.normal = cb.m_hitNormalWorld;
        }
    }

    btVector3 from, to, dir;
    float length;
    const BodyFilter& filter;
    float best = 1;
    RayResult result;
};

struct SweepWalk : btBroadphaseRayCallback {
    // `throughTrees`: the walk is handed to the broadphase's ray test, which reads the ray's
    // direction worked out here; a walk over a list of bodies needs none of it.
    SweepWalk(const btConvexShape* shape, const btTransform& from, const btTransform& to,
              btCollisionWorld::ConvexResultCallback& cb, bool throughTrees = true)
        : shape(shape), from(from), to(to), cb(cb) {
        btVector3 d = to.getOrigin() - from.getOrigin();
        if (throughTrees) {
            btVector3 dir = d.fuzzyZero() ? btVector3(0, 0, 0) : d.normalized();
            for (int i = 0; i < 3; ++i) {
                m_rayDirectionInverse[i] = dir[i] == 0 ? btScalar(BT_LARGE_FLOAT) : 1 / dir[i];
                m_signs[i] = m_rayDirectionInverse[i] < 0;
            }
            m_lambda_max = dir.dot(d);
        }
        btVector3 a0, a1, b0, b1;
        sweptBox(shape, from, a0, a1);
        sweptBox(shape, to, b0, b1);
        sweptMin = a0;
        sweptMin.setMin(b0);
        sweptMax = a1;
        sweptMax.setMax(b1);
        upright = shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE &&
                  static_cast<const btCapsuleShape*>(shape)->getUpAxis() == 1 && isUpright(from.getBasis());
        straightDown = upright && std::fabs(d.x()) < 1e-7f && std::fabs(d.z()) < 1e-7f && d.y() < 0;
    }

    // A walker's capsule, upright and unturned, has the box of its half sizes about its centre
    // (what Bullet's own box comes to, bit for bit); other shapes ask Bullet.
    static void sweptBox(const btConvexShape* shape, const btTransform& t, btVector3& lo, btVector3& hi) {
        const btMatrix3x3& m = t.getBasis();
        if (shape->getShapeType() == CAPSULE_SHAPE_PROXYTYPE && m == btMatrix3x3::getIdentity()) {
            auto* c = static_cast<const btCapsuleShape*>(shape);
            btVector3 half(c->getRadius(), c->getRadius(), c->getRadius());
            half[c->getUpAxis()] = c->getRadius() + c->getHalfHeight();
            lo = t.getOrigin() - half;
            hi = t.getOrigin() + half;
            return;
        }
        shape->getAabb(t, lo, hi);
    }

    static bool isUpright(const btMatrix3x3& m) {
        return std::fabs(m[0][1]) < 1e-6f && std::fabs(m[2][1]) < 1e-6f && m[1][1] > 0;
    }

    bool process(const btBroadphaseProxy* proxy) override {
        if (cb.needsCollision(const_cast<btBroadphaseProxy*>(proxy)))
            consider(static_cast<btCollisionObject*>(proxy->m_clientObject));
        return true;
    }

    bool consider(btCollisionObject* co) {
        // The broadphase boxes are padded; the exact box of the shape often shows there is
        // nothing to hit (the floor under a capsule that walks across it).
        btVector3 mn, mx;
        shapeBox(*co, mn, mx);
        return consider(co, mn, mx);
    }

    // With the exact box of the shape where it stands.
    // The body itself is read only past the box test: most candidates of a walker's sweep are
    // left out by their boxes alone, and reading each one's shape would cost a cache miss.
    bool consider(btCollisionObject* co, const btVector3& mn, const btVector3& mx) {
        constexpr float e = 1e-4f;
        if (sweptMin.x() > mx.x() + e || sweptMin.y() > mx.y() + e || sweptMin.z() > mx.z() + e ||
            sweptMax.x() < mn.x() - e || sweptMax.y() < mn.y() - e || sweptMax.z() < mn.z() - e)
            return true;
        const btCollisionShape* s = co->getCollisionShape();
        if (straightDown && dropOntoBox(co)) return true;
        if (upright && capsuleOnBox(co)) return true;
        if (upright && capsuleOnCapsule(co)) return true;
        btCollisionWorld::objectQuerySingle(shape, from, to, co, s, co->getWorldTransform(), cb, 0);
        return true;
    }

    // A capsule falling straight onto the top of an unrotated box, its lowest point over that
    // top, touches it there first.
    bool dropOntoBox(const btCollisionObject* co) {
        const btCollisionShape* s = co->getCollisionShape();
        if (s->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
        const btMatrix3x3& m = co->getWorldTransform().getBasis();
        for (int i = 0; i < 3; ++i)
            for (int j = 0; j < 3; ++j)
                if (std::fabs(m[i][j] - (i == j ? 1.0f : 0.0f)) > 1e-6f) return false;
        auto* cap = static_cast<const btCapsuleShape*>(shape);
        if (cap->getUpAxis() != 1) return false;
        const btVector3 h = static_cast<const btBoxShape*>(s)->getHalfExtentsWithMargin();
        const btVector3 c = co->getWorldTransform().getOrigin();
        const btVector3 foot = from.getOrigin() - btVector3(0, cap->getHalfHeight() + cap->getRadius(), 0);
        const float top = c.y() + h.y();
        if (foot.x() < c.x() - h.x() || foot.x() > c.x() + h.x() || foot.z() < c.z() - h.z() || foot.z() > c.z() + h.z())
            return false;
        if (foot.y() < top - 1e-5f) return false;  // already below the top: let Bullet sort it out
        const float drop = from.getOrigin().y() - to.getOrigin().y();
        const float fraction = (foot.y() - top) / drop;
        if (fraction > cb.m_closestHitFraction) return true;
        btVector3 normal(0, 1, 0), point(foot.x(), top, foot.z());
        btCollisionWorld::LocalConvexResult r(co, nullptr, normal, point, std::max(fraction, 0.0f));
        cb.addSingleResult(r, true);
        return true;
    }

    // An upright capsule against a box turned about the vertical only (floors, walls, steps,
    // buildings): worked out in the box's frame, in which the capsule stands upright too.
    bool capsuleOnBox(const btCollisionObject* co) {
        const btCollisionShape* s = co->getCollisionShape();
        if (s->getShapeType() != BOX_SHAPE_PROXYTYPE) return false;
        const btTransform& w = co->getWorldTransform();
        const btMatrix3x3& m = w.getBasis();
        if (std::fabs(m[0][1]) > 1e-6f || std::fabs(m[2][1]) > 1e-6f || m[1][1] < 1 - 1e-6f) return false;
        auto* box = static_cast<const btBoxShape*>(s);
        const btVector3 inner = box->getHalfExtentsWithoutMargin();
        if (inner.x() < 0 || inner.y() < 0 || inner.z() < 0) return false;
        const btVector3 motion = to.getOrigin() - from.getOrigin();
        const float len = motion.length();
        if (len < 1e-7f) return true;
        auto* me = static_cast<const btCapsuleShape*>(shape);
        ShapeHit hit;
        const SweepAnswer a = sweepUprightCapsuleBox(w.invXform(from.getOrigin()), m.transpose() * (motion / len), len,
                                                     inner, box->getMargin(), me->getRadius(), me->getHalfHeight(), hit);
        if (a == SweepAnswer::AskBullet) return false;
        if (a == SweepAnswer::Miss) return true;
        const float fraction = hit.t / len;
        if (fraction > cb.m_closestHitFraction) return true;
        btVector3 normal = m * hit.normal, point = w * hit.point;
        btCollisionWorld::LocalConvexResult r(co, nullptr, normal, point, fraction);
        cb.addSingleResult(r, true);
        return true;
    }

    // Two upright capsules: sweeping one against the other is a ray from its centre against
    // their sum, an upright capsule with both radii and both half heights (controllers in a
    // crowd meet one another all the time).
    bool capsuleOnCapsule(const btCollisionObject* co) {
        const btCollisionShape* s = co->getCollisionShape();
        if (s->getShapeType() != CAPSULE_SHAPE_PROXYTYPE) return false;
        auto* other = static_cast<const btCapsuleShape*>(s);
        if (other->getUpAxis() != 1 || !isUpright(co->getWorldTransform().getBasis())) return false;
        auto* me = static_cast<const btCapsuleShape*>(shape);
        const float r = me->getRadius() + other->getRadius();
        const float hh = me->getHalfHeight() + other->getHalfHeight();
        const btVector3 o = from.getOrigin() - co->getWorldTransform().getOrigin();
        const btVector3 d = to.getOrigin() - from.getOrigin();
        const float len = d.length();
        if (len < 1e-7f) return true;
        ShapeHit hit;
        const SweepAnswer a = sweepUprightCapsules(o, d / len, len, r, hh, hit);
        if (a == SweepAnswer::AskBullet) return false;  // already inside: Bullet decides
        if (a == SweepAnswer::Miss) return true;
        const float t = hit.t;
        const btVector3 n = hit.normal;
        const float fraction = t / len;
        if (fraction > cb.m_closestHitFraction) return true;
        btVector3 point = from.getOrigin() + d * fraction - n * me->getRadius();
        btCollisionWorld::LocalConvexResult res(co, nullptr, n, point, fraction);
        cb.addSingleResult(res, true);
        return true;
    }

    const btConvexShape* shape;
    btTransform from, to;
    btCollisionWorld::ConvexResultCallback& cb;
    btVector3 sweptMin, sweptMax;
    bool upright = false;
    bool straightDown = false;
};

}  // namespace

// The solid bodies whose broadphase boxes meet the box: both of the broadphase's trees, walked
// with a stack of our own, so that moves on worker threads can share the trees.
void Physics::Impl::gatherSolids(const btVector3& lo, const btVector3& hi, const btCollisionObject* self,
                                 std::vector<btCollisionObject*>& out) const {
    out.clear();
    thread_local std::vector<const btDbvtNode*> stack;
    for (const btDbvt& tree : broadphase->m_sets) {
        if (!tree.m_root) continue;
        stack.clear();
        stack.push_back(tree.m_root);
        while (!stack.empty()) {
            const btDbvtNode* n = stack.back();
            stack.pop_back();
            const btVector3& mn = n->volume.Mins();
            const btVector3& mx = n->volume.Maxs();
            if (mn.x() > hi.x() || mn.y() > hi.y() || mn.z() > hi.z() || mx.x() < lo.x() || mx.y() < lo.y() ||
                mx.z() < lo.z())
                continue;
            if (n->isinternal()) {
                stack.push_back(n->childs[0]);
                stack.push_back(n->childs[1]);
                continue;
            }
            auto* co = static_cast<btCollisionObject*>(static_cast<btBroadphaseProxy*>(n->data)->m_clientObject);
            if (co == self) continue;
            auto* b = static_cast<const PhysicsBody*>(co->getUserPointer());
            if (b && b->collider && !b->trigger) out.push_back(co);
        }
    }
}

void Physics::Impl::castShapeAmong(const std::vector<btCollisionObject*>& among, const btVector3* boxes,
                                   const btConvexShape* shape, const btTransform& from, const btTransform& to,
                                   btCollisionWorld::ConvexResultCallback& cb) const {
    // `among` holds only what the sweep may hit (see gatherSolids): the callback is not asked.
    SweepWalk walk(shape, from, to, cb, false);
    for (std::size_t i = 0; i < among.size(); ++i) {
        if (boxes) walk.consider(among[i], boxes[2 * i], boxes[2 * i + 1]);
        else walk.consider(among[i]);
    }
}

bool Physics::Impl::castRayAmong(const std::vector<btCollisionObject*>& among, const btVector3& from,
                                 const btVector3& to, const BodyFilter& filter, RayResult& out) const {
    if ((to - from).length2() < 1e-12f) return false;
    RayWalk walk(from, to, filter);
    // Only short probes come here (under a step's edge): every candidate is asked.
    for (const btCollisionObject* co : among) walk.consider(co);
    if (!walk.result.body) return false;
    out = walk.result;
    out.point = from.lerp(to, out.fraction);
    out.normal = out.normal.fuzzyZero() ? btVector3(0, 0, 0) : out.normal.normalized();
    return true;
}

namespace {

// Walks one tree along a ray, the nearer child first, and skips every box that the ray enters
// only beyond the closest hit found so far: a ray that hits something near its start looks at
// little else. Bullet's own walk visits every box along the whole ray.
void walkRay(const btDbvtNode* root, RayWalk& walk, std::vector<const btDbvtNode*>& stack) {
    if (!root) return;
    const btVector3 o = walk.from;
    const btVector3 inv(walk.m_rayDirectionInverse[0], walk.m_rayDirectionInverse[1], walk.m_rayDirectionInverse[2]);
    // Where the ray enters the box, or a negative number when it misses it within the best hit.
    auto entry = [&](const btDbvtNode* n) {
        const btVector3 a = (n->volume.Mins() - o) * inv, b = (n->volume.Maxs() - o) * inv;
        const float near = std::max({std::min(a.x(), b.x()), std::min(a.y(), b.y()), std::min(a.z(), b.z()), 0.0f});
        const float far = std::min({std::max(a.x(), b.x()), std::max(a.y(), b.y()), std::max(a.z(), b.z()),
                                    walk.best * walk.length});
        return near <= far ? near : -1.0f;
    };
    stack.clear();
    if (entry(root) < 0) return;
    stack.push_back(root);
    while (!stack.empty()) {
        const btDbvtNode* n = stack.back();
        stack.pop_back();
        if (n->isleaf()) {
            walk.consider(n);
            continue;
        }
        const float t0 = entry(n->childs[0]), t1 = entry(n->childs[1]);
        const btDbvtNode* first = n->childs[0];
        const btDbvtNode* second = n->childs[1];
        float tFirst = t0, tSecond = t1;
        if (t1 >= 0 && (t0 < 0 || t1 < t0)) {
            std::swap(first, second);
            std::swap(tFirst, tSecond);
        }
        if (tSecond >= 0) stack.push_back(second);
        if (tFirst >= 0) stack.push_back(first);
    }
}

}  // namespace

bool Physics::Impl::castRay(const btVector3& from, const btVector3& to, const BodyFilter& filter, RayResult& out) {
    if ((to - from).length2() < 1e-12f) return false;
    RayWalk walk(from, to, filter);
    thread_local std::vector<const btDbvtNode*> stack;
    // A box popped from the stack may lie beyond a hit found meanwhile; asking it is harmless.
    for (const btDbvt& tree : broadphase->m_sets) {
        walk.leafKind = RayWalk::kProxyLeaf;
        walkRay(tree.m_root, walk, stack);
    }
    // The trigger volumes kept out of Bullet's world have a tree of their own.
    walk.leafKind = RayWalk::kBodyLeaf;
    walkRay(triggerTree.m_root, walk, stack);
    if (!walk.result.body) return false;
    out = walk.result;
    out.point = from.lerp(to, out.fraction);
    out.normal = out.normal.fuzzyZero() ? btVector3(0, 0, 0) : out.normal.normalized();
    return true;
}

void Physics::Impl::castShape(const btConvexShape* shape, const btTransform& from, const btTransform& to,
                              btCollisionWorld::ConvexResultCallback& cb) {
    btVector3 localMin, localMax;
    shape->getAabb(btTransform(from.getBasis()), localMin, localMax);
    SweepWalk walk(shape, from, to, cb);
    broadphase->rayTest(from.getOrigin(), to.getOrigin(), walk, localMin, localMax);
}

}  // namespace sc::host
