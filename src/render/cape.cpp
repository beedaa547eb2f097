#include "render/cape.h"

#include <algorithm>
#include <cmath>

namespace sc::render {

namespace {

constexpr float kGravity = 9.8f;
constexpr float kDrag = 2.5f;          // per second: air slows the cloth's own swing
constexpr float kBack = 0.15f;         // how far behind the anchor's plane the cloth stays, figure metres
constexpr int kIterations = 4;
constexpr float kMaxStep = 1 / 30.0f;  // longer frames are stepped in pieces, so a stall does not fling it

}  // namespace

void CapeCloth::settle(const Body& body) {
    // Hanging straight down the back, at rest.
    const Vec3 down = body.torso * Vec3{0, -1, 0};
    points_[0] = body.anchor;
    for (int i = 0; i < kLengths; ++i) points_[i + 1] = points_[i] + down * (lengths_[i] * body.scale);
    previous_ = points_;
    started_ = true;
}

void CapeCloth::step(const Body& body, float dt, Vec3 wind) {
    if (!started_ || !(dt >= 0)) settle(body);
    const Quat inv = body.torso.inverse();
    const float s = std::max(0.01f, body.scale);
    // A body that jumped far in one frame (a teleport, a new scene) starts its cape afresh.
    if (distance(points_[0], body.anchor) > 3 * s) settle(body);
    float left = std::min(dt, 0.25f);
    while (left > 1e-6f) {
        const float h = std::min(left, kMaxStep);
        left -= h;
        const Vec3 anchorFrom = points_[0];
        points_[0] = previous_[0] = body.anchor;
        for (int i = 1; i <= kLengths; ++i) {
            // Verlet: the point keeps its own motion, slowed by the air, and is pulled by its
            // weight and the wind (the wind on the cloth relative to the air, so running
            // into still air streams it back as a wind would).
            const Vec3 v = points_[i] - previous_[i];
            previous_[i] = points_[i];
            const Vec3 force = Vec3{0, -kGravity, 0} + wind;
            points_[i] = points_[i] + v * std::max(0.0f, 1 - kDrag * h) + force * (h * h);
        }
        (void)anchorFrom;
        for (int it = 0; it < kIterations; ++it) {
            for (int i = 0; i < kLengths; ++i) {
                // Each length kept to its own: the upper end holds when it is the anchor.
                const Vec3 d = points_[i + 1] - points_[i];
                const float l = d.length(), want = lengths_[i] * s;
                if (l < 1e-6f) continue;
                const Vec3 fix = d * ((l - want) / l);
                if (i == 0) points_[1] = points_[1] - fix;
                else points_[i] = points_[i] + fix * 0.5f, points_[i + 1] = points_[i + 1] - fix * 0.5f;
            }
            // Never inside him: each point stays behind the plane of his back (in the torso's
            // frame, its z below the anchor's less a margin), and never above his shoulders.
            for (int i = 1; i <= kLengths; ++i) {
                Vec3 local = inv * (points_[i] - body.anchor);
                local.z = std::min(local.z, -kBack * s * static_cast<float>(i) / kLengths);
                local.y = std::min(local.y, 0.1f * s);
                points_[i] = body.anchor + body.torso * local;
            }
        }
    }
    // The turns: each piece's direction in the torso's frame, as a swing about its x axis from
    // hanging straight down (0) to streaming straight back (90), each relative to the one above.
    float above = 0;
    for (int i = 0; i < kLengths; ++i) {
        const Vec3 d = inv * (points_[i + 1] - points_[i]);
        const float a = std::atan2(-d.z, -d.y) * kRadToDeg;
        swings_[i] = a - above;
        above = a;
    }
}

}  // namespace sc::render
