// The closed-form capsule sweep against boxes gives Bullet's answer: the same first touch, the
// same normal, and a miss where Bullet misses, for boxes turned about the vertical.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <cmath>
#include <random>

#include "host/physics/shape_casts.h"

namespace sc::host {
namespace {

struct Sweep {
    btVector3 half;    // the box's half extents
    float yaw;         // the box's turn about the vertical, radians
    float radius, hh;  // the capsule
    btVector3 from, to;
};

struct Answer {
    bool hit = false;
    float t = 0;  // distance along the sweep
    btVector3 normal{0, 0, 0};
    btVector3 point{0, 0, 0};
};

btTransform boxPlace(const Sweep& s) { return btTransform(btQuaternion(btVector3(0, 1, 0), s.yaw), btVector3(1, 2, 3)); }

Answer bullet(const Sweep& s) {
    btBoxShape box(s.half);
    btCapsuleShape capsule(s.radius, 2 * s.hh);
    btCollisionObject object;
    object.setCollisionShape(&box);
    object.setWorldTransform(boxPlace(s));
    const btTransform w = boxPlace(s);
    const btTransform a(btQuaternion::getIdentity(), w * s.from), z(btQuaternion::getIdentity(), w * s.to);
    btCollisionWorld::ClosestConvexResultCallback cb(a.getOrigin(), z.getOrigin());
    btCollisionWorld::objectQuerySingle(&capsule, a, z, &object, &box, w, cb, 0);
    Answer r;
    if (!cb.hasHit()) return r;
    r.hit = true;
    r.t = cb.m_closestHitFraction * (s.to - s.from).length();
    r.normal = w.getBasis().transpose() * cb.m_hitNormalWorld;
    r.point = w.invXform(cb.m_hitPointWorld);
    return r;
}

SweepAnswer closedForm(const Sweep& s, Answer& r, float extraRadius = 0) {
    btBoxShape box(s.half);
    const btVector3 motion = s.to - s.from;
    ShapeHit hit;
    const SweepAnswer a = sweepUprightCapsuleBox(s.from, motion.normalized(), motion.length(),
                                                 box.getHalfExtentsWithoutMargin(), box.getMargin(),
                                                 s.radius + extraRadius, s.hh, hit);
    r = {};
    if (a == SweepAnswer::Hit) r = {true, hit.t, hit.normal, hit.point};
    return a;
}

// The point given lies on the box and on the capsule where it stopped. (Bullet's own point is any
// of the touching ones, when a side lies flat against a face.)
testing::AssertionResult touches(const Sweep& s, const Answer& a) {
    btBoxShape box(s.half);
    const btVector3 inner = box.getHalfExtentsWithoutMargin();
    const btVector3 p = a.point;
    const btVector3 q(std::clamp(p.x(), -inner.x(), inner.x()), std::clamp(p.y(), -inner.y(), inner.y()),
                      std::clamp(p.z(), -inner.z(), inner.z()));
    const float onBox = (p - q).length() - box.getMargin();
    const btVector3 centre = s.from + (s.to - s.from).normalized() * a.t;
    const btVector3 core(centre.x(), std::clamp(p.y(), centre.y() - s.hh, centre.y() + s.hh), centre.z());
    const float onCapsule = (p - core).length() - s.radius;
    if (std::fabs(onBox) < 2e-3f && std::fabs(onCapsule) < 2e-3f) return testing::AssertionSuccess();
    return testing::AssertionFailure() << "off the box by " << onBox << ", off the capsule by " << onCapsule;
}

TEST(ShapeCasts, CapsuleAgainstBoxCasesThatWalkersMeet) {
    const btVector3 floor(20, 0.5f, 20), up(0, 1, 0), none(0, 0, 0);
    struct Case {
        const char* what;
        Sweep sweep;
        bool hit;
        float t;  // where it touches, if it does
        btVector3 normal;
    } cases[] = {
        // Standing on the floor's top (y = 0.5) with its feet: walking across it meets nothing.
        {"walks across the floor it stands on", {floor, 0.3f, 0.4f, 0.5f, {0, 1.4f, 0}, {0.08f, 1.4f, -0.05f}}, false, 0, none},
        {"steps up off the floor", {floor, 0, 0.4f, 0.5f, {0, 1.4f, 0}, {0, 1.7f, 0}}, false, 0, none},
        {"pressed into the floor it stands on", {floor, 0, 0.4f, 0.5f, {0, 1.4f, 0}, {0, 1.3f, 0}}, true, 0, up},
        {"falls onto the floor", {floor, 0, 0.4f, 0.5f, {3, 2.4f, 3}, {3, 0.9f, 3}}, true, 1.0f, up},
        {"walks into a wall", {{0.5f, 2, 3}, 0.7f, 0.4f, 0.5f, {-2, 0, 0}, {0, 0, 0}}, true, 1.1f, btVector3(-1, 0, 0)},
        {"passes beside a wall", {{0.5f, 2, 3}, 0.7f, 0.4f, 0.5f, {-2, 0, 3.5f}, {2, 0, 3.5f}}, false, 0, none},
        // A step 0.2 high: the lower cap meets its top edge, rounded by the box's margin of 4 cm.
        {"walks into a low step's edge", {{1, 0.1f, 1}, 0, 0.4f, 0.5f, {-3, 0.8f, 0}, {0, 0.8f, 0}}, true,
         3 - 0.96f - std::sqrt(0.44f * 0.44f - 0.24f * 0.24f), btVector3(-std::sqrt(0.44f * 0.44f - 0.24f * 0.24f), 0.24f, 0) / 0.44f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        Answer mine;
        ASSERT_NE(closedForm(c.sweep, mine), SweepAnswer::AskBullet);
        const Answer theirs = bullet(c.sweep);
        EXPECT_EQ(mine.hit, c.hit);
        EXPECT_EQ(theirs.hit, c.hit);
        if (!c.hit) continue;
        // Bullet stops within a millimetre of touching; its boxes' edges are rounded by their margin.
        EXPECT_NEAR(mine.t, theirs.t, 0.02f);
        if (c.t > 0) {
            EXPECT_NEAR(mine.t, c.t, 0.02f);
        }
        EXPECT_GT(mine.normal.dot(theirs.normal), 0.99f);
        if (!c.normal.fuzzyZero()) {
            EXPECT_GT(mine.normal.dot(c.normal), 0.999f);
        }
        EXPECT_TRUE(touches(c.sweep, mine));
    }
}

TEST(ShapeCasts, CapsuleStartingInsideABoxIsLeftToBullet) {
    Answer mine;
    EXPECT_EQ(closedForm({{1, 1, 1}, 0, 0.4f, 0.5f, {0, 0, 0}, {3, 0, 0}}, mine), SweepAnswer::AskBullet);
    EXPECT_EQ(closedForm({{1, 1, 1}, 0, 0.4f, 0.5f, {1.3f, 0, 0}, {3, 0, 0}}, mine), SweepAnswer::AskBullet);
}

TEST(ShapeCasts, CapsuleAgainstBoxAgreesWithBulletEverywhere) {
    std::mt19937 rng(20261224);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    int hits = 0, compared = 0;
    for (int i = 0; i < 4000; ++i) {
        Sweep s;
        s.half = {uni(0.1f, 3), uni(0.1f, 3), uni(0.1f, 3)};
        s.yaw = uni(-3.2f, 3.2f);
        s.radius = uni(0.2f, 0.6f);
        s.hh = uni(0.1f, 1);
        s.from = {uni(-5, 5), uni(-5, 5), uni(-5, 5)};
        btVector3 dir(uni(-1, 1), uni(-1, 1), uni(-1, 1));
        if (i % 4 == 0) dir.setY(0);  // walking
        if (dir.length() < 0.1f) continue;
        s.to = s.from + dir.normalized() * uni(0.05f, 8);
        Answer mine, wide;
        const SweepAnswer a = closedForm(s, mine);
        if (a == SweepAnswer::AskBullet) continue;
        // Starting within touching distance is its own case above; Bullet's answer there rests on
        // its tolerance.
        if (closedForm({s.half, s.yaw, s.radius + 0.003f, s.hh, s.from, s.from + (s.to - s.from) * 1e-4f}, wide) ==
            SweepAnswer::AskBullet)
            continue;
        const Answer theirs = bullet(s);
        ++compared;
        SCOPED_TRACE(testing::Message() << "case " << i);
        if (mine.hit) {
            ++hits;
            ASSERT_TRUE(theirs.hit);
            const btVector3 d = (s.to - s.from).normalized();
            const float closing = -d.dot(mine.normal);
            // Bullet stops as soon as it is within a millimetre: earlier, never later.
            EXPECT_LE(theirs.t, mine.t + 1e-3f);
            if (closing > 0.2f) {
                EXPECT_NEAR(theirs.t, mine.t, 0.0015f / closing + 1e-3f);
                EXPECT_GT(mine.normal.dot(theirs.normal), 0.99f);
                EXPECT_TRUE(touches(s, mine));
            }
        } else if (theirs.hit) {
            // Only a near miss, within Bullet's millimetre.
            EXPECT_EQ(closedForm(s, wide, 0.0015f), SweepAnswer::Hit);
        }
    }
    EXPECT_GT(compared, 3000);
    EXPECT_GT(hits, 200);
}

// Two walkers: one swept against the other standing still.
TEST(ShapeCasts, CapsuleAgainstCapsuleAgreesWithBullet) {
    std::mt19937 rng(1224);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    int hits = 0, compared = 0, touching = 0;
    for (int i = 0; i < 4000; ++i) {
        const float r1 = uni(0.2f, 0.6f), h1 = uni(0.1f, 1), r2 = uni(0.2f, 0.6f), h2 = uni(0.1f, 1);
        const btVector3 other(uni(-1, 1), uni(-1, 1), uni(-1, 1));
        btVector3 from = other + btVector3(uni(-3, 3), uni(-3, 3), uni(-3, 3));
        btVector3 dir(uni(-1, 1), i % 4 == 0 ? 0 : uni(-1, 1), uni(-1, 1));
        if (dir.length() < 0.1f) continue;
        dir.normalize();
        // Every eighth starts touching the other, as a walker that slid along it does.
        if (i % 8 == 1) {
            btVector3 side(uni(-1, 1), 0, uni(-1, 1));
            if (side.length() < 0.1f) continue;
            side.normalize();
            from = other + side * (r1 + r2 + uni(0, 5e-4f)) + btVector3(0, uni(-0.5f, 0.5f) * std::min(h1, h2), 0);
        }
        const float length = uni(0.05f, 6);
        const btVector3 to = from + dir * length;

        ShapeHit mine;
        const SweepAnswer a = sweepUprightCapsules(from - other, dir, length, r1 + r2, h1 + h2, mine);
        if (a == SweepAnswer::AskBullet) continue;

        btCapsuleShape moving(r1, 2 * h1), still(r2, 2 * h2);
        btCollisionObject object;
        object.setCollisionShape(&still);
        const btTransform place(btQuaternion::getIdentity(), other);
        object.setWorldTransform(place);
        const btTransform ta(btQuaternion::getIdentity(), from), tz(btQuaternion::getIdentity(), to);
        btCollisionWorld::ClosestConvexResultCallback cb(from, to);
        btCollisionWorld::objectQuerySingle(&moving, ta, tz, &object, &still, place, cb, 0);
        ++compared;
        SCOPED_TRACE(testing::Message() << "case " << i);
        if (a == SweepAnswer::Hit) {
            ++hits;
            if (mine.t == 0) ++touching;
            ASSERT_TRUE(cb.hasHit());
            const float theirs = cb.m_closestHitFraction * length;
            const float closing = -dir.dot(mine.normal);
            EXPECT_LE(theirs, mine.t + 1e-3f);
            if (closing > 0.2f) {
                EXPECT_NEAR(theirs, mine.t, 0.0015f / closing + 1e-3f);
                EXPECT_GT(mine.normal.dot(cb.m_hitNormalWorld.normalized()), 0.99f);
            }
        } else if (cb.hasHit()) {
            // Only a near miss, or a graze of one already touching.
            ShapeHit wide;
            const bool near = sweepUprightCapsules(from - other, dir, length, r1 + r2 + 0.0015f, h1 + h2, wide) ==
                              SweepAnswer::Hit;
            EXPECT_TRUE(near || -dir.dot(cb.m_hitNormalWorld.normalized()) < 1e-3f);
        }
    }
    EXPECT_GT(compared, 3000);
    EXPECT_GT(hits, 200);
    EXPECT_GT(touching, 50);
}

}  // namespace
}  // namespace sc::host
