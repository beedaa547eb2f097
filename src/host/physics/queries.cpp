// Ray casts, sphere sweeps and overlap tests against the running scene, and the physics
// services that behaviours call.
#include <cmath>

#include "frame/services.h"
#include "host/physics/physics.h"
#include "host/physics/body.h"
#include "host/core/world.h"

namespace sc::host {

namespace {

// Rays longer than this are cut short: far beyond any level, and single precision stays sane.
constexpr float kMaxQueryDistance = 100000.0f;

// The range test comes first because shifting by a negative or too large count is undefined. With
// `kDefaultRaycastMask`, a body on layer 2 finds its bit clear and is passed over, while layer 3
// passes.
bool onMask(const PhysicsBody& b, LayerMask mask) {
    int layer = b.collider->gameObject().layer();
    return layer >= 0 && layer < 32 && ((mask >> layer) & 1u);
}

// Gets back from Bullet's broadphase entry to our body through the collision object's user
// pointer. That is null for an object nobody tagged, so callers test the result before using it.
const PhysicsBody* bodyOf(const btBroadphaseProxy* proxy) {
    auto* co = static_cast<const btCollisionObject*>(proxy->m_clientObject);
    return static_cast<const PhysicsBody*>(co->getUserPointer());
}

struct RayFilter : BodyFilter {
    RayFilter(LayerMask mask, bool triggers) : mask(mask), triggers(triggers) {}
    bool operator()(const PhysicsBody& b) const override {
        // The collider must be there: `raycast` dereferences it for the hit without another check.
        return b.collider && (triggers || !b.trigger) && onMask(b, mask);
    }
    LayerMask mask;
    bool triggers;
};

struct SphereFilter : btCollisionWorld::ClosestConvexResultCallback {
    SphereFilter(const btVector3& from, const btVector3& to, LayerMask mask)
        : ClosestConvexResultCallback(from, to), mask(mask) {}
    // Replaces Bullet's own group and mask test instead of adding to it, so layers alone decide
    // here, and trigger volumes never stop a sweep.
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysicsBody* b = bodyOf(proxy);
        return b && b->collider && !b->trigger && onMask(*b, mask);
    }
    LayerMask mask;
};

// Gathers every accepted collider in contact with the probe, where the sweep's callback keeps only
// the nearest.
struct OverlapCollector : btCollisionWorld::ContactResultCallback {
    OverlapCollector(LayerMask mask, bool triggers) : mask(mask), triggers(triggers) {}
    bool needsCollision(btBroadphaseProxy* proxy) const override {
        const PhysicsBody* b = bodyOf(proxy);
        return b && b->collider && (triggers || !b->trigger) && onMask(*b, mask);
    }
    btScalar addSingleResult(btManifoldPoint& cp, const btCollisionObjectWrapper* a, int, int,
                             const btCollisionObjectWrapper* b, int, int) override {
        // Bullet also reports points of pairs that are merely close. A positive distance is a gap,
        // so only touching or penetrating points count.
        if (cp.getDistance() > 0) return 0;
        // The probe can come as either side of the pair, so both are looked at and the probe
        // itself is left out. One pair may yield several points, hence the search for duplicates.
        for (const btCollisionObjectWrapper* w : {a, b}) {
            auto* body = static_cast<const PhysicsBody*>(w->getCollisionObject()->getUserPointer());
            if (body && body->collider && body->bt.get() != probe &&
                std::find(found.begin(), found.end(), body->collider) == found.end())
                found.push_back(body->collider);
        }
        return 0;
    }
    LayerMask mask;
    bool triggers;
    // Has to be set before the contact test runs, so that the probe can be told from the bodies it
    // meets.
    const btCollisionObject* probe = nullptr;
    std::vector<Collider*> found;
};

}  // namespace

std::optional<RaycastHit> Physics::raycast(Vec3 origin, Vec3 direction, float maxDistance, LayerMask mask,
                                           bool hitTriggers) {
    Vec3 dir = direction.normalized();
    // Written as a negated comparison so that a NaN distance is refused along with zero and
    // negative ones. Refused queries return before the bodies are brought up to date.
    if (dir.lengthSquared() == 0 || !(maxDistance > 0)) return std::nullopt;
    float reach = std::min(maxDistance, kMaxQueryDistance);
    impl_->syncForQuery();
    btVector3 from = toBt(origin), to = toBt(origin + dir * reach);
    RayResult r;
    if (!impl_->castRay(from, to, RayFilter(mask, hitTriggers), r)) return std::nullopt;
    RaycastHit hit;
    hit.collider = r.body->collider;
    hit.object = &r.body->collider->gameObject();
    hit.point = fromBt(r.point);
    hit.normal = fromBt(r.normal);
    // The fraction is of the shortened ray, so it scales `reach` and not `maxDistance`: asked for
    // 200000, a fraction of 0.25 means 25000.
    hit.distance = reach * r.fraction;
    return hit;
}

