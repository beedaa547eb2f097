/*
 * Generates triangle lists for a box, a sphere or capsule and a square, as flat arrays of floats.
 * Each vertex takes six floats, position then normal, and nothing is indexed, so shared corners
 * are repeated.
 */
#include "render/meshes.h"

#include <cmath>

namespace sc::render {

void pushTri(std::vector<float>& v, Vec3 a, Vec3 b, Vec3 c, Vec3 n) {
    for (Vec3 p : {a, b, c}) v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

std::vector<float> boxData() {
    std::vector<float> v;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float s : {-1.0f, 1.0f}) {
            // The other two axes follow n's in cyclic order and span the face; p0 to p3 go round
            // its edge, so the two triangles share the diagonal p0 to p2.
            const Vec3 n = axes[a] * s, u = axes[(a + 1) % 3], w = axes[(a + 2) % 3];
            const Vec3 c = n * 0.5f;
            const Vec3 p0 = c - u * 0.5f - w * 0.5f, p1 = c + u * 0.5f - w * 0.5f, p2 = c + u * 0.5f + w * 0.5f,
                       p3 = c - u * 0.5f + w * 0.5f;
            pushTri(v, p0, p1, p2, n);
            pushTri(v, p0, p2, p3, n);
        }
    return v;
}

// A sphere of radius 0.5 cut at its equator, the halves moved `stretch` apart along y and the gap
// closed by a straight band (a capsule when `stretch` > 0).
std::vector<float> roundData(float stretch) {
    std::vector<float> v;
    const int rings = 16, segs = 24;
    auto point = [&](int ring, int seg, float side, Vec3& n) {
        // Ring 0 is the top pole, ring 8 the equator and ring 16 the bottom pole; segment 24 comes
        // back to segment 0.
        const float th = kPi * ring / rings, ph = 2 * kPi * seg / segs;
        n = {std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
        Vec3 p = n * 0.5f;
        p.y += side * stretch * 0.5f;
        return p;
    };
    auto quad = [&](int r0, float side0, int r1, float side1, int s) {
        Vec3 n00, n10, n11, n01;
        Vec3 p00 = point(r0, s, side0, n00), p10 = point(r1, s, side1, n10), p11 = point(r1, s + 1, side1, n11),
             p01 = point(r0, s + 1, side0, n01);
        // At a pole two corners coincide, so one of the two triangles there has no area.
        for (auto [p, n] : {std::pair{p00, n00}, {p10, n10}, {p11, n11}, {p00, n00}, {p11, n11}, {p01, n01}})
            v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    };
    for (int s = 0; s < segs; ++s) {
        for (int r = 0; r < rings; ++r) {
            const float side = r < rings / 2 ? 1.0f : -1.0f;
            quad(r, side, r + 1, side, s);
        }
        // The band joins the equator to itself, once shifted up and once down. A stretch of 1
        // spans y = 0.5 to -0.5 and makes the whole shape 2 high.
        if (stretch > 0) quad(rings / 2, 1, rings / 2, -1, s);
    }
    return v;
}

std::vector<float> planeData() {
    std::vector<float> v;
    pushTri(v, {-0.5f, 0, -0.5f}, {0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {0, 1, 0});
    pushTri(v, {-0.5f, 0, -0.5f}, {0.5f, 0, 0.5f}, {-0.5f, 0, 0.5f}, {0, 1, 0});
    return v;
}

}  // namespace sc::render
