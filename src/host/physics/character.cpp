// The character controller: an upright capsule moved by sweeps through the Bullet world. It
// slides along walls, climbs what is no higher than its step offset, keeps to the ground when
// walking down steps and slopes, and is blocked by everything solid (rigid bodies and other
// controllers included). What its sweeps meet counts as touching for contact events.
#include <algorithm>
#include <cmath>

#include "frame/services.h"
#include "host/physics/physics.h"
#include "host/physics/body.h"
#include "host/physics/workers.h"
#include "host/core/world.h"

namespace sc::host {

namespace {

// From this many moves in a frame on, their neighbours are found in cells (see SolidGrid).
constexpr std::size_t kGridBatch = 32;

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

// What a move met, in the order met: at most one thing per slide across and the landing. Kept
// in place, so that working out a move allocates nothing.
struct Hits {
    static constexpr int kMost = kSlideIterations + 1;
    Hit at[kMost];
    int count = 0;
    void add(const Hit& h) {
        if (count < kMost) at[count++] = h;
    }
    const Hit* begin() const { return at; }
    const Hit* end() const { return at + count; }
};

struct Attempt {
    Vec3 end{};
    bool blocked = false;  // a wall or something too steep stopped the horizontal motion
    float lowestBlock = 1e30f;  // height of the lowest point where it was stopped
    bool grounded = false;
    bool bumpedHead = false;  // the rise met something overhead
    Hit ground;
    Hits hits;
};

// Solid colliders other than the controller itself, for the short probes under step edges.
struct SolidOnly : BodyFilter {
    explicit SolidOnly(const PhysicsBody* self) : self(self) {}
    bool operator()(const PhysicsBody& b) const override { return &b != self && b.collider && !b.trigger; }
    const PhysicsBody* self;
};

// Works out one move from what a single broadphase query found around it; it changes nothing,
// so moves of many controllers can be worked out side by side.
class Mover {
public:
    Mover(const Physics::Impl& m, const PhysicsBody& b, const CharacterController& cc,
          const std::vector<btCollisionObject*>& among, const btVector3* boxes)
        : m_(m), b_(b), among_(among), boxes_(boxes), shape_(static_cast<const btConvexShape*>(b.shape.get())),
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
        m_.castShapeAmong(among_, boxes_, shape_, a, z, cb);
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
            // Rising into something touches it, as walking or landing into it does.
            if (h.hit) {
                r.hits.add(h);
                r.bumpedHead = h.normal.y < -0.3f;
            }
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
            r.hits.add(h);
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
                r.hits.add(h);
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
        return m_.castRayAmong(among_, toBt(from), toBt(to), SolidOnly(&b_), r) && r.normal.y() >= cosSlope_;
    }

private:
    const Physics::Impl& m_;
    const PhysicsBody& b_;
    const std::vector<btCollisionObject*>& among_;
    const btVector3* boxes_;
    const btConvexShape* shape_;
    float cosSlope_;
};

float flatDistance(Vec3 a, Vec3 b) {
    Vec3 d = b - a;
    return std::sqrt(d.x * d.x + d.z * d.z);
}

}  // namespace

