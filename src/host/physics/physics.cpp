// The physics subsystem: bodies in step with their components, the fixed step, and the trigger
// and contact events computed by comparing each step's touching pairs with the step before.
#include "host/physics/physics.h"

#include <BulletCollision/CollisionShapes/btHeightfieldTerrainShape.h>

#include <algorithm>
#include <chrono>
#include <cmath>

#include "frame/behaviour.h"
#include "frame/services.h"
#include "host/core/object_table.h"
#include "host/physics/body.h"
#include "host/physics/pair_sort.h"
#include "host/core/world.h"

namespace sc::host {

namespace {

World* gCachedWorld = nullptr;
Physics* gCachedPhysics = nullptr;

const bool kRegistered [[maybe_unused]] = registerSubsystem([] { return std::make_unique<Physics>(); });

float absMax(float a, float b) { return std::max(std::fabs(a), std::fabs(b)); }

// The object's scale as seen from the world, ignoring the skew that rotated parents would add.
Vec3 lossyScale(const GameObject& o) {
    Vec3 s{1, 1, 1};
    for (const GameObject* at = &o; at; at = at->parent()) {
        Vec3 l = at->transform().localScale();
        s = {s.x * l.x, s.y * l.y, s.z * l.z};
    }
    return s;
}

// Bullet damping multiplies velocity by (1 - d)^dt each step; drag here takes off drag * dt
// of it per step, so the two agree exactly at the fixed step.
float dampingFor(float drag, float step) {
    if (drag <= 0 || step <= 0) return 0;
    float keep = 1 - drag * step;
    if (keep <= 0) return 1;
    return clamp(1 - std::pow(keep, 1 / step), 0.0f, 1.0f);
}


// The share of the moving bodies' tree, in hundredths, that Bullet puts anew each step: a
// twelfth, but no more than about 800 leaves, whose cost grows with the depth of the tree too.
// Walkers of a huge crowd put their own leaves anew often enough.
int rebalanceShare(int leaves) { return std::clamp(80000 / std::max(leaves, 1), 1, 8); }

}  // namespace

// ------------------------------------------------------------------------------------ Impl

Physics::Impl::Impl(Physics* s) : self(s) { makeWorld(); }

Physics::Impl::~Impl() {
    for (auto& b : bodies) {
        if (b->collider && b->collider->body == b.get()) b->collider->body = nullptr;
        if (b->rigid && b->rigid->body == b.get()) b->rigid->body = nullptr;
        removeFromWorld(*b);
    }
    bodies.clear();
}

void Physics::Impl::makeWorld() {
    config = std::make_unique<btDefaultCollisionConfiguration>();
    dispatcher = std::make_unique<btCollisionDispatcher>(config.get());
    broadphase = std::make_unique<btDbvtBroadphase>();
    // Controllers move every frame and rays walk these trees thousands of times a second;
    // rebalancing part of each every step keeps those walks short. The tree of moving bodies
    // holds a whole crowd, whose walkers also put their leaves anew as they walk: a twelfth of it
    // a step keeps rays as quick as a fifth did, at less than half the cost (see rebalanceShare).
    // Bodies that stop moving settle into the second tree, which would otherwise keep the shape
    // it got from one-by-one insertion.
    broadphase->m_dupdates = rebalanceShare(0);
    broadphase->m_fupdates = 20;
    solver = std::make_unique<btSequentialImpulseConstraintSolver>();
    world = std::make_unique<btDiscreteDynamicsWorld>(dispatcher.get(), broadphase.get(), solver.get(), config.get());
    world->setGravity(toBt(gravity));
    // Resting geometry never moves unless we move it, and then we update it ourselves.
    world->setForceUpdateAllAabbs(false);
}

// A fresh Bullet world for a new scene; bodies of objects kept across loads move into it.
void Physics::Impl::resetWorld() {
    for (auto& b : bodies) removeFromWorld(*b);
    world.reset();
    solver.reset();
    broadphase.reset();
    dispatcher.reset();
    config.reset();
    makeWorld();
    for (auto& b : bodies) addToWorld(*b);
    touching.clear();
    characterHits.clear();
}

void Physics::Impl::markDirty(GameObject& o) {
    if (dirtySet.insert(o.id()).second) dirty.push_back(o.id());
}

void Physics::Impl::flush() {
    // Reconciling may mark further objects (never in practice, but keep the loop honest).
    while (!dirty.empty()) {
        std::vector<ObjectId> now;
        now.swap(dirty);
        dirtySet.clear();
        World* w = World::current();
        for (ObjectId id : now)
            if (auto* o = w ? w->resolveAs<GameObject>(id) : nullptr) reconcile(*o);
    }
}

void Physics::Impl::flushObject(ObjectId id) {
    if (!dirtySet.erase(id)) return;
    std::erase(dirty, id);
    World* w = World::current();
    if (auto* o = w ? w->resolveAs<GameObject>(id) : nullptr) reconcile(*o);
}

// Brings the bodies of one object in line with its components: which colliders are live, which
// one a live rigid body drives, and whether that body is simulated or kinematic.
void Physics::Impl::reconcile(GameObject& o) {
    RigidBody* rb = nullptr;
    for (auto* r : o.getComponents<RigidBody>())
        if (!rb && r->live()) rb = r;
        else if (r->body) {
            // A rigid body that is off or not the first one drives nothing.
            PhysicsBody* b = r->body;
            r->body = nullptr;
            if (b->rigid == r) b->rigid = nullptr;
            if (!b->collider) destroy(b);
        }

    Collider* primary = nullptr;
    if (rb)
        for (auto* c : o.getComponents<Collider>())
            if (c->live() && !dynamic_cast<CharacterController*>(c)) {
                primary = c;
                break;
            }

    Vec3 keptVelocity{}, keptSpin{};
    bool haveVelocity = false;
    if (rb && rb->body && rb->body->dynamic) {
        keptVelocity = fromBt(rb->body->bt->getLinearVelocity());
        keptSpin = fromBt(rb->body->bt->getAngularVelocity());
        haveVelocity = true;
    }

    // The stand-in of a rigid body without colliders goes once a collider can carry it.
    if (rb && rb->body && !rb->body->collider && primary) {
        PhysicsBody* standIn = rb->body;
        rb->body = nullptr;
        destroy(standIn);
    }
    for (auto* c : o.getComponents<Collider>()) {
        RigidBody* driver = c == primary ? rb : nullptr;
        PhysicsBody* old = c->body;
        if (!c->live()) {
            if (old) {
                purge(c->id());
                destroy(old);
            }
            continue;
        }
        const bool wantDynamic = driver && !driver->isKinematic;
        if (old && old->rigid == driver && old->dynamic == wantDynamic) continue;
        const bool moved = old && old->kinematic;
        if (old) destroy(old);
        PhysicsBody* b = build(c, driver, moved);
        if (b && driver) driver->body = b;
    }

    if (rb && !primary && !rb->body) rb->body = buildStandIn(*rb);
    if (rb && !rb->body && primary && primary->body) rb->body = primary->body;
    if (rb && rb->body && rb->body->dynamic && haveVelocity) {
        rb->body->bt->setLinearVelocity(toBt(keptVelocity));
        rb->body->bt->setAngularVelocity(toBt(keptSpin));
    }
}

btTransform Physics::Impl::bodyTransform(const PhysicsBody& b, Vec3 pos, Quat rot) const {
    if (b.character) return btTransform(btQuaternion::getIdentity(), toBt(pos + rot * b.centre));
    return btTransform(toBt(rot), toBt(pos)) * b.offset;
}

namespace {

// The shape of a collider at the given scale; `shift` receives where the shape's own origin
// sits in the collider's frame (heightfields are centred by Bullet, ours start at a corner).
std::unique_ptr<btCollisionShape> makeShape(const Collider& c, Vec3 s, PhysicsBody& b, bool dynamic, Vec3& shift) {
    shift = {};
    switch (c.shape) {
        case ShapeKind::Box: {
            Vec3 h{std::fabs(c.size.x * s.x) / 2, std::fabs(c.size.y * s.y) / 2, std::fabs(c.size.z * s.z) / 2};
            return std::make_unique<btBoxShape>(btVector3(std::max(h.x, 1e-4f), std::max(h.y, 1e-4f), std::max(h.z, 1e-4f)));
        }
        case ShapeKind::Sphere: {
            float r = std::fabs(c.radius) * std::max(absMax(s.x, s.y), std::fabs(s.z));
            return std::make_unique<btSphereShape>(std::max(r, 1e-4f));
        }
        case ShapeKind::Capsule: {
            float r = std::max(std::fabs(c.radius) * absMax(s.x, s.z), 1e-4f);
            float h = std::max(std::fabs(c.height * s.y) - 2 * r, 0.0f);
            return std::make_unique<btCapsuleShape>(r, h);
        }
        case ShapeKind::Mesh: {
            std::size_t tris = c.meshVertices.size() / 3;
            if (tris == 0) return nullptr;
            auto scaled = [&](Vec3 v) { return btVector3(v.x * s.x, v.y * s.y, v.z * s.z); };
            if (dynamic) {
                // Bullet simulates only convex shapes; a moving mesh gets its hull.
                auto hull = std::make_unique<btConvexHullShape>();
                for (std::size_t i = 0; i < tris * 3; ++i) hull->addPoint(scaled(c.meshVertices[i]), false);
                hull->recalcLocalAabb();
                return hull;
            }
            b.mesh = std::make_unique<btTriangleMesh>();
            for (std::size_t i = 0; i < tris; ++i)
                b.mesh->addTriangle(scaled(c.meshVertices[3 * i]), scaled(c.meshVertices[3 * i + 1]),
                                    scaled(c.meshVertices[3 * i + 2]));
            return std::make_unique<btBvhTriangleMeshShape>(b.mesh.get(), true);
        }
        case ShapeKind::Heightfield: {
            const int rows = c.heightRows, cols = c.heightCols;
            if (rows < 2 || cols < 2 || c.heights.size() != std::size_t(rows) * std::size_t(cols)) return nullptr;
            b.heights = c.heights;
            auto [lo, hi] = std::minmax_element(b.heights.begin(), b.heights.end());
            float minH = *lo, maxH = *hi;
            if (maxH - minH < 1e-4f) maxH = minH + 1e-4f;
            auto shape = std::make_unique<btHeightfieldTerrainShape>(cols, rows, b.heights.data(), minH, maxH, 1, false);
            float cell = c.heightCellSize;
            shape->setLocalScaling(btVector3(cell * s.x, s.y, cell * s.z));
            shift = {(cols - 1) * cell * s.x / 2, (minH + maxH) / 2 * s.y, (rows - 1) * cell * s.z / 2};
            return shape;
        }
    }
    return nullptr;
}

}  // namespace

PhysicsBody* Physics::Impl::build(Collider* c, RigidBody* rb, bool movedBefore) {
    auto b = std::make_unique<PhysicsBody>();
    b->owner = this;
    b->collider = c;
    b->rigid = rb;
    b->gameObject = &c->gameObject();
    b->colliderId = c->id();
    b->scale = lossyScale(c->gameObject());
    b->centre = {c->center.x * b->scale.x, c->center.y * b->scale.y, c->center.z * b->scale.z};

    auto* cc = dynamic_cast<CharacterController*>(c);
    Vec3 shift{};
    if (cc) {
        // Always upright, whatever the object's rotation.
        float r = std::max(std::fabs(cc->radius) * absMax(b->scale.x, b->scale.z), 1e-3f);
        float h = std::max(std::fabs(cc->height * b->scale.y) - 2 * r, 0.0f);
        auto capsule = std::make_unique<btCapsuleShape>(r, h);
        b->boxHalf = btVector3(capsule->getRadius(), capsule->getRadius() + capsule->getHalfHeight(), capsule->getRadius());
        b->shape = std::move(capsule);
        b->character = true;
        b->kinematic = true;
        b->group = kGroupCharacter;
        b->mask = kMaskCharacter;
    } else {
        b->dynamic = rb && !rb->isKinematic;
        b->shape = makeShape(*c, b->scale, *b, b->dynamic, shift);
        if (!b->shape) {
            if (World* w = World::current()) w->warn("physics: collider on \"" + c->gameObject().name() + "\" has no usable shape data; it takes no part");
            return nullptr;
        }
        b->trigger = c->isTrigger;
        b->kinematic = !b->dynamic && (rb || b->trigger || movedBefore);
        if (b->trigger) {
            b->characterContacts = c->contactWithCharacters;
            b->group = kGroupTrigger;
            b->mask = b->characterContacts ? kGroupCharacter : kMaskAll;
        } else if (b->dynamic) {
            b->group = kGroupDynamic;
            b->mask = kMaskAll;
        } else if (b->kinematic) {
            b->group = kGroupMoving;
            b->mask = kMaskMoving;
        } else {
            b->group = kGroupRest;
            b->mask = kMaskRest;
        }
    }
    b->offset = btTransform(btQuaternion::getIdentity(), toBt(b->centre + shift));

    float mass = b->dynamic ? std::max(rb->mass, 1e-4f) : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (b->dynamic && !rb->freezeRotation) b->shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b->shape.get(), inertia);
    b->bt = std::make_unique<btRigidBody>(info);
    b->bt->setUserPointer(b.get());
    int flags = b->bt->getCollisionFlags();
    if (b->trigger) flags |= btCollisionObject::CF_NO_CONTACT_RESPONSE;
    // A controller's capsule stays a static body to Bullet: it is moved only by its own sweeps,
    // which put it in place themselves, so the simulation has nothing to update on it each
    // step. What it meets moves (rigid bodies) or is moved and kept awake (trigger volumes and
    // followers), so its pairs are still looked at.
    if (b->kinematic && !b->character)
        flags = (flags & ~btCollisionObject::CF_STATIC_OBJECT) | btCollisionObject::CF_KINEMATIC_OBJECT;
    b->bt->setCollisionFlags(flags);
    return finish(std::move(b), rb, c);
}

