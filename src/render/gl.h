// Matrices and shader programs: the small pieces of OpenGL every pass shares.
#pragma once

#include "render/gl_api.h"

#include <array>
#include <string>

#include "frame/math.h"
#include "frame/object.h"

namespace sc::render {

struct Mat4 {
    std::array<float, 16> m{};  // column-major, as OpenGL takes it
    static Mat4 identity();
    Mat4 operator*(const Mat4& o) const;
};

Mat4 translation(Vec3 t);
Mat4 scaling(Vec3 s);
Mat4 rotation(Quat q);
// The view matrix of a camera placed at `eye`.
Mat4 view(const Transform& eye);
Mat4 perspective(float fovDeg, float aspect, float nearP, float farP);
Mat4 ortho(float w, float h);
// An object's scale in the world: its own and its parents' multiplied together.
Vec3 worldScale(const GameObject& o);

// Compiles and links a program; compile and link logs are appended to `error`.
GLuint compile(const char* vs, const char* fs, std::string& error);

}  // namespace sc::render