namespace {

// Where a move of the controller's capsule from `start` by `motion` ends, what it met and
// whether it stands on the ground there. `pad` widens the one broadphase query, so that it also
// finds other controllers that may move into the way while this one is worked out.
struct MoveResult {
    Vec3 objectStart{};
    Vec3 start{};  // capsule centre
    Vec3 end{};
    bool grounded = false;
    bool bumpedHead = false;
    bool done = false;
    bool boxHolds = true;  // its broadphase box still holds the capsule where it ended
    Hits hits;
    std::vector<btCollisionObject*> among;  // what the broadphase query found
    std::vector<std::uint32_t> keys;        // their places in the bodies, when the cells found them
    std::vector<btVector3> boxes;           // their exact boxes, lowest corner first
};

// Keep to the ground when walking down steps and slopes, but never on the way up.
float snapOf(const CharacterController& cc, Vec3 motion, bool wasGrounded) {
    return wasGrounded && motion.y <= 0 ? std::max(std::max(cc.stepOffset, 0.0f), 0.05f) : 0.0f;
}

// The one broadphase query of a move: what its sweeps may meet. `grid`, when given, answers it in
// place of Bullet's trees; `slack` widens it by how far walkers may have moved since the cells
// (or their broadphase boxes) last saw them.
void gatherAround(const Physics::Impl& m, const PhysicsBody& b, const CharacterController& cc, Vec3 motion,
                  bool wasGrounded, float pad, const SolidGrid* grid, const btVector3& slack, MoveResult& out) {
    const Vec3 start = out.start;
    const Vec3 horizontal{motion.x, 0, motion.z};
    auto* capsule = static_cast<const btCapsuleShape*>(b.shape.get());
    const float r = capsule->getRadius(), hh = capsule->getHalfHeight();
    const float reach = horizontal.length() + std::fabs(motion.y) + std::max(cc.stepOffset, 0.0f) +
                        snapOf(cc, motion, wasGrounded) + 0.1f + pad;
    const btVector3 half(r + reach, hh + r + reach, r + reach);
    out.keys.clear();
    if (grid) {
        out.among.clear();
        grid->gather(toBt(start) - half, toBt(start) + half, slack, b.bt.get(), out.among, &out.keys);
    } else {
        m.gatherSolids(toBt(start) - half - slack, toBt(start) + half + slack, b.bt.get(), out.among);
    }
}

// The move's sweeps against what `gatherAround` found, as they stand now. `bodyBoxes`, when
// given, holds every body's exact box as it stands (nothing has moved since the cells were
// filled): the boxes are copied from there by the keys the cells gave, not worked out again
// from each body, which would read two or three far-apart structures per neighbour.
void sweepAmong(const Physics::Impl& m, const PhysicsBody& b, const CharacterController& cc, Vec3 motion,
                bool wasGrounded, const btVector3* bodyBoxes, MoveResult& out) {
    const Vec3 start = out.start;
    const Vec3 horizontal{motion.x, 0, motion.z};
    const float vertical = motion.y;
    const float stepOffset = std::max(cc.stepOffset, 0.0f);
    const float snap = snapOf(cc, motion, wasGrounded);
    auto* capsule = static_cast<const btCapsuleShape*>(b.shape.get());
    const float r = capsule->getRadius(), hh = capsule->getHalfHeight();

    // Nothing else moves while this move is worked out: the boxes of what it may meet hold for
    // all its sweeps.
    out.boxes.resize(2 * out.among.size());
    if (bodyBoxes && out.keys.size() == out.among.size()) {
        for (std::size_t i = 0; i < out.among.size(); ++i) {
            const std::size_t key = out.keys[i];
            out.boxes[2 * i] = bodyBoxes[2 * key];
            out.boxes[2 * i + 1] = bodyBoxes[2 * key + 1];
        }
    } else {
        for (std::size_t i = 0; i < out.among.size(); ++i) {
            const btCollisionObject* co = out.among[i];
            shapeBox(*co, out.boxes[2 * i], out.boxes[2 * i + 1]);
        }
    }
    Mover mover(m, b, cc, out.among, out.boxes.data());
    Attempt best = mover.attempt(start, horizontal, vertical, 0, snap);
    const float feet = start.y - hh - r;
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
        if (further && standsWell) best = stepped;
    }
    out.end = best.end;
    out.grounded = best.grounded;
    out.bumpedHead = best.bumpedHead;
    out.hits = best.hits;
    out.done = true;
}

void computeMove(const Physics::Impl& m, const PhysicsBody& b, const CharacterController& cc, Vec3 motion,
                 bool wasGrounded, float pad, const SolidGrid* grid, const btVector3& slack,
                 const btVector3* bodyBoxes, MoveResult& out) {
    gatherAround(m, b, cc, motion, wasGrounded, pad, grid, slack, out);
    sweepAmong(m, b, cc, motion, wasGrounded, bodyBoxes, out);
}

// Two upright capsules closer than their radii allow.
bool capsulesOverlap(Vec3 a, const btCapsuleShape& sa, const btVector3& b, const btCapsuleShape& sb) {
    const float dx = a.x - b.x(), dz = a.z - b.z();
    const float gap = std::max(std::fabs(a.y - b.y()) - sa.getHalfHeight() - sb.getHalfHeight(), 0.0f);
    const float reach = sa.getRadius() + sb.getRadius();
    return dx * dx + dz * dz + gap * gap < reach * reach - 1e-6f;
}

