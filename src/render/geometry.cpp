/*
 * Appends unit solids to a mesh as plain triples of vertices, with no index list. Each shape works
 * out corners and normals in its own unit space and passes them to tri, which places them, settles
 * the winding and hands them to push. Sphere and capsule share roundSolid and differ only in the
 * numbers they give it. Nothing is kept between calls and the mesh is only added to, so many
 * solids can be gathered into one batch.
 */
#include "render/geometry.h"

#include <cmath>

namespace sc::render {

namespace {

void push(MeshData& m, Vec3 p, Vec3 n, const Paint& paint) {
    m.vertices.push_back({p.x, p.y, p.z, n.x, n.y, n.z, paint.color.r, paint.color.g, paint.color.b, paint.color.a,
                          static_cast<float>(paint.surface), paint.part});
}

// A triangle with its own corner normals, kept to the winding rule by flipping when the face's
// cross product disagrees with the normals' side.
void tri(MeshData& m, const Placement& at, Vec3 a, Vec3 b, Vec3 c, Vec3 na, Vec3 nb, Vec3 nc, const Paint& paint) {
    Vec3 pa = at.apply(a), pb = at.apply(b), pc = at.apply(c);
    Vec3 wa = at.applyNormal(na), wb = at.applyNormal(nb), wc = at.applyNormal(nc);
    // The summed normals stand for the outward side. For a = (0,0,0), b = (1,0,0), c = (0,0,1)
    // with normals up, the cross product is (0,-1,0) and the dot product -3, so b and c swap.
    // Testing after placement also covers mirroring scales. The normals must swap along with their
    // corners, or the shading would land on the wrong ones.
    if (dot(cross(pb - pa, pc - pa), wa + wb + wc) < 0) {
        std::swap(pb, pc);
        std::swap(wb, wc);
    }
    push(m, pa, wa, paint);
    push(m, pb, wb, paint);
    push(m, pc, wc, paint);
}

// Corners must go round the edge in order, either way, as the split runs along the diagonal from a
// to c.
void quad(MeshData& m, const Placement& at, Vec3 a, Vec3 b, Vec3 c, Vec3 d, Vec3 n, const Paint& paint) {
    tri(m, at, a, b, c, n, n, n, paint);
    tri(m, at, a, c, d, n, n, n, paint);
}

}  // namespace

void addTriangle(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 outward, const Paint& paint) {
    const Vec3 n = outward.normalized();
    tri(m, Placement{}, a, b, c, n, n, n, paint);
}

void addBox(MeshData& m, const Placement& at, const Paint& paint) {
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int k = 0; k < 3; ++k)
        for (float s : {-1.0f, 1.0f}) {
            // The other two axes, taken in cyclic order, span the face. For k = 0 and s = 1 the
            // centre is (0.5,0,0) and the corners are (0.5, ±0.5, ±0.5). The opposite face uses
            // the same corner order and relies on tri to turn it.
            const Vec3 n = axes[k] * s, u = axes[(k + 1) % 3] * 0.5f, w = axes[(k + 2) % 3] * 0.5f, c = n * 0.5f;
            quad(m, at, c - u - w, c + u - w, c + u + w, c - u + w, n, paint);
        }
}

void addPlane(MeshData& m, const Placement& at, const Paint& paint) {
    quad(m, at, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0}, paint);
}

