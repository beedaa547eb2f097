// The character controller: an upright capsule moved by sweeps through the Bullet world. It
// slides along walls, climbs what is no higher than its step offset, keeps to the ground when
// walking down steps and slopes, and is blocked by everything solid (rigid bodies and other
// controllers included). What its sweeps meet counts as touching for contact events.
#include <algorithm>
#include <cmath>

#include "frame/services.h"
#include "host/physics/physics.h"
#include "host/physics/body.h"
#include "host/core/world.h"

namespace sc::host {

namespace {

// Sweeps stop this far short of what they hit, so the next sweep starts clear of it.
constexpr float kGap = 0.002f;
constexpr int kSlideIterations = 4;

// The closest solid hit of a sweep, skipping the controller itself, trigger volumes, and
// surfaces the motion leaves or runs along (so a capsule resting on the floor walks freely and
// one that starts a little inside something can get out).
struct CapsuleSweep : btCollisionWorld::ClosestConvexResultCallback {
    CapsuleSweep(const btVector3& from, const btVector3& to, const btCollisionObject* self)
        : ClosestConvexResultCallback(from, to), self(self), dir((to - from).normalized()) {}

    bool needsCollision(btBroadphaseProxy* proxy) const override {
        auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
        if (co == self) return false;
        auto* b = static_cast<const PhysicsBody*>(co->getUserPointer());
        return b && b->collider && !b->trigger;
    }

    btScalar addSingleResult(btCollisionWorld::LocalConvexResult& r, bool normalInWorldSpace) override {
        btVector3 n = normalInWorldSpace ? r.m_hitNormalLocal
                                         : r.m_hitCollisionObject->getWorldTransform().getBasis() * r.m_hitNormalLocal;
        if (n.dot(dir) > -1e-3f) return m_closestHitFraction;
        return ClosestConvexResultCallback::addSingleResult(r, normalInWorldSpace);
    }

    const btCollisionObject* self;
    btVector3 dir;
};

struct Hit {
    bool hit = false;
    Vec3 normal{};
    Vec3 point{};
    const PhysicsBody* body = nullptr;
};

struct Attempt {
    Vec3 end{};
    bool blocked = false;  // a wall or something too steep stopped the horizontal motion
    float lowestBlock = 1e30f;  // height of the lowest point where it was stopped
    bool grounded = false;
    Hit ground;
    std::vector<Hit> hits;
};

// Solid colliders other than the controller itself, for the short probes under step edges.
struct SolidOnly : BodyFilter {
    explicit SolidOnly(const PhysicsBody* self) : self(self) {}
    bool operator()(const PhysicsBody& b) const override { return &b != self && b.collider && !b.trigger; }
    const PhysicsBody* self;
};

class Mover {
public:
    Mover(Physics::Impl& m, PhysicsBody& b, const CharacterController& cc)
        : m_(m), b_(b), shape_(static_cast<btConvexShape*>(b.shape.get())),
          cosSlope_(std::cos(clamp(cc.slopeLimit, 0.0f, 90.0f) * kDegToRad)) {}

    // Moves from `from` towards `to`; returns where it stopped.
    Vec3 sweep(Vec3 from, Vec3 to, Hit& hit) {
        hit = {};
        Vec3 d = to - from;
        float len = d.length();
        if (len < 1e-6f) return from;
        btTransform a(btQuaternion::getIdentity(), toBt(from));
        btTransform z(btQuaternion::getIdentity(), toBt(to));
        CapsuleSweep cb(a.getOrigin(), z.getOrigin(), b_.bt.get());
        m_.castShape(shape_, a, z, cb);
        if (!cb.hasHit()) return to;
        hit.hit = true;
        hit.normal = fromBt(cb.m_hitNormalWorld).normalized();
        hit.point = fromBt(cb.m_hitPointWorld);
        hit.body = static_cast<const PhysicsBody*>(cb.m_hitCollisionObject->getUserPointer());
        float travel = std::max(len * cb.m_closestHitFraction - kGap, 0.0f);
        return from + d * (travel / len);
    }