// What every new body shares: its rigid body's drag, rotation and gravity, its place where its
// object stands, its slot, and its entry in the Bullet world.
PhysicsBody* Physics::Impl::finish(std::unique_ptr<PhysicsBody> b, const RigidBody* rb, Collider* c) {
    if (b->dynamic && rb) {
        const float step = time::fixedStep();
        b->bt->setDamping(dampingFor(rb->drag, step), dampingFor(rb->angularDrag, step));
        if (rb->freezeRotation) b->bt->setAngularFactor(0);
        if (!rb->useGravity) b->bt->setFlags(b->bt->getFlags() | BT_DISABLE_WORLD_GRAVITY);
    }

    Transform& t = b->gameObject->transform();
    b->placedPos = t.position();
    b->placedRot = t.rotation();
    btTransform wt = bodyTransform(*b, b->placedPos, b->placedRot);
    b->bt->setWorldTransform(wt);
    b->bt->setInterpolationWorldTransform(wt);

    PhysicsBody* raw = b.get();
    raw->slot = bodies.size();
    bodies.push_back(std::move(b));
    if (c) c->body = raw;
    addToWorld(*raw);
    return raw;
}

// A rigid body with no live collider still falls and takes forces; it touches nothing.
PhysicsBody* Physics::Impl::buildStandIn(RigidBody& rb) {
    auto b = std::make_unique<PhysicsBody>();
    b->owner = this;
    b->rigid = &rb;
    b->gameObject = &rb.gameObject();
    b->dynamic = !rb.isKinematic;
    b->kinematic = rb.isKinematic;
    b->group = 0;
    b->mask = 0;
    b->shape = std::make_unique<btSphereShape>(0.05f);
    float mass = b->dynamic ? std::max(rb.mass, 1e-4f) : 0.0f;
    btVector3 inertia(0, 0, 0);
    if (b->dynamic && !rb.freezeRotation) b->shape->calculateLocalInertia(mass, inertia);
    btRigidBody::btRigidBodyConstructionInfo info(mass, nullptr, b->shape.get(), inertia);
    b->bt = std::make_unique<btRigidBody>(info);
    b->bt->setUserPointer(b.get());
    if (b->kinematic)
        b->bt->setCollisionFlags((b->bt->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                                 btCollisionObject::CF_KINEMATIC_OBJECT);
    return finish(std::move(b), &rb, nullptr);
}

void Physics::Impl::addToWorld(PhysicsBody& b) {
    if (b.inWorld) return;
    if (keptOutOfBullet(b)) {
        addTrigger(b);
        b.inWorld = true;
        ++inWorldCount;
        return;
    }
    world->addRigidBody(b.bt.get(), b.group, b.mask);
    if (b.dynamic || (b.kinematic && !b.character)) b.bt->forceActivationState(DISABLE_DEACTIVATION);
    if (!b.dynamic) b.bt->setGravity(btVector3(0, 0, 0));
    b.inWorld = true;
    ++inWorldCount;
}

void Physics::Impl::removeFromWorld(PhysicsBody& b) {
    if (!b.inWorld) return;
    if (b.triggerLeaf) removeTrigger(b);
    else world->removeRigidBody(b.bt.get());
    b.inWorld = false;
    --inWorldCount;
}

void Physics::Impl::destroy(PhysicsBody* b) {
    if (!b) return;
    removeFromWorld(*b);
    if (b->collider && b->collider->body == b) b->collider->body = nullptr;
    if (b->rigid && b->rigid->body == b) b->rigid->body = nullptr;
    std::size_t slot = b->slot;
    if (slot != bodies.size() - 1) {
        std::swap(bodies[slot], bodies.back());
        bodies[slot]->slot = slot;
    }
    bodies.pop_back();
}

// The collider left the world: its pairs end without events, and coming back starts them anew.
void Physics::Impl::purge(ObjectId colliderId) {
    std::erase_if(touching, [&](const Touch& t) { return t.lo == colliderId || t.hi == colliderId; });
    std::erase_if(characterHits, [&](const Touch& t) { return t.lo == colliderId || t.hi == colliderId; });
    std::erase_if(triggerTouches, [&](const Touch& t) { return t.lo == colliderId || t.hi == colliderId; });
}

// A resting collider whose object moved: from now on it follows its object.
void Physics::Impl::promote(PhysicsBody& b) {
    removeFromWorld(b);
    b.kinematic = true;
    b.group = kGroupMoving;
    b.mask = kMaskMoving;
    b.bt->setCollisionFlags((b.bt->getCollisionFlags() & ~btCollisionObject::CF_STATIC_OBJECT) |
                            btCollisionObject::CF_KINEMATIC_OBJECT);
    addToWorld(b);
}

void Physics::Impl::syncFromObjects() {
    flush();
    // Finding the bodies whose objects moved only reads placements: a crowd's thousands are
    // looked at side by side, and then brought in line in their own order.
    const std::size_t n = bodies.size();
    bodyMoved.assign(n, 0);
    auto look = [&](std::size_t i) {
        const PhysicsBody& b = *bodies[i];
        if (!b.inWorld) return;
        const Transform& t = b.gameObject->transform();
        bodyMoved[i] = !(t.position() == b.placedPos && t.rotation() == b.placedRot);
    };
    workers().forEach(n, look, jobSizes.looks);
    // Promotion re-adds bodies, which never changes the list; index loop for clarity.
    for (std::size_t i = 0; i < n; ++i) {
        if (!bodyMoved[i]) continue;
        PhysicsBody& b = *bodies[i];
        const Transform& t = b.gameObject->transform();
        Vec3 p = t.position();
        Quat q = t.rotation();
        b.placedPos = p;
        b.placedRot = q;
        btTransform wt = bodyTransform(b, p, q);
        if (b.dynamic) {
            // Moved by game code: the body is put there, keeping its velocity.
            b.bt->setWorldTransform(wt);
            b.bt->setInterpolationWorldTransform(wt);
        } else {
            if (!b.kinematic) promote(b);
            b.bt->setWorldTransform(wt);
        }
        if (b.triggerLeaf) moveTrigger(b);
        else if (b.character) keepCharacterBox(b);
        else world->updateSingleAabb(b.bt.get());
    }
}

void Physics::Impl::syncForQuery() {
    resolveMoves();
    World* w = World::current();
    long frame = w ? w->frameCount() : -1;
    if (!dirty.empty() || frame != syncedFrame) {
        syncFromObjects();
        syncedFrame = frame;
    }
}

void Physics::Impl::writeBack() {
    for (auto& bp : bodies) {
        PhysicsBody& b = *bp;
        if (!b.dynamic || !b.inWorld) continue;
        btTransform placement = b.bt->getWorldTransform() * b.offset.inverse();
        Transform& t = b.gameObject->transform();
        t.setPosition(fromBt(placement.getOrigin()));
        if (!b.rigid || !b.rigid->freezeRotation) t.setRotation(fromBt(placement.getRotation()));
        b.placedPos = t.position();
        b.placedRot = t.rotation();
        world->updateSingleAabb(b.bt.get());
    }
}

void Physics::Impl::fillBodyBoxes() {
    const std::size_t n = bodies.size();
    bodyBoxes.resize(2 * n);
    auto box = [&](std::size_t i) {
        const PhysicsBody& b = *bodies[i];
        if (b.inWorld && b.bt) shapeBox(*b.bt, bodyBoxes[2 * i], bodyBoxes[2 * i + 1]);
    };
    workers().forEach(n, box, jobSizes.boxes);
}

std::vector<Touch> Physics::Impl::gatherTouches() {
    std::vector<Touch> out;
    const int n = dispatcher->getNumManifolds();
    out.reserve(std::size_t(n) + characterHits.size());
    for (int i = 0; i < n; ++i) {
        const btPersistentManifold* m = dispatcher->getManifoldByIndexInternal(i);
        const int points = m->getNumContacts();
        if (points == 0) continue;
        int best = 0;
        for (int k = 1; k < points; ++k)
            if (m->getContactPoint(k).getDistance() < m->getContactPoint(best).getDistance()) best = k;
        const btManifoldPoint& pt = m->getContactPoint(best);
        if (pt.getDistance() > kTouchSlop) continue;
        auto* a = static_cast<const PhysicsBody*>(m->getBody0()->getUserPointer());
        auto* b = static_cast<const PhysicsBody*>(m->getBody1()->getUserPointer());
        if (!a || !b || !a->collider || !b->collider || a->colliderId == b->colliderId) continue;
        Touch t;
        Vec3 normal = fromBt(pt.m_normalWorldOnB);  // from b towards a
        if (a->colliderId < b->colliderId) {
            t.lo = a->colliderId;
            t.hi = b->colliderId;
            t.loObject = a->collider;
            t.hiObject = b->collider;
            t.normal = normal;
        } else {
            t.lo = b->colliderId;
            t.hi = a->colliderId;
            t.loObject = b->collider;
            t.hiObject = a->collider;
            t.normal = -normal;
        }
        t.point = fromBt(pt.getPositionWorldOnB());
        t.trigger = a->trigger || b->trigger;
        out.push_back(t);
    }
    // In pair order, the first seen of each pair kept: Bullet's, then the controllers', then the
    // trigger volumes'. A crowd has tens of thousands of touches: their keys with their places
    // sort faster than the touches themselves, which are then copied once, in runs side by side.
    const Touch* sources[3] = {out.data(), characterHits.data(), triggerTouches.data()};
    const std::size_t firstOf[4] = {0, out.size(), out.size() + characterHits.size(),
                                    out.size() + characterHits.size() + triggerTouches.size()};
    auto touchAt = [&](std::size_t at) -> const Touch& {
        const int s = at < firstOf[1] ? 0 : at < firstOf[2] ? 1 : 2;
        return sources[s][at - firstOf[s]];
    };
    const std::size_t total = firstOf[3];
    std::vector<TouchKey>& keys = touchKeys;
    keys.resize(total);
    for (std::size_t i = 0; i < total; ++i) {
        const Touch& t = touchAt(i);
        keys[i] = {t.lo, t.hi, static_cast<std::uint32_t>(i)};
    }
    // Below its serial number an id holds only the slot the object sits in: the serials alone
    // put the pairs in the order of their ids, in far fewer bits.
    sortPairsStably(keys, touchKeySpare, objects::kSlotBits);
    auto kept = [&](std::size_t i) { return i == 0 || keys[i].lo != keys[i - 1].lo || keys[i].hi != keys[i - 1].hi; };
    constexpr std::size_t kRun = 512;
    const std::size_t runs = (total + kRun - 1) / kRun;
    std::vector<std::size_t> runStart(runs + 1, 0);
    auto runRange = [&](std::size_t r) { return std::pair{r * kRun, std::min(total, (r + 1) * kRun)}; };
    auto countRun = [&](std::size_t r) {
        const auto [from, to] = runRange(r);
        std::size_t c = 0;
        for (std::size_t i = from; i < to; ++i) c += kept(i);
        runStart[r + 1] = c;
    };
    workers().forEach(runs, countRun, jobSizes.touchCounts);
    for (std::size_t r = 0; r < runs; ++r) runStart[r + 1] += runStart[r];
    std::vector<Touch> sorted(runStart[runs]);
    auto copyRun = [&](std::size_t r) {
        const auto [from, to] = runRange(r);
        std::size_t at = runStart[r];
        for (std::size_t i = from; i < to; ++i)
            if (kept(i)) sorted[at++] = touchAt(keys[i].at);
    };
    workers().forEach(runs, copyRun, jobSizes.touchCopies);
    return sorted;
}

namespace {

bool takesPart(const Collider* c) { return c && c->body && c->body->inWorld && c->live(); }

// The collider behind a touch, if it still exists. Handlers may switch colliders off while
// events go out; checking the id against the registry needs no cast of a stale pointer.
Collider* still(const World& world, ObjectId id, Object* seen) {
    Object* now = world.resolve(id);
    return now && now == seen ? static_cast<Collider*>(now) : nullptr;
}

void send(World& world, const Touch& t, HandlerBit triggerKind, HandlerBit contactKind) {
    const HandlerBit kind = t.trigger ? triggerKind : contactKind;
    Collider* lo = still(world, t.lo, t.loObject);
    Collider* hi = still(world, t.hi, t.hiObject);
    if (!lo || !hi) return;
    world.eventCounts.offered += 2;
    // Most touches of a crowd reach no handler on either side (walkers brushing past each other,
    // standing on the ground): those cost two bit tests.
    if (!world.hasHandler(lo->gameObject(), kind) && !world.hasHandler(hi->gameObject(), kind)) return;
    if (!takesPart(lo) || !takesPart(hi)) return;
    if (world.hasHandler(lo->gameObject(), kind)) {
        if (t.trigger) world.sendTrigger(lo->gameObject(), *hi, triggerKind);
        else world.sendContact(lo->gameObject(), Contact{hi, &hi->gameObject(), t.point, t.normal}, contactKind);
        lo = still(world, t.lo, t.loObject);
        hi = still(world, t.hi, t.hiObject);
        if (!takesPart(lo) || !takesPart(hi)) return;
    }
    if (t.trigger) world.sendTrigger(hi->gameObject(), *lo, triggerKind);
    else world.sendContact(hi->gameObject(), Contact{lo, &lo->gameObject(), t.point, -t.normal}, contactKind);
}

// A big crowd's touches name colliders all over memory, and each event reads both colliders
// and their objects: those of the touches a little ahead are fetched meanwhile, the objects only
// once the slots say the colliders still exist.
class FetchAhead {
public:
    FetchAhead(const World& world, const std::vector<Touch>& touches) : world_(world), touches_(touches) {}
    void upTo(std::size_t i) {
        for (; colliders_ < std::min(i + 2 * kAhead, touches_.size()); ++colliders_) {
            const Touch& t = touches_[colliders_];
            __builtin_prefetch(objects::slotOf(t.lo));
            __builtin_prefetch(objects::slotOf(t.hi));
            __builtin_prefetch(t.loObject);
            __builtin_prefetch(t.hiObject);
        }
        for (; objects_ < std::min(i + kAhead, touches_.size()); ++objects_) {
            const Touch& t = touches_[objects_];
            if (Collider* c = still(world_, t.lo, t.loObject)) __builtin_prefetch(&c->gameObject());
            if (Collider* c = still(world_, t.hi, t.hiObject)) __builtin_prefetch(&c->gameObject());
        }
    }

private:
    static constexpr std::size_t kAhead = 8;
    const World& world_;
    const std::vector<Touch>& touches_;
    std::size_t colliders_ = 0, objects_ = 0;
};

}  // namespace

void Physics::Impl::deliver(World& world, std::vector<Touch> now) {
    std::vector<Touch> before;
    before.swap(touching);
    touching = now;  // handlers that switch colliders off purge from here
    std::size_t i = 0, j = 0;
    std::vector<const Touch*> ended;
    FetchAhead ahead(world, now);
    while (i < now.size() || j < before.size()) {
        ahead.upTo(i);
        if (j == before.size() || (i < now.size() && now[i] < before[j])) {
            send(world, now[i++], kTriggerEntered, kContactBegins);
        } else if (i == now.size() || before[j] < now[i]) {
            if (!before[j].trigger) ended.push_back(&before[j]);
            ++j;
        } else {
            // A pair that turned from trigger to solid (or back) starts afresh.
            if (now[i].trigger != before[j].trigger) send(world, now[i], kTriggerEntered, kContactBegins);
            else send(world, now[i], kTriggerStays, kContactStays);
            ++i;
            ++j;
        }
    }
    for (const Touch* t : ended) send(world, *t, kTriggerStays, kContactEnds);
}

PhysicsBody* Physics::Impl::bodyOf(RigidBody& rb) {
    flushObject(rb.gameObject().id());
    if (!rb.body && rb.live()) {
        markDirty(rb.gameObject());
        flushObject(rb.gameObject().id());
    }
    return rb.body;
}

// ------------------------------------------------------------------------------------ Physics

Physics::Physics() : impl_(std::make_unique<Impl>(this)) {}

Physics::~Physics() {
    if (gCachedPhysics == this) {
        gCachedPhysics = nullptr;
        gCachedWorld = nullptr;
    }
}

Physics* Physics::of(World& world) {
    if (gCachedWorld == &world) return gCachedPhysics;
    Physics* p = world.subsystem<Physics>();
    if (p) {
        gCachedWorld = &world;
        gCachedPhysics = p;
    }
    return p;
}

Physics* Physics::current() {
    World* w = World::current();
    return w ? of(*w) : nullptr;
}

void Physics::sceneStarted(World&, std::any&) {
    impl_->resetWorld();
    impl_->flush();
    impl_->syncedFrame = -1;
}

void Physics::sceneEnding(World&) {
    shoved_.clear();
    impl_->pendingMoves.clear();
    impl_->collectingMoves = false;
    impl_->touching.clear();
    impl_->characterHits.clear();
    impl_->triggerTouches.clear();
}

void Physics::physicsStep(World& world, float step) {
    if (step <= 0) return;
    Impl& m = *impl_;
    PhaseTimes& phases = m.phases;
    ++phases.steps;
    m.resolveMoves();
    double start = Impl::clockSeconds(), moves = phases.moves;
    m.syncFromObjects();
    // Where things stand as the step begins, which is what Bullet's own pairs see too.
    m.triggerTouches.clear();
    m.gatherTriggerTouches(m.triggerTouches);
    phases.triggers += m.phaseSince(start, moves);
    start = Impl::clockSeconds(), moves = phases.moves;
    m.broadphase->m_dupdates = rebalanceShare(m.broadphase->m_sets[0].m_leaves);
    m.world->stepSimulation(step, 0, step);
    m.writeBack();
    moveShoved(step);
    phases.simulation += m.phaseSince(start, moves);
    start = Impl::clockSeconds(), moves = phases.moves;
    std::vector<Touch> now = m.gatherTouches();
    m.characterHits.clear();
    m.syncedFrame = -1;  // bodies moved; the next query brings followers up to date again
    phases.touches += m.phaseSince(start, moves);
    start = Impl::clockSeconds(), moves = phases.moves;
    m.deliver(world, std::move(now));
    phases.delivery += m.phaseSince(start, moves);
}

double Physics::Impl::clockSeconds() {
    return std::chrono::duration<double>(std::chrono::steady_clock::now().time_since_epoch()).count();
}

const Physics::PhaseTimes& Physics::phaseTimes() const { return impl_->phases; }

void Physics::resetPhaseTimes() { impl_->phases = {}; }

Vec3 Physics::gravity() const { return impl_->gravity; }

void Physics::setGravity(Vec3 g) {
    impl_->gravity = g;
    impl_->world->setGravity(toBt(g));
}

void Physics::objectChanged(GameObject& object) { impl_->markDirty(object); }

void Physics::colliderGone(Collider& c) {
    impl_->purge(c.id());
    if (c.body) impl_->destroy(c.body);
    // The object's rigid body may now have to be carried by another collider.
    if (c.gameObject().getComponent<RigidBody>()) impl_->markDirty(c.gameObject());
}

void Physics::shapeChanged(Collider& c) {
    if (c.body) impl_->destroy(c.body);
    impl_->markDirty(c.gameObject());
}

void Physics::rigidBodyGone(RigidBody& rb) {
    PhysicsBody* b = rb.body;
    rb.body = nullptr;
    if (!b) return;
    if (b->rigid == &rb) b->rigid = nullptr;
    if (!b->collider) impl_->destroy(b);
    else impl_->markDirty(rb.gameObject());
}

void Physics::addForce(RigidBody& rb, Vec3 force) {
    // A character's body is carried by its controller, whatever the body says of itself: the
    // force for one step, as it would change the body's speed, goes to the controller, whose
    // sweeps meet walls and the ground. (Pushed on its own, a body beside a controller would
    // slide through everything.)
    if (auto* cc = rb.gameObject().getComponent<CharacterController>(); cc && cc->live()) {
        if (World* w = World::current()) shoveCharacter(*cc, force * (w->fixedStep() / std::max(rb.mass, 1e-4f)));
        return;
    }
    PhysicsBody* b = impl_->bodyOf(rb);
    if (!b || !b->dynamic) return;
    b->bt->applyCentralForce(toBt(force));
}

Vec3 Physics::velocity(const RigidBody& rb) {
    PhysicsBody* b = impl_->bodyOf(const_cast<RigidBody&>(rb));
    return b && b->dynamic ? fromBt(b->bt->getLinearVelocity()) : Vec3{};
}

void Physics::setVelocity(RigidBody& rb, Vec3 v) {
    PhysicsBody* b = impl_->bodyOf(rb);
    if (b && b->dynamic) b->bt->setLinearVelocity(toBt(v));
}

std::size_t Physics::bodiesInWorld() const {
    impl_->flush();
    return impl_->inWorldCount;
}

void Physics::everyFrameBegins(World&) {
    impl_->collectingMoves = true;
    impl_->everyFrameStart = Impl::clockSeconds();
    impl_->everyFrameMoves = impl_->phases.moves;
}

void Physics::everyFrameEnds(World&) {
    Impl& m = *impl_;
    m.phases.everyFrame += m.phaseSince(m.everyFrameStart, m.everyFrameMoves);
    m.collectingMoves = false;
    m.resolveMoves();
}

void Physics::setWorkerThreads(unsigned threads) {
    impl_->workerThreads = threads;
    if (impl_->pool) impl_->pool->setThreads(threads);
}

unsigned Physics::workerThreads() const {
    return impl_->pool ? impl_->pool->threads() : (impl_->workerThreads ? impl_->workerThreads : WorkerPool::defaultThreads());
}

void Physics::syncNow() {
    impl_->resolveMoves();
    impl_->syncFromObjects();
    World* w = World::current();
    impl_->syncedFrame = w ? w->frameCount() : -1;
}

}  // namespace sc::host

