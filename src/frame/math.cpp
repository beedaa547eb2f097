#include "frame/math.h"

#include <cstdio>
#include <random>

namespace sc {

Vec3 moveTowards(Vec3 current, Vec3 target, float maxStep) {
    Vec3 d = target - current;
    float len = d.length();
    if (len <= maxStep || len == 0.0f) return target;
    return current + d / len * maxStep;
}

Vec3 slerp(Vec3 a, Vec3 b, float t) {
    t = clamp(t, 0.0f, 1.0f);
    float la = a.length(), lb = b.length();
    float len = la + (lb - la) * t;
    if (la < 1e-12f || lb < 1e-12f) return lerp(a, b, t);
    Vec3 ua = a / la, ub = b / lb;
    float c = clamp(dot(ua, ub), -1.0f, 1.0f);
    float angle = c == 1.0f ? 0.0f : std::acos(c);  // the same direction, as upright turns are
    if (angle < 1e-5f) return lerp(ua, ub, t).normalized() * len;
    Vec3 dir;
    if (kPi - angle < 1e-5f) {
        // Opposite directions: turn about any axis at right angles to a.
        Vec3 axis = cross(ua, std::fabs(ua.x) < 0.9f ? Vec3::right() : Vec3::up()).normalized();
        dir = Quat::angleAxis(angle * t * kRadToDeg, axis) * ua;
    } else {
        float s = std::sin(angle);
        dir = ua * (std::sin((1 - t) * angle) / s) + ub * (std::sin(t * angle) / s);
    }
    return dir.normalized() * len;
}

float clamp(float v, float lo, float hi) { return v < lo ? lo : (v > hi ? hi : v); }

float wrapDegrees(float deg) {
    if (deg >= 0.0f && deg < 360.0f) return deg;  // already there, as most angles are
    float r = std::fmod(deg, 360.0f);
    if (r < 0) r += 360.0f;
    if (r >= 360.0f) r -= 360.0f;
    return r;
}

std::string toString(Vec3 v) {
    char buf[96];
    std::snprintf(buf, sizeof buf, "(%.2f, %.2f, %.2f)", v.x, v.y, v.z);
    return buf;
}

Quat Quat::angleAxis(float deg, Vec3 axis) {
    const Vec3 n = axis.lengthSquared() == 1.0f ? axis : axis.normalized();
    float h = deg * kDegToRad * 0.5f;
    float s = std::sin(h);
    return Quat{n.x * s, n.y * s, n.z * s, std::cos(h)};
}

Quat Quat::euler(float xDeg, float yDeg, float zDeg) {
    // A turn about the vertical alone (most of what walkers and vehicles ask for): the other two
    // factors are the identity.
    if (xDeg == 0 && zDeg == 0) return angleAxis(yDeg, Vec3::up()).normalized();
    // Z first, then X, then Y: q = qy * qx * qz.
    return (angleAxis(yDeg, Vec3::up()) * angleAxis(xDeg, Vec3::right()) * angleAxis(zDeg, Vec3::forward()))
        .normalized();
}

Quat Quat::lookRotation(Vec3 forward, Vec3 up) {
    Vec3 f = forward.normalized();
    if (f.lengthSquared() < 1e-12f) return identity();
    Vec3 r = cross(up, f);
    if (r.lengthSquared() < 1e-12f) r = cross(std::fabs(f.y) < 0.9f ? Vec3::up() : Vec3::forward(), f);
    r = r.normalized();
    Vec3 u = cross(f, r);
    // Rotation matrix with columns r, u, f.
    float m00 = r.x, m01 = u.x, m02 = f.x;
    float m10 = r.y, m11 = u.y, m12 = f.y;
    float m20 = r.z, m21 = u.z, m22 = f.z;
    float trace = m00 + m11 + m22;
    Quat q;
    if (trace > 0) {
        float s = std::sqrt(trace + 1.0f) * 2;
        q = {(m21 - m12) / s, (m02 - m20) / s, (m10 - m01) / s, 0.25f * s};
    } else if (m00 > m11 && m00 > m22) {
        float s = std::sqrt(1.0f + m00 - m11 - m22) * 2;
        q = {0.25f * s, (m01 + m10) / s, (m02 + m20) / s, (m21 - m12) / s};
    } else if (m11 > m22) {
        float s = std::sqrt(1.0f + m11 - m00 - m22) * 2;
        q = {(m01 + m10) / s, 0.25f * s, (m12 + m21) / s, (m02 - m20) / s};
    } else {
        float s = std::sqrt(1.0f + m22 - m00 - m11) * 2;
        q = {(m02 + m20) / s, (m12 + m21) / s, 0.25f * s, (m10 - m01) / s};
    }
    return q.normalized();
}

Quat Quat::operator*(Quat o) const {
    return {w * o.x + x * o.w + y * o.z - z * o.y, w * o.y - x * o.z + y * o.w + z * o.x,
            w * o.z + x * o.y - y * o.x + z * o.w, w * o.w - x * o.x - y * o.y - z * o.z};
}

Vec3 Quat::operator*(Vec3 v) const {
    Vec3 u{x, y, z};
    Vec3 t = cross(u, v) * 2.0f;
    return v + t * w + cross(u, t);
}

Quat Quat::normalized() const {
    float l = std::sqrt(x * x + y * y + z * z + w * w);
    if (l < 1e-12f) return identity();
    return {x / l, y / l, z / l, w / l};
}

namespace {
// Upright things have no pitch or roll: those angles come out as zeros (of their own sign)
// without a call into the maths library.
float asinOrZero(float s) { return s == 0 ? s : std::asin(s); }
float atan2OrZero(float y, float x) { return y == 0 && x > 0 ? y : std::atan2(y, x); }
}  // namespace

Vec3 Quat::eulerAngles() const {
    // Inverse of euler(): q = qy * qx * qz.
    Quat q = normalized();
    float sinX = 2.0f * (q.w * q.x - q.y * q.z);
    float xr, yr, zr;
    if (std::fabs(sinX) >= 0.99999f) {
        xr = std::copysign(kPi / 2, sinX);
        yr = 2.0f * std::atan2(q.y, q.w);
        zr = 0;
    } else {
        xr = asinOrZero(sinX);
        yr = std::atan2(2.0f * (q.w * q.y + q.x * q.z), 1.0f - 2.0f * (q.x * q.x + q.y * q.y));
        zr = atan2OrZero(2.0f * (q.w * q.z + q.x * q.y), 1.0f - 2.0f * (q.x * q.x + q.z * q.z));
    }
    return {wrapDegrees(xr * kRadToDeg), wrapDegrees(yr * kRadToDeg), wrapDegrees(zr * kRadToDeg)};
}

namespace random {
namespace {
std::mt19937_64& engine() {
    static std::mt19937_64 e(1);
    return e;
}
}  // namespace
void seed(std::uint64_t s) { engine().seed(s); }
float range(float a, float b) {
    if (b < a) std::swap(a, b);
    // 24 bits of randomness over a closed interval, so both ends can come out.
    std::uint64_t r = engine()() >> 40;
    float t = static_cast<float>(r) / static_cast<float>((1u << 24) - 1);
    return a + (b - a) * t;
}
int range(int a, int b) {
    if (b <= a) return a;
    std::uniform_int_distribution<int> d(a, b - 1);
    return d(engine());
}
}  // namespace random

}  // namespace sc