    Attempt attempt(Vec3 start, Vec3 horizontal, float vertical, float lift, float snap) {
        Attempt r;
        Vec3 pos = start;
        Hit h;
        // Up: the step lift, and any upward part of the motion.
        float up = lift + std::max(vertical, 0.0f);
        float liftUsed = 0;
        if (up > 0) {
            Vec3 end = sweep(pos, pos + Vec3{0, up, 0}, h);
            liftUsed = std::min(end.y - pos.y, lift);
            pos = end;
        }
        // Across, sliding along what is met.
        Vec3 target = pos + horizontal;
        for (int i = 0; i < kSlideIterations; ++i) {
            Vec3 rest = target - pos;
            if (rest.lengthSquared() < 1e-10f) break;
            pos = sweep(pos, target, h);
            if (!h.hit) break;
            r.hits.push_back(h);
            Vec3 left = target - pos;
            if (h.normal.y >= cosSlope_) {
                // A walkable slope: follow its surface.
                left -= h.normal * dot(left, h.normal);
            } else {
                r.blocked = true;
                r.lowestBlock = std::min(r.lowestBlock, h.point.y);
                Vec3 flat{h.normal.x, 0, h.normal.z};
                flat = flat.normalized();
                if (flat.lengthSquared() == 0) flat = h.normal;
                left -= flat * dot(left, flat);
                left.y = 0;
            }
            target = pos + left;
        }
        // Down: take back the lift, fall by the downward part, and keep to the ground.
        float down = liftUsed + std::max(-vertical, 0.0f) + snap;
        if (down > 0) {
            Vec3 end = sweep(pos, pos - Vec3{0, down, 0}, h);
            if (h.hit) {
                pos = end;
                r.hits.push_back(h);
                r.grounded = h.normal.y > 0.05f;
                r.ground = h;
            } else {
                pos.y -= down - snap;
            }
        }
        r.end = pos;
        return r;
    }

    float cosSlope() const { return cosSlope_; }