// ------------------------------------------------------------------------------------ components

namespace sc {

namespace {

host::Physics* physicsFor(const PhysicsBody* b) {
    return b ? b->owner->self : host::Physics::current();
}

}  // namespace

Collider::~Collider() {
    if (body) body->owner->destroy(body);
}

void Collider::onAttached() {
    if (auto* p = physicsFor(body)) p->objectChanged(gameObject());
}

void Collider::onLiveChanged(bool live) {
    auto* p = physicsFor(body);
    if (!p) return;
    p->objectChanged(gameObject());
    // Leaving the world ends this collider's pairs at once, so coming back enters anew even
    // before the next step.
    if (!live) p->impl()->purge(id());
}

void Collider::onDestroyed() {
    if (auto* p = physicsFor(body)) p->colliderGone(*this);
}

RigidBody::~RigidBody() {
    // The object is going as a whole: unhook without asking it anything.
    if (!body) return;
    PhysicsBody* b = body;
    body = nullptr;
    if (b->rigid == this) b->rigid = nullptr;
    if (!b->collider) b->owner->destroy(b);
}

void RigidBody::onAttached() {
    if (auto* p = physicsFor(body)) p->objectChanged(gameObject());
}

void RigidBody::onLiveChanged(bool) {
    if (auto* p = physicsFor(body)) p->objectChanged(gameObject());
}

void RigidBody::onDestroyed() {
    if (auto* p = physicsFor(body)) p->rigidBodyGone(*this);
}

void RigidBody::addForce(Vec3 force) {
    if (auto* p = physicsFor(body)) p->addForce(*this, force);
}

Vec3 RigidBody::velocity() const {
    auto* p = physicsFor(body);
    return p ? p->velocity(*this) : Vec3{};
}

void RigidBody::setVelocity(Vec3 v) {
    if (auto* p = physicsFor(body)) p->setVelocity(*this, v);
}

}  // namespace sc
