#include "host/physics/shape_casts.h"

#include <algorithm>
#include <cmath>

namespace sc::host {

namespace {

constexpr float kInf = 1e30f;

// Where the line o + d t enters and leaves the box; false when it passes by. `axis` is the face
// it enters through (-1 when it starts inside).
bool slabs(const btVector3& o, const btVector3& d, const btVector3& h, float& tIn, float& tOut, int& axis) {
    tIn = -kInf;
    tOut = kInf;
    axis = -1;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(d[i]) < 1e-12f) {
            if (o[i] < -h[i] || o[i] > h[i]) return false;
            continue;
        }
        const float inv = 1 / d[i];
        float t1 = (-h[i] - o[i]) * inv, t2 = (h[i] - o[i]) * inv;
        if (t1 > t2) std::swap(t1, t2);
        if (t1 > tIn) {
            tIn = t1;
            axis = i;
        }
        tOut = std::min(tOut, t2);
        if (tIn > tOut) return false;
    }
    if (tIn < 0) axis = -1;
    return true;
}

btVector3 clampToBox(const btVector3& p, const btVector3& h) {
    return {std::clamp(p.x(), -h.x(), h.x()), std::clamp(p.y(), -h.y(), h.y()), std::clamp(p.z(), -h.z(), h.z())};
}

// Ray from outside against the points within `r` of the box: the union of three boxes grown along
// one axis each and twelve capsules along the edges (their caps are the corners). A ray entering
// the box grown by `r` through the flat part of a face needs no more than that.
bool rayRoundedBox(const btVector3& o, const btVector3& d, const btVector3& h, float r, float& t, btVector3& n) {
    float tIn, tOut;
    int axis;
    if (!slabs(o, d, h + btVector3(r, r, r), tIn, tOut, axis) || tOut < 0) return false;
    if (axis >= 0) {
        const btVector3 p = o + d * tIn;
        int outside = 0;
        for (int i = 0; i < 3; ++i)
            if (std::fabs(p[i]) > h[i]) ++outside;
        if (outside <= 1) {
            t = tIn;
            n.setZero();
            n[axis] = d[axis] > 0 ? -1 : 1;
            return true;
        }
    }
    float best = kInf;
    for (int i = 0; i < 3; ++i) {
        btVector3 grown = h;
        grown[i] += r;
        float ti;
        btVector3 ni;
        if (rayBox(o, d, grown, ti, ni) && ti < best) {
            best = ti;
            n = ni;
        }
    }
    for (int a = 0; a < 3; ++a) {
        const int b = (a + 1) % 3, c = (a + 2) % 3;
        for (float sb : {-1.0f, 1.0f}) {
            for (float sc : {-1.0f, 1.0f}) {
                // The edge along axis a, as a capsule standing along y in its own frame.
                btVector3 centre(0, 0, 0);
                centre[b] = sb * h[b];
                centre[c] = sc * h[c];
                const btVector3 rel = o - centre;
                const btVector3 oe(rel[b], rel[a], rel[c]), de(d[b], d[a], d[c]);
                float te;
                btVector3 ne;
                if (rayCapsule(oe, de, r, h[a], te, ne) && te < best) {
                    best = te;
                    n[a] = ne.y();
                    n[b] = ne.x();
                    n[c] = ne.z();
                }
            }
        }
    }
    if (best == kInf) return false;
    t = best;
    return true;
}

}  // namespace

bool rayBox(const btVector3& o, const btVector3& d, const btVector3& h, float& t, btVector3& n) {
    float tIn, tOut;
    int axis;
    if (!slabs(o, d, h, tIn, tOut, axis) || axis < 0) return false;
    t = tIn;
    n.setZero();
    n[axis] = d[axis] > 0 ? -1 : 1;
    return true;
}

bool raySphere(const btVector3& o, const btVector3& d, float r, float& t) {
    float c = o.length2() - r * r;
    if (c <= 0) return false;
    float b = o.dot(d);
    float disc = b * b - c;
    if (b > 0 || disc < 0) return false;
    t = -b - std::sqrt(disc);
    return t >= 0;
}

bool rayCapsule(const btVector3& o, const btVector3& d, float r, float hh, float& t, btVector3& n) {
    // Inside: closer to the core segment than the radius.
    float cy = std::clamp(o.y(), -hh, hh);
    if ((o - btVector3(0, cy, 0)).length2() <= r * r) return false;
    float best = kInf;
    btVector3 bestN;
    float a = d.x() * d.x() + d.z() * d.z();
    if (a > 1e-12f) {
        float b = o.x() * d.x() + o.z() * d.z();
        float c = o.x() * o.x() + o.z() * o.z() - r * r;
        float disc = b * b - a * c;
        if (disc >= 0) {
            float tc = (-b - std::sqrt(disc)) / a;
            float y = o.y() + tc * d.y();
            if (tc >= 0 && y >= -hh && y <= hh) {
                best = tc;
                btVector3 p = o + d * tc;
                bestN = btVector3(p.x(), 0, p.z()) / r;
            }
        }
    }
    for (float end : {hh, -hh}) {
        btVector3 centre(0, end, 0);
        float ts;
        if (raySphere(o - centre, d, r, ts) && ts < best) {
            best = ts;
            bestN = (o + d * ts - centre) / r;
        }
    }
    if (best == kInf) return false;
    t = best;
    n = bestN;
    return true;
}

// The capsule's centre against the box stretched by the capsule's core along y and rounded by its
// radius and the box's own rounding: where the centre meets that, the capsule meets the box.
SweepAnswer sweepUprightCapsuleBox(const btVector3& o, const btVector3& d, float length, const btVector3& half,
                                   float rounding, float radius, float hh, ShapeHit& hit) {
    const btVector3 core(half.x(), half.y() + hh, half.z());
    const float r = radius + rounding;
    const btVector3 start = o - clampToBox(o, core);
    const float gap = start.length() - r;
    if (gap < -1e-4f) return SweepAnswer::AskBullet;
    btVector3 p = o;
    if (gap <= kSweepTouch) {
        // Touching already: held there when moving in, free when moving along or away.
        if (start.dot(d) >= 0) return SweepAnswer::Miss;
        hit.t = 0;
    } else {
        float t;
        btVector3 n;
        if (!rayRoundedBox(o, d, core, r, t, n) || t > length) return SweepAnswer::Miss;
        hit.t = t;
        p = o + d * t;
    }
    const btVector3 q = clampToBox(p, core);
    const btVector3 out = p - q;
    const float len = out.length();
    if (len < 1e-6f) return SweepAnswer::AskBullet;
    hit.normal = out / len;
    hit.point = btVector3(q.x(), std::clamp(q.y(), -half.y(), half.y()), q.z()) + hit.normal * rounding;
    return SweepAnswer::Hit;
}

SweepAnswer sweepUprightCapsules(const btVector3& o, const btVector3& d, float length, float radius, float hh,
                                 ShapeHit& hit) {
    const btVector3 away = o - btVector3(0, std::clamp(o.y(), -hh, hh), 0);
    const float gap = away.length() - radius;
    if (gap < -1e-4f) return SweepAnswer::AskBullet;
    if (gap <= kSweepTouch) {
        // Touching already: held there when moving in, free when moving along or away.
        if (away.dot(d) >= 0) return SweepAnswer::Miss;
        hit.t = 0;
        hit.normal = away.normalized();
    } else if (!rayCapsule(o, d, radius, hh, hit.t, hit.normal) || hit.t > length) {
        return SweepAnswer::Miss;
    }
    return SweepAnswer::Hit;
}

}  // namespace sc::host