    // The rounded foot of the capsule meets a step's edge at a slant; what counts is whether the
    // top just past the edge is walkable.
    bool walkableAt(const Hit& h, Vec3 heading) {
        if (h.normal.y >= cosSlope_) return true;
        Vec3 from = h.point + heading * 0.02f + Vec3{0, 0.05f, 0};
        Vec3 to = from - Vec3{0, 0.15f, 0};
        RayResult r;
        return m_.castRay(toBt(from), toBt(to), SolidOnly(&b_), r) && r.normal.y() >= cosSlope_;
    }

private:
    Physics::Impl& m_;
    PhysicsBody& b_;
    btConvexShape* shape_;
    float cosSlope_;
};

float flatDistance(Vec3 a, Vec3 b) {
    Vec3 d = b - a;
    return std::sqrt(d.x * d.x + d.z * d.z);
}

}  // namespace

void Physics::moveCharacter(CharacterController& cc, Vec3 motion) {
    Impl& m = *impl_;
    // Everything built, not just this controller: a floor still waiting for its body would
    // let the first step fall into it.
    m.flush();
    PhysicsBody* b = cc.body;
    if (!b || !b->inWorld || !b->character) return;

    Transform& t = cc.transform();
    const Vec3 objectStart = t.position();
    const Quat rot = t.rotation();
    const Vec3 start = objectStart + rot * b->centre;
    const Vec3 horizontal{motion.x, 0, motion.z};
    const float vertical = motion.y;
    const bool wasGrounded = cc.grounded_;
    const float stepOffset = std::max(cc.stepOffset, 0.0f);
    // Keep to the ground when walking down steps and slopes, but never on the way up.
    const float snap = wasGrounded && vertical <= 0 ? std::max(stepOffset, 0.05f) : 0.0f;

    Mover mover(m, *b, cc);
    Attempt best = mover.attempt(start, horizontal, vertical, 0, snap);
    auto* capsule = static_cast<btCapsuleShape*>(b->shape.get());
    const float feet = start.y - capsule->getHalfHeight() - capsule->getRadius();
    // Worth trying to step only when what stopped it was met low enough to step onto.
    if (best.blocked && wasGrounded && stepOffset > 0 && horizontal.lengthSquared() > 0 &&
        best.lowestBlock <= feet + stepOffset + 0.01f) {
        Attempt stepped = mover.attempt(start, horizontal, vertical, stepOffset, snap);
        bool further = flatDistance(start, stepped.end) > flatDistance(start, best.end) + 1e-4f;
        bool standsWell = true;
        if (stepped.grounded && stepped.end.y > start.y + 1e-4f) {
            standsWell = stepped.ground.point.y <= feet + stepOffset + 0.01f &&
                         mover.walkableAt(stepped.ground, horizontal.normalized());
        }
        if (further && standsWell) best = std::move(stepped);
    }

    cc.grounded_ = best.grounded;
    t.setPosition(objectStart + (best.end - start));
    b->placedPos = t.position();
    b->placedRot = t.rotation();
    b->bt->setWorldTransform(m.bodyTransform(*b, b->placedPos, b->placedRot));
    m.world->updateSingleAabb(b->bt.get());

    for (const Hit& h : best.hits) {
        if (!h.body || !h.body->collider) continue;
        Touch touch;
        ObjectId me = cc.id(), other = h.body->colliderId;
        touch.lo = std::min(me, other);
        touch.hi = std::max(me, other);
        touch.loObject = me < other ? static_cast<Object*>(&cc) : h.body->collider;
        touch.hiObject = me < other ? static_cast<Object*>(h.body->collider) : &cc;
        touch.normal = me < other ? h.normal : -h.normal;
        touch.point = h.point;
        m.characterHits.push_back(touch);
    }
}

// A shove slides the character along the ground, losing this much of its speed per second
// (a tenth of it is left after about 0.8 s), and lifts it as far as its upward part carries.
constexpr float kShoveDrag = 3.0f;
constexpr float kShoveRest = 0.05f;

void Physics::shoveCharacter(CharacterController& cc, Vec3 speed) {
    if (speed.lengthSquared() == 0) return;
    cc.shove_ = cc.shove_ + speed;
    if (speed.y > 0) cc.grounded_ = false;
    if (std::find(shoved_.begin(), shoved_.end(), cc.id()) == shoved_.end()) shoved_.push_back(cc.id());
}

void Physics::moveShoved(float step) {
    World* w = World::current();
    if (!w || shoved_.empty()) return;
    const std::vector<ObjectId> ids = shoved_;
    for (ObjectId id : ids) {
        auto* cc = dynamic_cast<CharacterController*>(w->resolve(id));
        if (!cc || !cc->live() || !cc->body) {
            std::erase(shoved_, id);
            continue;
        }
        Vec3& v = cc->shove_;
        if (!cc->grounded_ || v.y > 0) v.y += impl_->gravity.y * step;
        moveCharacter(*cc, v * step);
        if (cc->grounded_ && v.y < 0) v.y = 0;
        const float keep = std::exp(-kShoveDrag * step);
        v.x *= keep;
        v.z *= keep;
        if (cc->grounded_ && v.x * v.x + v.z * v.z < kShoveRest * kShoveRest) {
            v = {};
            std::erase(shoved_, id);
        }
    }
}

}  // namespace sc::host

namespace sc {

bool CharacterController::simpleMove(Vec3 velocity) {
    host::Physics* p = body ? body->owner->self : host::Physics::current();
    const float dt = time::deltaTime();
    if (!p || dt <= 0) return grounded_;
    if (grounded_) verticalSpeed_ = 0;
    verticalSpeed_ += p->gravity().y * dt;
    p->moveCharacter(*this, Vec3{velocity.x * dt, verticalSpeed_ * dt, velocity.z * dt});
    if (grounded_) verticalSpeed_ = 0;
    return grounded_;
}

void CharacterController::move(Vec3 motion) {
    host::Physics* p = body ? body->owner->self : host::Physics::current();
    if (p) p->moveCharacter(*this, motion);
}

}  // namespace sc
