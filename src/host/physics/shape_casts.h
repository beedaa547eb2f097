// Closed-form rays and sweeps for the simple shapes, each in the frame of the shape it is cast
// against (shape centred on the origin, capsules along y). Bullet answers these with iterative
// convex casts; a crowd of controllers and thousands of aiming rays a frame spend most of their
// time there, and the exact answers are a few dozen multiplications each.
#pragma once

#include <LinearMath/btVector3.h>

namespace sc::host {

// Ray o + d t (d a unit vector) against the surface of a shape. False when the ray misses, or when
// it starts inside (a ray from within a collider does not hit that collider). `n` is the outward
// surface normal where it hits.
bool rayBox(const btVector3& o, const btVector3& d, const btVector3& half, float& t, btVector3& n);
bool raySphere(const btVector3& o, const btVector3& d, float radius, float& t);
bool rayCapsule(const btVector3& o, const btVector3& d, float radius, float halfHeight, float& t, btVector3& n);

// What a closed-form sweep makes of a pair it was asked about.
enum class SweepAnswer {
    Miss,      // never comes within touching distance, or leaves what it touches
    Hit,       // first touch at `t`
    AskBullet, // starts inside: depenetration is Bullet's business
};

struct ShapeHit {
    float t = 0;            // distance travelled along the sweep to the first touch
    btVector3 normal{0, 0, 0};  // the box's outward normal there, towards the capsule
    btVector3 point{0, 0, 0};   // the point of the box that is touched
};

// An upright capsule (its core half height `hh`, its radius) whose centre moves from `o` by up to
// `length` along the unit vector `d`, against the points within `rounding` of a box of half
// extents `half` (Bullet's boxes are their inner box rounded by their margin), in the box's own
// frame, in which the capsule stands along y (a box turned about the vertical only). A capsule
// that starts within `kSweepTouch` of the box and moves towards it touches it at once, as
// Bullet's casts count it.
SweepAnswer sweepUprightCapsuleBox(const btVector3& o, const btVector3& d, float length, const btVector3& half,
                                   float rounding, float radius, float hh, ShapeHit& hit);

// Two upright capsules, in the frame of the one standing still: its centre at the origin, and the
// sum of the two as one capsule (both radii, both core half heights) that the moving one's centre
// sweeps against from `o`, by up to `length` along the unit vector `d`.
SweepAnswer sweepUprightCapsules(const btVector3& o, const btVector3& d, float length, float radius, float hh,
                                 ShapeHit& hit);

// Shapes this close count as touching at the start of a sweep (Bullet's casts stop there too).
constexpr float kSweepTouch = 1e-3f;

}  // namespace sc::host
