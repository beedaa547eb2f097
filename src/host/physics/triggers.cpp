// Trigger volumes kept out of Bullet's world. A trigger only asks "who is inside me?", yet in
// Bullet's world every one of them is a pair in the pair cache, a contact manifold and a round of
// GJK on every step, and its box sits in the trees that every ray and every controller sweep
// walks. Here triggers live in a tree of their own; each step every trigger asks the
// broadphase's trees for the bodies whose boxes meet its own and answers the overlap itself in
// closed form for spheres, capsules and boxes, in any pairing and turned any way, and against
// the triangles of meshes and height fields under its box; only the rest (hulls, and mesh
// volumes) go through Bullet's narrowphase, which builds an algorithm and a manifold for every
// triangle it looks at.
#include <algorithm>
#include <cmath>

#include <BulletCollision/CollisionShapes/btTriangleCallback.h>

#include "host/physics/body.h"

namespace sc::host {

namespace {

enum class Meet { No, Yes, AskBullet };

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

// Squared distance from the segment a-b to the box of half extents h about the origin, in the
// box's own frame. The squared distance to a box is a sum of one term per axis, each zero inside
// the slab and a square outside it, so along the segment it is one quadratic between the places
// where the segment crosses a face plane: the least value of each such piece is exact.
float segmentBoxDistance2(const btVector3& a, const btVector3& b, const btVector3& h) {
    const btVector3 d = b - a;
    float cuts[8];
    int n = 0;
    cuts[n++] = 0;
    cuts[n++] = 1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) continue;
        for (float face : {-h[i], h[i]}) {
            const float t = (face - a[i]) / d[i];
            if (t > 0 && t < 1) cuts[n++] = t;
        }
    }
    for (int i = 1; i < n; ++i)  // at most eight: insertion
        for (int k = i; k > 0 && cuts[k] < cuts[k - 1]; --k) std::swap(cuts[k], cuts[k - 1]);
    float best = 1e30f;
    for (int k = 0; k + 1 < n; ++k) {
        const float t0 = cuts[k], t1 = cuts[k + 1];
        const float mid = (t0 + t1) / 2;
        // The piece's quadratic A t^2 + B t + C, from the axes the piece lies outside of.
        float qa = 0, qb = 0, qc = 0;
        for (int i = 0; i < 3; ++i) {
            const float p = a[i] + d[i] * mid;
            if (std::fabs(p) <= h[i]) continue;
            const float e = a[i] - (p > 0 ? h[i] : -h[i]);
            qa += d[i] * d[i];
            qb += 2 * e * d[i];
            qc += e * e;
        }
        float t = t0;
        if (qa > 1e-12f) t = std::clamp(-qb / (2 * qa), t0, t1);
        else if (qb < 0) t = t1;
        best = std::min(best, std::max((qa * t + qb) * t + qc, 0.0f));
    }
    return best;
}

bool isBox(const btCollisionObject& co) { return co.getCollisionShape()->getShapeType() == BOX_SHAPE_PROXYTYPE; }

btVector3 halfExtents(const btCollisionObject& box) {
    return static_cast<const btBoxShape*>(box.getCollisionShape())->getHalfExtentsWithMargin();
}

// A sphere or capsule against a box: its core segment within its radius of the box.
bool coreMeetsBox(const Core& core, const btCollisionObject& box, float slop) {
    const btTransform& w = box.getWorldTransform();
    const float reach = core.radius + slop;
    return segmentBoxDistance2(w.invXform(core.a), w.invXform(core.b), halfExtents(box)) <= reach * reach;
}

