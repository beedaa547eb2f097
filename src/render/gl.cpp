/*
 * Builds the column-major matrices that place objects and project them, and turns shader text into
 * a linked program. The matrices act on column vectors, so in a product the rightmost factor
 * applies first. A vertex goes through an object's placement, then view, then perspective; ortho
 * maps flat pixel-like coordinates straight to clip space.
 */
#include "render/gl.h"

#include <cmath>

#include "frame/components.h"
#include "render/glsl_es.h"

namespace sc::render {

// ------------------------------------------------------------------------------ matrices

Mat4 Mat4::identity() {
    Mat4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
}

Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            // Row of this matrix times column of `o`: translation(t) * scaling(s) therefore scales
            // first and moves the result by an unscaled t.
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

Mat4 translation(Vec3 t) {
    Mat4 r = Mat4::identity();
    r.m[12] = t.x, r.m[13] = t.y, r.m[14] = t.z;
    return r;
}

Mat4 scaling(Vec3 s) {
    Mat4 r = Mat4::identity();
    r.m[0] = s.x, r.m[5] = s.y, r.m[10] = s.z;
    return r;
}

Mat4 rotation(Quat q) {
    Mat4 r = Mat4::identity();
    const Vec3 cols[3] = {q * Vec3{1, 0, 0}, q * Vec3{0, 1, 0}, q * Vec3{0, 0, 1}};
    for (int c = 0; c < 3; ++c) r.m[c * 4] = cols[c].x, r.m[c * 4 + 1] = cols[c].y, r.m[c * 4 + 2] = cols[c].z;
    return r;
}

// The game's axes are right, up and forward; the picture looks down its -z, so forward flips.
Mat4 view(const Transform& eye) {
    const Vec3 r = eye.right(), u = eye.up(), f = eye.forward(), p = eye.position();
    Mat4 v = Mat4::identity();
    v.m[0] = r.x, v.m[4] = r.y, v.m[8] = r.z;
    v.m[1] = u.x, v.m[5] = u.y, v.m[9] = u.z;
    v.m[2] = -f.x, v.m[6] = -f.y, v.m[10] = -f.z;
    // The inverse of a rigid placement: the eye's position is measured along its own axes and
    // taken away, so a point at the eye lands on the origin.
    v.m[12] = -dot(r, p), v.m[13] = -dot(u, p), v.m[14] = dot(f, p);
    return v;
}

Mat4 perspective(float fovDeg, float aspect, float nearP, float farP) {
    const float f = 1.0f / std::tan(fovDeg * 0.5f * kDegToRad);
    Mat4 p;
    // Starts from all zeros, not identity, since m[15] must stay 0 for w to be the depth alone.
    // Depth nearP comes out as -1 and farP as 1.
    p.m[0] = f / aspect;
    p.m[5] = f;
    p.m[10] = (farP + nearP) / (nearP - farP);
    p.m[11] = -1;
    p.m[14] = 2 * farP * nearP / (nearP - farP);
    return p;
}

Mat4 ortho(float w, float h) {
    Mat4 p = Mat4::identity();
    // Puts (0, 0) at the lower left corner and (w, h) at the upper right: with w = 800, x = 400
    // gives 0.
    p.m[0] = 2 / w, p.m[5] = 2 / h, p.m[10] = -1;
    p.m[12] = -1, p.m[13] = -1;
    return p;
}

Vec3 worldScale(const GameObject& o) {
    Vec3 s{1, 1, 1};
    for (const GameObject* g = &o; g; g = g->parent()) {
        const Vec3 l = g->transform().localScale();
        s = {s.x * l.x, s.y * l.y, s.z * l.z};
    }
    return s;
}

GLuint compile(const char* vs, const char* fs, std::string& error) {
    auto stage = [&](GLenum kind, const char* text) {
#ifdef __EMSCRIPTEN__
        const std::string es = toGlslEs(text);  // WebGL2 takes the ES dialect
        const char* src = es.c_str();
#else
        const char* src = text;
#endif
        GLuint s = glCreateShader(kind);
        glShaderSource(s, 1, &src, nullptr);
        glCompileShader(s);
        GLint ok = 0;
        glGetShaderiv(s, GL_COMPILE_STATUS, &ok);
        if (!ok) {
            char log[1024];
            glGetShaderInfoLog(s, sizeof log, nullptr, log);
            error += log;
        }
        // Returned even when compiling failed, so the caller learns of failure only from `error`.
        return s;
    };
    GLuint p = glCreateProgram();
    GLuint v = stage(GL_VERTEX_SHADER, vs), f = stage(GL_FRAGMENT_SHADER, fs);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Only flags the shaders: GL keeps them while they are attached to the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) error += "shader link failed";
    return p;
}

}  // namespace sc::render
