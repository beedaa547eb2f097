// Vector, rotation and colour arithmetic shared by the engine and the behaviours.
// Units are metres and degrees unless a name says otherwise.
#pragma once

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <string>

namespace sc {

constexpr float kPi = 3.14159265358979323846f;
constexpr float kDegToRad = kPi / 180.0f;
constexpr float kRadToDeg = 180.0f / kPi;

struct Vec3 {
    float x = 0, y = 0, z = 0;

    constexpr Vec3() = default;
    constexpr Vec3(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    static constexpr Vec3 zero() { return {0, 0, 0}; }
    static constexpr Vec3 one() { return {1, 1, 1}; }
    static constexpr Vec3 up() { return {0, 1, 0}; }
    static constexpr Vec3 down() { return {0, -1, 0}; }
    static constexpr Vec3 right() { return {1, 0, 0}; }
    static constexpr Vec3 left() { return {-1, 0, 0}; }
    static constexpr Vec3 forward() { return {0, 0, 1}; }
    static constexpr Vec3 back() { return {0, 0, -1}; }

    constexpr Vec3 operator+(Vec3 o) const { return {x + o.x, y + o.y, z + o.z}; }
    constexpr Vec3 operator-(Vec3 o) const { return {x - o.x, y - o.y, z - o.z}; }
    constexpr Vec3 operator-() const { return {-x, -y, -z}; }
    constexpr Vec3 operator*(float s) const { return {x * s, y * s, z * s}; }
    constexpr Vec3 operator/(float s) const { return {x / s, y / s, z / s}; }
    Vec3& operator+=(Vec3 o) { return *this = *this + o; }
    Vec3& operator-=(Vec3 o) { return *this = *this - o; }
    Vec3& operator*=(float s) { return *this = *this * s; }
    constexpr bool operator==(const Vec3&) const = default;

    float length() const { return std::sqrt(x * x + y * y + z * z); }
    constexpr float lengthSquared() const { return x * x + y * y + z * z; }
    // Unit vector of the same direction; the zero vector stays zero.
    Vec3 normalized() const {
        float l = length();
        return l > 1e-12f ? *this / l : Vec3{};
    }
};

constexpr Vec3 operator*(float s, Vec3 v) { return v * s; }
constexpr float dot(Vec3 a, Vec3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
constexpr Vec3 cross(Vec3 a, Vec3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
inline float distance(Vec3 a, Vec3 b) { return (a - b).length(); }
inline Vec3 lerp(Vec3 a, Vec3 b, float t) { return a + (b - a) * t; }

// Moves from `current` towards `target` by at most `maxStep`, never past the target.
Vec3 moveTowards(Vec3 current, Vec3 target, float maxStep);

// Turns the direction of `a` towards `b` by the fraction `t` (clamped to [0, 1]) of the angle
// between them, while the length moves linearly from |a| to |b|.
Vec3 slerp(Vec3 a, Vec3 b, float t);

float clamp(float v, float lo, float hi);
// Angle of `deg` brought into [0, 360).
float wrapDegrees(float deg);

std::string toString(Vec3 v);  // "(1.00, 2.00, 3.00)"

struct Quat {
    float x = 0, y = 0, z = 0, w = 1;

    static constexpr Quat identity() { return {0, 0, 0, 1}; }
    // Rotation of `deg` degrees about `axis` (need not be unit length).
    static Quat angleAxis(float deg, Vec3 axis);
    // Rotation from Euler angles in degrees, applied about Z, then X, then Y (yaw last).
    static Quat euler(float xDeg, float yDeg, float zDeg);
    static Quat euler(Vec3 deg) { return euler(deg.x, deg.y, deg.z); }
    // Rotation whose forward axis is `forward` and whose up axis leans to `up`.
    static Quat lookRotation(Vec3 forward, Vec3 up = Vec3::up());

    Quat operator*(Quat o) const;
    Vec3 operator*(Vec3 v) const;
    bool operator==(const Quat&) const = default;

    Quat normalized() const;
    Quat inverse() const { return {-x, -y, -z, w}; }
    // Euler angles in degrees, each in [0, 360).
    Vec3 eulerAngles() const;
};

struct Color {
    float r = 1, g = 1, b = 1, a = 1;
    static constexpr Color white() { return {1, 1, 1, 1}; }
    static constexpr Color black() { return {0, 0, 0, 1}; }
    static constexpr Color red() { return {1, 0, 0, 1}; }
    bool operator==(const Color&) const = default;
};

// The game's random source: seeded once by the host, so headless runs repeat exactly.
namespace random {
void seed(std::uint64_t s);
// A float in [a, b]; both ends can come out.
float range(float a, float b);
// A whole number in [a, b); the upper bound never comes out (a when b <= a).
int range(int a, int b);
}  // namespace random

}  // namespace sc