// Two boxes by the separating axis test: the three face directions of each and the nine
// crossings of their edges. Apart by more than `slop` along any of them, they do not touch.
// Along a face direction the gap is the true distance; where only corners face each other it
// can be up to the slop times the square root of three short of it, which only matters within
// a couple of centimetres.
bool boxesMeet(const btCollisionObject& a, const btCollisionObject& b, float slop) {
    const btTransform& wa = a.getWorldTransform();
    const btTransform& wb = b.getWorldTransform();
    const btVector3 ha = halfExtents(a), hb = halfExtents(b);
    // b's axes and centre in a's frame.
    const btMatrix3x3 r = wa.getBasis().transpose() * wb.getBasis();
    const btVector3 t = wa.invXform(wb.getOrigin());
    float ar[3][3];
    for (int i = 0; i < 3; ++i)
        for (int j = 0; j < 3; ++j) ar[i][j] = std::fabs(r[i][j]);
    for (int i = 0; i < 3; ++i) {
        const float rb = hb[0] * ar[i][0] + hb[1] * ar[i][1] + hb[2] * ar[i][2];
        if (std::fabs(t[i]) > ha[i] + rb + slop) return false;
    }
    for (int j = 0; j < 3; ++j) {
        const float ra = ha[0] * ar[0][j] + ha[1] * ar[1][j] + ha[2] * ar[2][j];
        if (std::fabs(t[0] * r[0][j] + t[1] * r[1][j] + t[2] * r[2][j]) > ra + hb[j] + slop) return false;
    }
    for (int i = 0; i < 3; ++i) {
        const int i1 = (i + 1) % 3, i2 = (i + 2) % 3;
        for (int j = 0; j < 3; ++j) {
            const int j1 = (j + 1) % 3, j2 = (j + 2) % 3;
            // The axis a_i x b_j, in a's frame; nearly parallel edges leave it to the face tests.
            const float length = std::sqrt(std::max(1 - r[i][j] * r[i][j], 0.0f));
            if (length < 1e-4f) continue;
            const float ra = ha[i1] * ar[i2][j] + ha[i2] * ar[i1][j];
            const float rb = hb[j1] * ar[i][j2] + hb[j2] * ar[i][j1];
            const float gap = std::fabs(t[i2] * r[i1][j] - t[i1] * r[i2][j]);
            if (gap > ra + rb + slop * length) return false;
        }
    }
    return true;
}

// ---- against triangles (the ground's height field, static meshes)

// The point of triangle a-b-c nearest p.
btVector3 closestOnTriangle(const btVector3& p, const btVector3& a, const btVector3& b, const btVector3& c) {
    const btVector3 ab = b - a, ac = c - a, ap = p - a;
    const float d1 = ab.dot(ap), d2 = ac.dot(ap);
    if (d1 <= 0 && d2 <= 0) return a;
    const btVector3 bp = p - b;
    const float d3 = ab.dot(bp), d4 = ac.dot(bp);
    if (d3 >= 0 && d4 <= d3) return b;
    const float vc = d1 * d4 - d3 * d2;
    if (vc <= 0 && d1 >= 0 && d3 <= 0) return a + ab * (d1 / (d1 - d3));
    const btVector3 cp = p - c;
    const float d5 = ab.dot(cp), d6 = ac.dot(cp);
    if (d6 >= 0 && d5 <= d6) return c;
    const float vb = d5 * d2 - d1 * d6;
    if (vb <= 0 && d2 >= 0 && d6 <= 0) return a + ac * (d2 / (d2 - d6));
    const float va = d3 * d6 - d5 * d4;
    if (va <= 0 && (d4 - d3) >= 0 && (d5 - d6) >= 0) return b + (c - b) * ((d4 - d3) / ((d4 - d3) + (d5 - d6)));
    const float denom = va + vb + vc;
    if (std::fabs(denom) < 1e-20f) return a;  // a triangle with no area: its corner will do
    return a + ab * (vb / denom) + ac * (vc / denom);
}

// Whether the segment p-q passes through triangle a-b-c.
bool segmentCrossesTriangle(const btVector3& p, const btVector3& q, const btVector3& a, const btVector3& b,
                            const btVector3& c) {
    const btVector3 n = (b - a).cross(c - a);
    const float sp = n.dot(p - a), sq = n.dot(q - a);
    if ((sp > 0 && sq > 0) || (sp < 0 && sq < 0) || sp == sq) return false;
    const btVector3 x = p + (q - p) * (sp / (sp - sq));
    // Inside when x lies on the inner side of all three edges.
    return n.dot((b - a).cross(x - a)) >= 0 && n.dot((c - b).cross(x - b)) >= 0 && n.dot((a - c).cross(x - c)) >= 0;
}