std::optional<SweepHit> Physics::sphereCast(Vec3 origin, float radius, Vec3 direction, float maxDistance,
                                            LayerMask mask) {
    Vec3 dir = direction.normalized();
    if (dir.lengthSquared() == 0 || !(maxDistance > 0) || !(radius > 0)) return std::nullopt;
    float reach = std::min(maxDistance, kMaxQueryDistance);
    impl_->syncForQuery();
    btSphereShape sphere(radius);
    // Start and end share the same rotation, so the sweep is a pure translation.
    btTransform a(btQuaternion::getIdentity(), toBt(origin));
    btTransform z(btQuaternion::getIdentity(), toBt(origin + dir * reach));
    SphereFilter cb(a.getOrigin(), z.getOrigin(), mask);
    impl_->castShape(&sphere, a, z, cb);
    if (!cb.hasHit()) return std::nullopt;
    // No null checks here: this relies on `SphereFilter` having turned away bodies without a user
    // pointer or collider.
    auto* b = static_cast<const PhysicsBody*>(cb.m_hitCollisionObject->getUserPointer());
    SweepHit hit;
    hit.collider = b->collider;
    hit.object = &b->collider->gameObject();
    hit.point = fromBt(cb.m_hitPointWorld);
    hit.normal = fromBt(cb.m_hitNormalWorld).normalized();
    hit.distance = reach * cb.m_closestHitFraction;
    return hit;
}

std::vector<Collider*> Physics::overlapSphere(Vec3 centre, float radius, LayerMask mask, bool includeTriggers) {
    if (!(radius > 0)) return {};
    impl_->syncForQuery();
    btSphereShape sphere(radius);
    // A temporary object that is never added to the world. It only points at `sphere`, which
    // therefore has to outlive the test.
    btCollisionObject probe;
    probe.setCollisionShape(&sphere);
    probe.setWorldTransform(btTransform(btQuaternion::getIdentity(), toBt(centre)));
    OverlapCollector cb(mask, includeTriggers);
    cb.probe = &probe;
    impl_->world->contactTest(&probe, cb);
    // Trigger volumes are also kept in a tree of their own, searched here in a second pass. An
    // empty tree has a null root.
    if (includeTriggers && impl_->triggerTree.m_root) {
        struct Near : btDbvt::ICollide {
            void Process(const btDbvtNode* leaf) override { found.push_back(static_cast<PhysicsBody*>(leaf->data)); }
            std::vector<PhysicsBody*> found;
        } near;
        const btVector3 r(radius, radius, radius);
        // The tree compares boxes only, so this is a coarse pick. For radius 2 around the origin,
        // a tiny trigger at (1.9, 1.9, 1.9) lies in the box but about 3.3 away; `shapesMeet` below
        // drops it. Colliders already found by the contact test are not added twice.
        impl_->triggerTree.collideTV(impl_->triggerTree.m_root, btDbvtVolume::FromMM(toBt(centre) - r, toBt(centre) + r), near);
        for (PhysicsBody* b : near.found)
            if (b->collider && onMask(*b, mask) && impl_->shapesMeet(probe, *b->bt, 0) &&
                std::find(cb.found.begin(), cb.found.end(), b->collider) == cb.found.end())
                cb.found.push_back(b->collider);
    }
    return cb.found;
}

}  // namespace sc::host

namespace sc::physics {

// Without a running physics world the answer looks just like a miss. Trigger volumes are hit, as
// the member function's default applies.
std::optional<RaycastHit> raycast(Vec3 origin, Vec3 direction, float maxDistance, std::optional<LayerMask> mask) {
    host::Physics* p = host::Physics::current();
    if (!p) return std::nullopt;
    return p->raycast(origin, direction, maxDistance, mask.value_or(host::kDefaultRaycastMask));
}

// Names on layers 3 and 5 give 8 | 32 = 40. Unknown names are skipped silently, so a list with no
// known name gives 0, a mask that matches nothing.
LayerMask layerMask(std::initializer_list<std::string_view> names) {
    LayerMask m = 0;
    for (std::string_view n : names)
        if (int i = layerNumber(n); i >= 0) m |= LayerMask{1} << i;
    return m;
}

int layerNumber(std::string_view name) {
    // Unnamed layers hold empty strings, so an empty name would otherwise match the first of them.
    if (name.empty()) return -1;
    const host::LayerTable& t = host::layerTable();
    // When two layers share a name, the lower number wins.
    for (int i = 0; i < 32; ++i)
        if (t.names[i] == name) return i;
    return -1;
}

const std::string& layerName(int number) {
    // Static because the function returns a reference, which must stay valid after an out-of-range
    // call.
    static const std::string none;
    if (number < 0 || number >= 32) return none;
    return host::layerTable().names[number];
}

}  // namespace sc::physics