namespace {

// Points of a unit sphere split at its equator, the halves moved `half` apart along y each way.
void roundSolid(MeshData& m, const Placement& at, const Paint& paint, int rings, int segs, float half, float radiusY) {
    // Ring 0 is the pole at +y and the last ring the pole at -y. The normal is that of a true
    // sphere, even where radiusY squeezes the point.
    auto point = [&](int ring, int seg, float side, Vec3& n) {
        const float th = kPi * ring / rings, ph = 2 * kPi * seg / segs;
        n = {std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
        return Vec3{n.x * 0.5f, n.y * radiusY + side * half, n.z * 0.5f};
    };
    for (int s = 0; s < segs; ++s)
        for (int r = 0; r < rings; ++r) {
            // With 8 rings, rows 0 to 3 move up and 4 to 7 down, so ring 4 is made twice, once at
            // each end of the band.
            const float side = r * 2 < rings ? 1.0f : -1.0f;
            Vec3 n00, n10, n11, n01;
            const Vec3 p00 = point(r, s, side, n00), p10 = point(r + 1, s, side, n10),
                       p11 = point(r + 1, s + 1, side, n11), p01 = point(r, s + 1, side, n01);
            // At the poles two corners of the patch meet, so the first and last rows need one
            // triangle each. Ten rings and 14 segments give 18 × 14 = 252 triangles.
            if (r < rings - 1) tri(m, at, p00, p10, p11, n00, n10, n11, paint);
            if (r > 0) tri(m, at, p00, p11, p01, n00, n11, n01, paint);
        }
    if (half > 0) {
        // The straight band between the halves (rings is even, so the equator is a ring).
        for (int s = 0; s < segs; ++s) {
            const float a0 = 2 * kPi * s / segs, a1 = 2 * kPi * (s + 1) / segs;
            const Vec3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
            const Vec3 t0 = n0 * 0.5f + Vec3{0, half, 0}, t1 = n1 * 0.5f + Vec3{0, half, 0};
            const Vec3 b0 = n0 * 0.5f - Vec3{0, half, 0}, b1 = n1 * 0.5f - Vec3{0, half, 0};
            tri(m, at, t0, b0, b1, n0, n0, n1, paint);
            tri(m, at, t0, b1, t1, n0, n1, n1, paint);
        }
    }
}

}  // namespace

void addSphere(MeshData& m, const Placement& at, const Paint& paint, int rings, int segments) {
    roundSolid(m, at, paint, rings, segments, 0, 0.5f);
}

// An odd ring count is raised by one, 7 to 8, so that a ring falls on the equator where the halves
// part. Half the band, 0.25, plus a cap of 0.25 reaches the unit solid's 0.5.
void addCapsule(MeshData& m, const Placement& at, const Paint& paint, int rings, int segments) {
    // Caps of a quarter of the length each, so a limb stays round at both ends.
    roundSolid(m, at, paint, rings + (rings & 1), segments, 0.25f, 0.25f);
}

void addCylinder(MeshData& m, const Placement& at, const Paint& paint, int segs) {
    const Vec3 up{0, 0.5f, 0};
    for (int s = 0; s < segs; ++s) {
        const float a0 = 2 * kPi * s / segs, a1 = 2 * kPi * (s + 1) / segs;
        const Vec3 n0{std::cos(a0), 0, std::sin(a0)}, n1{std::cos(a1), 0, std::sin(a1)};
        const Vec3 r0 = n0 * 0.5f, r1 = n1 * 0.5f;
        // Side corners take the normal of their own angle, so the wall shades as round, while the
        // caps repeat the rim points with flat normals to keep the edge sharp.
        tri(m, at, r0 + up, r0 - up, r1 - up, n0, n0, n1, paint);
        tri(m, at, r0 + up, r1 - up, r1 + up, n0, n1, n1, paint);
        tri(m, at, up, r0 + up, r1 + up, {0, 1, 0}, {0, 1, 0}, {0, 1, 0}, paint);
        tri(m, at, -up, r1 - up, r0 - up, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, paint);
    }
}

void addCone(MeshData& m, const Placement& at, const Paint& paint, int segs) {
    const Vec3 top{0, 0.5f, 0}, base{0, -0.5f, 0};
    for (int s = 0; s < segs; ++s) {
        const float a0 = 2 * kPi * s / segs, a1 = 2 * kPi * (s + 1) / segs;
        const Vec3 r0{std::cos(a0) * 0.5f, -0.5f, std::sin(a0) * 0.5f}, r1{std::cos(a1) * 0.5f, -0.5f, std::sin(a1) * 0.5f};
        // The side drops 1 while going out 0.5, so its normal leans up by 0.5 for each 1 outwards.
        const Vec3 n0 = Vec3{std::cos(a0), 0.5f, std::sin(a0)}.normalized(), n1 = Vec3{std::cos(a1), 0.5f, std::sin(a1)}.normalized();
        // The apex has no single normal, so each segment uses the mean of its two edges there.
        tri(m, at, top, r0, r1, (n0 + n1).normalized(), n0, n1, paint);
        tri(m, at, base, r1, r0, {0, -1, 0}, {0, -1, 0}, {0, -1, 0}, paint);
    }
}

}  // namespace sc::render