// Squared distance from a core's segment to a triangle: nothing when it passes through, else the
// least of its ends against the face and its length against the three edges.
float coreTriangleDistance2(const Core& k, const btVector3* t) {
    float best = (closestOnTriangle(k.a, t[0], t[1], t[2]) - k.a).length2();
    if ((k.b - k.a).length2() <= 1e-12f) return best;
    if (segmentCrossesTriangle(k.a, k.b, t[0], t[1], t[2])) return 0;
    best = std::min(best, (closestOnTriangle(k.b, t[0], t[1], t[2]) - k.b).length2());
    for (int e = 0; e < 3; ++e) {
        const Core edge{t[e], t[(e + 1) % 3], 0};
        best = std::min(best, segmentDistance2(k, edge));
    }
    return best;
}

// A box of half extents h about the origin and a triangle in the box's frame, by the separating
// axis test: the box's three faces, the triangle's face and the nine crossings of their edges.
bool boxMeetsTriangle(const btVector3& h, const btVector3* t, float slop) {
    auto apart = [&](const btVector3& axis) {
        const float length2 = axis.length2();
        if (length2 < 1e-10f) return false;  // parallel edges: the face tests decide
        const float p0 = axis.dot(t[0]), p1 = axis.dot(t[1]), p2 = axis.dot(t[2]);
        const float r = h[0] * std::fabs(axis[0]) + h[1] * std::fabs(axis[1]) + h[2] * std::fabs(axis[2]);
        const float lo = std::min({p0, p1, p2}), hi = std::max({p0, p1, p2});
        const float gap = std::max(lo - r, -r - hi);
        return gap > slop * std::sqrt(length2);
    };
    for (int i = 0; i < 3; ++i) {
        const float lo = std::min({t[0][i], t[1][i], t[2][i]}), hi = std::max({t[0][i], t[1][i], t[2][i]});
        if (lo > h[i] + slop || hi < -h[i] - slop) return false;
    }
    const btVector3 edges[3] = {t[1] - t[0], t[2] - t[1], t[0] - t[2]};
    if (apart(edges[0].cross(edges[1]))) return false;
    const btVector3 faces[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (const btVector3& f : faces)
        for (const btVector3& e : edges)
            if (apart(f.cross(e))) return false;
    return true;
}

bool isConcave(const btCollisionObject& co) {
    const int type = co.getCollisionShape()->getShapeType();
    return type == TERRAIN_SHAPE_PROXYTYPE || type == TRIANGLE_MESH_SHAPE_PROXYTYPE;
}

// Looks for one triangle that a core or a box (in the concave shape's frame) comes within reach
// of; the rest of the triangles under the box are passed over once one is found.
struct MeetTriangles : btTriangleCallback {
    const Core* core = nullptr;  // or a box:
    btTransform box;             // the box's frame in the concave shape's
    btVector3 half{0, 0, 0};
    float slop = 0;
    bool met = false;
    void processTriangle(btVector3* t, int, int) override {
        if (met) return;
        if (core) {
            const float reach = core->radius + slop;
            // Most triangles lie far off the plane of the ones that matter: a plane first.
            const btVector3 n = (t[1] - t[0]).cross(t[2] - t[0]);
            const float n2 = n.length2();
            if (n2 > 1e-20f) {
                const float da = n.dot(core->a - t[0]), db = n.dot(core->b - t[0]);
                const float limit = reach * std::sqrt(n2);
                if ((da > limit && db > limit) || (da < -limit && db < -limit)) return;
            }
            met = coreTriangleDistance2(*core, t) <= reach * reach;
        } else {
            const btVector3 inBox[3] = {box.invXform(t[0]), box.invXform(t[1]), box.invXform(t[2])};
            met = boxMeetsTriangle(half, inBox, slop);
        }
    }
};

// A sphere, capsule or box against a height field or a static mesh. The shapes' own walks visit
// only the cells or tree leaves under the box and only read the shape, so workers may ask side
// by side. A volume over the ground nearly always dips into it right under its middle: that
// column is looked at first.
Meet meetsConcave(const btCollisionObject& solid, const btCollisionObject& other, float slop) {
    auto* shape = static_cast<const btConcaveShape*>(solid.getCollisionShape());
    const btTransform& w = solid.getWorldTransform();
    MeetTriangles meet;
    meet.slop = slop;
    Core core;
    btVector3 lo, hi;
    if (coreOf(other, core)) {
        core.a = w.invXform(core.a);
        core.b = w.invXform(core.b);
        meet.core = &core;
        const float reach = core.radius + slop;
        lo = core.a, hi = core.a;
        lo.setMin(core.b);
        hi.setMax(core.b);
        lo -= btVector3(reach, reach, reach);
        hi += btVector3(reach, reach, reach);
        const btVector3 mid = (core.a + core.b) * 0.5f;
        const btVector3 thin(1e-3f, 0, 1e-3f);
        btVector3 columnLo = mid - thin, columnHi = mid + thin;
        columnLo.setY(lo.y());
        columnHi.setY(hi.y());
        shape->processAllTriangles(&meet, columnLo, columnHi);
        if (meet.met) return Meet::Yes;
    } else if (isBox(other)) {
        meet.box = w.inverseTimes(other.getWorldTransform());
        meet.half = halfExtents(other);
        other.getCollisionShape()->getAabb(meet.box, lo, hi);
        lo -= btVector3(slop, slop, slop);
        hi += btVector3(slop, slop, slop);
    } else {
        return Meet::AskBullet;
    }
    shape->processAllTriangles(&meet, lo, hi);
    return meet.met ? Meet::Yes : Meet::No;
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

namespace {

// The closed forms: spheres, capsules and boxes in any pairing, and each of them against
// triangles. Reads only the two bodies, so worker threads may ask side by side.
Meet meetExactly(const btCollisionObject& a, const btCollisionObject& b, float slop) {
    Core ca, cb;
    const bool coreA = coreOf(a, ca), coreB = coreOf(b, cb);
    auto answer = [](bool yes) { return yes ? Meet::Yes : Meet::No; };
    if (coreA && coreB) {
        const float reach = ca.radius + cb.radius + slop;
        return answer(segmentDistance2(ca, cb) <= reach * reach);
    }
    if (coreA && isBox(b)) return answer(coreMeetsBox(ca, b, slop));
    if (coreB && isBox(a)) return answer(coreMeetsBox(cb, a, slop));
    if (isBox(a) && isBox(b)) return answer(boxesMeet(a, b, slop));
    if (isConcave(b)) return meetsConcave(b, a, slop);
    if (isConcave(a)) return meetsConcave(a, b, slop);
    return Meet::AskBullet;
}

}  // namespace

bool Physics::Impl::shapesMeet(const btCollisionObject& a, const btCollisionObject& b, float slop) const {
    if (const Meet m = meetExactly(a, b, slop); m != Meet::AskBullet) return m == Meet::Yes;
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

// One trigger against what its box meets. Pairs with a closed form are answered here; the
// others wait in `askBullet`, since Bullet's pair test is not safe to run side by side.
void Physics::Impl::touchesOf(const PhysicsBody& t, TriggerFinds& out, const SolidGrid* grid) const {
    if (!t.collider || !t.inWorld) return;
    std::vector<const btDbvtNode*>& near = out.near;
    Collect collect(near);
    btVector3 mn, mx;
    t.bt->getCollisionShape()->getAabb(t.bt->getWorldTransform(), mn, mx);
    // Shapes a hair apart still touch: widen the box by that hair.
    const btVector3 slop(kTouchSlop, kTouchSlop, kTouchSlop);
    const btDbvtVolume box = btDbvtVolume::FromMM(mn - slop, mx + slop);
    // A round volume among walkers meets capsule after capsule: its own core is worked out once.
    Core own;
    const bool round = coreOf(*t.bt, own);
    auto consider = [&](const PhysicsBody& other, const btCollisionObject& co) {
        Core theirs;
        if (round && coreOf(co, theirs)) {
            const float reach = own.radius + theirs.radius + kTouchSlop;
            if (segmentDistance2(own, theirs) <= reach * reach) out.touches.push_back(triggerTouch(t, other));
            return;
        }
        switch (meetExactly(*t.bt, co, kTouchSlop)) {
            case Meet::Yes: out.touches.push_back(triggerTouch(t, other)); break;
            case Meet::No: break;
            case Meet::AskBullet: out.askBullet.push_back({&t, &other, &co}); break;
        }
    };
    if (grid) {
        // The same bodies as the trees would give, by their own boxes rather than broadphase
        // boxes: what the exact test turns down anyway is left out sooner.
        out.nearBodies.clear();
        grid->gather(mn, mx, slop, t.bt.get(), out.nearBodies);
        for (const btCollisionObject* co : out.nearBodies) {
            auto* other = static_cast<const PhysicsBody*>(co->getUserPointer());
            if (other->colliderId == t.colliderId) continue;
            // A pair of two volumes kept here is looked at once, from the lower id.
            if (other->triggerLeaf && other->colliderId <= t.colliderId) continue;
            if (!(other->group & t.mask) || !(t.group & other->mask)) continue;
            consider(*other, *co);
        }
        return;
    }
    near.clear();
    for (const btDbvt& tree : broadphase->m_sets) tree.collideTV(tree.m_root, box, collect);
    for (const btDbvtNode* leaf : near) {
        auto* co = static_cast<const btCollisionObject*>(static_cast<btBroadphaseProxy*>(leaf->data)->m_clientObject);
        auto* other = static_cast<const PhysicsBody*>(co->getUserPointer());
        // Bullet's own pair filter: each side's group on the other's mask.
        if (!other || !other->collider || other->colliderId == t.colliderId) continue;
        if (!(other->group & t.mask) || !(t.group & other->mask)) continue;
        consider(*other, *co);
    }
    near.clear();
    triggerTree.collideTV(triggerTree.m_root, box, collect);
    for (const btDbvtNode* leaf : near) {
        auto* other = static_cast<const PhysicsBody*>(leaf->data);
        if (other->colliderId <= t.colliderId || !other->collider) continue;
        if (!(other->group & t.mask) || !(t.group & other->mask)) continue;
        consider(*other, *other->bt);
    }
}

// Every body with a collider that a trigger volume may meet, each with the box of its shape where
// it stands (the trees hold broadphase boxes, which walkers keep wider).
void Physics::Impl::fillTriggerGrid() {
    fillBodyBoxes();
    triggerGrid.clear();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        const PhysicsBody& b = *bodies[i];
        if (!b.inWorld || !b.collider || !b.bt) continue;
        if (!b.triggerLeaf && !b.bt->getBroadphaseHandle()) continue;
        triggerGrid.add(b.bt.get(), bodyBoxes[2 * i], bodyBoxes[2 * i + 1]);
    }
    triggerGrid.build();
}

// Every trigger against what its box meets, in the triggers' own order: the same scene gives the
// same list, on one thread or many. A pair of two triggers kept here is looked at once, from the
// one with the lower id. A crowd's triggers are shared out among the worker threads in runs; a
// level's few are not worth waking them for.
void Physics::Impl::gatherTriggerTouches(std::vector<Touch>& out) {
    constexpr std::size_t kRun = 32;
    const std::size_t runs = (triggers.size() + kRun - 1) / kRun;
    if (triggerFinds.size() < runs) triggerFinds.resize(runs);
    // Many volumes among a crowd sort the bodies into cells first; a few walk the trees.
    const SolidGrid* grid = nullptr;
    if (runs > 1) {
        fillTriggerGrid();
        grid = &triggerGrid;
    }
    auto gatherRun = [&](std::size_t r) {
        TriggerFinds& f = triggerFinds[r];
        f.touches.clear();
        f.askBullet.clear();
        const std::size_t end = std::min(triggers.size(), (r + 1) * kRun);
        for (std::size_t i = r * kRun; i < end; ++i) touchesOf(*triggers[i], f, grid);
    };
    workers().forEach(runs, gatherRun, jobSizes.triggers);
    for (std::size_t r = 0; r < runs; ++r) {
        TriggerFinds& f = triggerFinds[r];
        out.insert(out.end(), f.touches.begin(), f.touches.end());
        for (const TriggerFinds::Pending& p : f.askBullet)
            if (shapesMeet(*p.trigger->bt, *p.co, kTouchSlop)) out.push_back(triggerTouch(*p.trigger, *p.other));
    }
}

}  // namespace sc::host