// The move takes effect: the capsule and its object go where it ended.
void place(const Physics::Impl& m, PhysicsBody& b, CharacterController& cc, MoveResult& r) {
    cc.grounded_ = r.grounded;
    // A head bumped on the way up ends the rise: it falls from there.
    if (r.bumpedHead) {
        cc.verticalSpeed_ = std::min(cc.verticalSpeed_, 0.0f);
        cc.shove_.y = std::min(cc.shove_.y, 0.0f);
    }
    Transform& t = cc.transform();
    t.setPosition(r.objectStart + (r.end - r.start));
    b.placedPos = t.position();
    b.placedRot = t.rotation();
    b.bt->setWorldTransform(m.bodyTransform(b, b.placedPos, b.placedRot));
    r.boxHolds = m.characterBoxHolds(b);
}

// After it is placed: its broadphase box follows, and what it met counts as touching at the next
// step. These change what the whole world shares, one move at a time.
void settle(Physics::Impl& m, PhysicsBody& b, CharacterController& cc, const MoveResult& r,
            const SolidGrid* pairable) {
    if (r.boxHolds) m.keepSameCharacterBox(b);
    else m.keepCharacterBox(b, toBt(r.end - r.start), pairable);
    for (const Hit& h : r.hits) {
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

void applyMove(Physics::Impl& m, PhysicsBody& b, CharacterController& cc, MoveResult& r) {
    place(m, b, cc, r);
    settle(m, b, cc, r, nullptr);
}

void prepare(const PhysicsBody& b, const CharacterController& cc, MoveResult& r) {
    const Transform& t = cc.transform();
    r.objectStart = t.position();
    r.start = r.objectStart + t.rotation() * b.centre;
    r.done = false;
}

}  // namespace

bool Physics::moveCharacter(CharacterController& cc, Vec3 motion, bool simple) {
    Impl& m = *impl_;
    // Everything built, not just this controller: a floor still waiting for its body would
    // let the first step fall into it.
    m.flush();
    PhysicsBody* b = cc.body;
    if (!b || !b->inWorld || !b->character) return true;
    if (m.collectingMoves && !b->moveSlot) {
        m.pendingMoves.push_back({&cc, cc.id(), motion, simple});
        b->moveSlot = m.pendingMoves.size();
        return false;
    }
    // Outside the every-frame handlers, or a second move in one frame: it sees the others first.
    m.resolveMoves();
    b = cc.body;
    if (!b || !b->inWorld || !b->character) return true;
    const double start = Impl::clockSeconds();
    MoveResult r;
    prepare(*b, cc, r);
    computeMove(m, *b, cc, motion, cc.grounded_, 0, nullptr, btVector3(0, 0, 0), nullptr, r);
    applyMove(m, *b, cc, r);
    m.phases.moves += Impl::clockSeconds() - start;
    return true;
}

// The moves of a frame, worked out side by side against the world as it stood when the frame's
// handlers began, then made in the order they were asked for. Where one of them ends up in the
// way of an earlier one, it is worked out again against the world as the earlier moves left it,
// just as one at a time would. No result depends on which thread worked it out. (Placing them
// is a few stores each: side by side it would cost more than it saves.)
void Physics::Impl::resolveMoves() {
    if (pendingMoves.empty()) return;
    const double start = clockSeconds();
    std::vector<MoveRequest> moves;
    moves.swap(pendingMoves);
    World* w = World::current();
    flush();

    struct Job {
        CharacterController* cc = nullptr;
        PhysicsBody* body = nullptr;
        Vec3 motion{};
        bool simple = false;
        bool wasGrounded = false;
        bool near = false;    // it ends close enough to an earlier move to be in its way
        bool clash = false;   // as first worked out, it ends in the way of an earlier move
        bool redone = false;  // worked out again
        bool placed = false;
        float radius = 0;  // its capsule's
    };
    const std::size_t n = moves.size();
    std::vector<Job> jobs(n);
    float pad = 0;
    bool anyChild = false;
    for (std::size_t k = 0; k < n; ++k) {
        const MoveRequest& q = moves[k];
        auto* c = w ? w->resolveAs<Collider>(q.id) : nullptr;
        PhysicsBody* b = c == q.cc ? q.cc->body : nullptr;
        if (!b || !b->inWorld || !b->character || b->moveSlot != k + 1) continue;
        jobs[k] = {q.cc, b, q.motion, q.simple, q.cc->grounded_};
        jobs[k].radius = static_cast<const btCapsuleShape*>(b->shape.get())->getRadius();
        pad = std::max(pad, q.motion.length());
        anyChild = anyChild || q.cc->gameObject().parent();
    }
    // Kept from frame to frame, so that the moves' lists keep their storage; each world's own,
    // so that one world's results never hold another's bodies. Only the game thread resolves
    // moves, one batch at a time.
    if (!this->moveResults) this->moveResults = std::make_shared<std::vector<MoveResult>>();
    auto& moveResults = *std::static_pointer_cast<std::vector<MoveResult>>(this->moveResults);
    if (moveResults.size() < n) moveResults.resize(n);

    // A large batch sorts the solid bodies into cells first; a few moves ask Bullet's trees.
    const SolidGrid* grid = nullptr;
    const btVector3* boxesNow = nullptr;
    if (n >= kGridBatch) {
        fillSolidGrid();
        grid = &solidGrid;
        boxesNow = bodyBoxes.data();
        moveOfSlot.assign(bodies.size(), 0);
        for (std::size_t k = 0; k < n; ++k)
            if (jobs[k].body) moveOfSlot[jobs[k].body->slot] = std::uint32_t(k + 1);
    }
    const btVector3 none(0, 0, 0);
    workers().forEach(
        n,
        [&](std::size_t k) {
            const Job& j = jobs[k];
            if (!j.body) return;
            prepare(*j.body, *j.cc, moveResults[k]);
            computeMove(*this, *j.body, *j.cc, j.motion, j.wasGrounded, pad, grid, none, boxesNow, moveResults[k]);
        },
        jobSizes.moves);

    // Whether move k ends inside the capsule of an earlier move of the batch, where that one
    // ends. The query padded by the longest move found every walker that could.
    auto capsuleOf = [](const PhysicsBody& b) -> const btCapsuleShape& {
        return *static_cast<const btCapsuleShape*>(b.shape.get());
    };
    auto earlierOf = [&](const btCollisionObject* co, std::size_t k) -> std::size_t {
        auto* o = static_cast<const PhysicsBody*>(co->getUserPointer());
        if (!o->character || !o->moveSlot || o->moveSlot > k) return n;  // not moved yet, or not at all
        const std::size_t j = o->moveSlot - 1;
        return jobs[j].body == o ? j : n;
    };
    // The same, from the body's place that the cells handed back with it: no reading of the body.
    auto earlierAt = [&](const MoveResult& r, std::size_t i, std::size_t k) -> std::size_t {
        if (r.keys.size() != r.among.size()) return earlierOf(r.among[i], k);
        const std::size_t slot = moveOfSlot[r.keys[i]];
        return slot && slot <= k ? slot - 1 : n;
    };
    auto inTheWay = [&](std::size_t k) {
        const MoveResult& r = moveResults[k];
        for (std::size_t i = 0; i < r.among.size(); ++i) {
            const std::size_t j = earlierAt(r, i, k);
            if (j < n && capsulesOverlap(r.end, capsuleOf(*jobs[k].body), toBt(moveResults[j].end),
                                         capsuleOf(*jobs[j].body)))
                return true;
        }
        return false;
    };
    // Whatever an earlier walker's move turns out to be, it ends within `pad` across of where it
    // started: a move ending farther than that from every earlier one is never in the way.
    auto near = [&](std::size_t k) {
        const MoveResult& r = moveResults[k];
        for (std::size_t i = 0; i < r.among.size(); ++i) {
            const std::size_t j = earlierAt(r, i, k);
            if (j == n) continue;
            const float reach = jobs[k].radius + jobs[j].radius + pad;
            const Vec3 d = r.end - moveResults[j].start;
            if (d.x * d.x + d.z * d.z < reach * reach) return true;
        }
        return false;
    };
    workers().forEach(
        n,
        [&](std::size_t k) {
            Job& j = jobs[k];
            if (!j.body) return;
            j.near = near(k);
            j.clash = j.near && inTheWay(k);
        },
        jobSizes.clashes);
    workers().rest();

    // In order. A move whose earlier neighbours all kept their first answer is in the way exactly
    // when it clashed; only the others are looked at again. Before one is worked out again, the
    // earlier moves among what its sweeps meet are put where they ended: the sweeps see nothing
    // else. Walkers moved so far are at most `pad` across from where the cells have them, and
    // anywhere up or down.
    const btVector3 moved(pad, 1e30f, pad);
    auto placeJob = [&](std::size_t e) {
        Job& p = jobs[e];
        if (!p.body || p.placed) return;
        place(*this, *p.body, *p.cc, moveResults[e]);
        p.placed = true;
    };
    bool anyRedone = false;
    for (std::size_t k = 0; k < n; ++k) {
        Job& j = jobs[k];
        if (!j.body || !j.near) continue;
        bool look = j.clash;
        if (!look && anyRedone) {
            for (std::size_t i = 0; i < moveResults[k].among.size(); ++i) {
                const std::size_t e = earlierAt(moveResults[k], i, k);
                if (e < n && jobs[e].redone) {
                    look = true;
                    break;
                }
            }
        }
        if (!look || !inTheWay(k)) continue;
        MoveResult& r = moveResults[k];
        gatherAround(*this, *j.body, *j.cc, j.motion, j.wasGrounded, 0, grid, moved, r);
        for (const btCollisionObject* co : r.among)
            if (const std::size_t e = earlierOf(co, k); e < n) placeJob(e);
        // Earlier walkers have been placed since the boxes were worked out: each is asked again.
        sweepAmong(*this, *j.body, *j.cc, j.motion, j.wasGrounded, nullptr, r);
        j.redone = anyRedone = true;
    }
    // Each move places only its own walker, so many are placed side by side; a walker carried by
    // another's object would see it half moved, so then they go in order.
    if (anyChild) {
        for (std::size_t k = 0; k < n; ++k) placeJob(k);
    } else {
        workers().forEach(n, placeJob, jobSizes.places);
        workers().rest();
    }
    for (std::size_t k = 0; k < n; ++k) {
        const Job& j = jobs[k];
        if (!j.body) continue;
        settle(*this, *j.body, *j.cc, moveResults[k], grid ? &pairGrid : nullptr);
        if (j.simple && j.cc->grounded_) j.cc->verticalSpeed_ = 0;
    }
    for (const Job& j : jobs)
        if (j.body) j.body->moveSlot = 0;
    phases.moves += clockSeconds() - start;
}

// A walker crosses its broadphase box in a frame or two, and every new box is a search of both
// trees for new pairs. Its box is kept a little wider than the capsule, and longer on the side it
// is walking to, and renewed only once the capsule leaves it: what reads the box (trigger volumes,
// Bullet's pairs with rigid bodies) tests the capsule itself afterwards. `ahead` is its last move.
bool Physics::Impl::characterBoxHolds(const PhysicsBody& b) const {
    const btBroadphaseProxy* proxy = b.bt->getBroadphaseHandle();
    if (!proxy) return true;
    btVector3 mn, mx;
    shapeBox(*b.bt, mn, mx);
    const btVector3& lo = proxy->m_aabbMin;
    const btVector3& hi = proxy->m_aabbMax;
    return mn.x() >= lo.x() && mn.y() >= lo.y() && mn.z() >= lo.z() && mx.x() <= hi.x() && mx.y() <= hi.y() &&
           mx.z() <= hi.z();
}

// The same box again costs Bullet no tree work, yet tells it the body still moves: a walker left
// alone for two steps would be moved to the tree of resting bodies, and every ray then walks two
// trees that both span the whole crowd.
void Physics::Impl::keepSameCharacterBox(PhysicsBody& b) {
    auto* proxy = static_cast<btDbvtProxy*>(b.bt->getBroadphaseHandle());
    // Told so already since Bullet last moved bodies between its trees.
    if (!proxy || proxy->stage == broadphase->m_stageCurrent) return;
    const btVector3 keptLo = proxy->m_aabbMin, keptHi = proxy->m_aabbMax;
    broadphase->setAabb(proxy, keptLo, keptHi, dispatcher.get());
}

// `pairable`, when given, holds every body that a walker pairs with in Bullet's world (rigid
// bodies, moving colliders, triggers Bullet keeps): a new box that meets none of them needs no
// search for pairs. Whatever comes near later finds the walker when its own box moves.
void Physics::Impl::keepCharacterBox(PhysicsBody& b, const btVector3& ahead, const SolidGrid* pairable) {
    constexpr float kRoom = 0.15f;
    constexpr float kMovesAhead = 8;
    if (characterBoxHolds(b)) {
        keepSameCharacterBox(b);
        return;
    }
    btBroadphaseProxy* proxy = b.bt->getBroadphaseHandle();
    btVector3 mn, mx;
    shapeBox(*b.bt, mn, mx);
    btVector3 wantLo = mn - btVector3(kRoom, kRoom, kRoom), wantHi = mx + btVector3(kRoom, kRoom, kRoom);
    for (int i = 0; i < 3; ++i) {
        const float reach = std::clamp(ahead[i] * kMovesAhead, -1.0f, 1.0f);
        if (reach < 0) wantLo[i] += reach;
        else wantHi[i] += reach;
    }
    if (pairable) {
        // Bullet pads both boxes of a pair by its margin before comparing them.
        const btVector3 margin(0.25f, 0.25f, 0.25f);
        pairNear.clear();
        pairable->gather(wantLo, wantHi, margin, b.bt.get(), pairNear);
        if (pairNear.empty()) {
            const bool deferred = broadphase->m_deferedcollide;
            broadphase->m_deferedcollide = true;
            broadphase->setAabb(proxy, wantLo, wantHi, dispatcher.get());
            broadphase->m_deferedcollide = deferred;
            return;
        }
    }
    broadphase->setAabb(proxy, wantLo, wantHi, dispatcher.get());
}

// Every solid body with its box: a walker's own capsule box (its broadphase box is kept wider),
// Bullet's box for the rest; and apart, the bodies that walkers pair with in Bullet's world.
void Physics::Impl::fillSolidGrid() {
    fillBodyBoxes();
    solidGrid.clear();
    pairGrid.clear();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        PhysicsBody& b = *bodies[i];
        if (!b.inWorld || !b.bt) continue;
        const btBroadphaseProxy* proxy = b.bt->getBroadphaseHandle();
        if (!proxy) continue;
        if (b.character) {
            if (b.collider) solidGrid.add(b.bt.get(), bodyBoxes[2 * i], bodyBoxes[2 * i + 1], std::uint32_t(i));
            continue;
        }
        if (b.collider && !b.trigger) solidGrid.add(b.bt.get(), proxy->m_aabbMin, proxy->m_aabbMax, std::uint32_t(i));
        if ((b.group & kMaskCharacter) && (b.mask & kGroupCharacter))
            pairGrid.add(b.bt.get(), proxy->m_aabbMin, proxy->m_aabbMax);
    }
    solidGrid.build();
    pairGrid.build();
}

WorkerPool& Physics::Impl::workers() {
    if (!pool) pool = std::make_unique<WorkerPool>(workerThreads);
    return *pool;
}

// A shove slides the character along the ground, losing this much of its speed per second
// (a tenth of it is left after about 0.8 s) unless its body has a drag of its own, and lifts it
// as far as its upward part carries.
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
        // The body's own drag, where it sets one, says how fast the slide dies away.
        const RigidBody* rb = cc->getComponent<RigidBody>();
        const float keep = std::exp(-(rb && rb->drag > 0 ? rb->drag : kShoveDrag) * step);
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
    // A move asked for among the every-frame handlers is made with the others once they are all
    // done; its grounded flag and fall speed are settled then.
    if (p->moveCharacter(*this, Vec3{velocity.x * dt, verticalSpeed_ * dt, velocity.z * dt}, true) && grounded_)
        verticalSpeed_ = 0;
    return grounded_;
}

void CharacterController::move(Vec3 motion) {
    host::Physics* p = body ? body->owner->self : host::Physics::current();
    if (p) p->moveCharacter(*this, motion);
}

}  // namespace sc
