/*
 * Draws one frame with OpenGL: the 3D scene through the rendering camera, then the flat overlay of
 * vignette, controls, minimap and advertisements. The constructor needs a current GL context; it
 * compiles the shaders and uploads unit shapes, which drawWorld places with model matrices while
 * walking the object tree. The overlay works in pixels from the bottom-left corner, and its
 * helpers refill one shared vertex buffer just before each draw call. Both kinds of geometry use
 * the same layout of six floats per vertex, so makeMesh serves them all.
 */
#include "app/desktop/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <sstream>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wsign-compare"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_TRUETYPE_IMPLEMENTATION
#include <stb_truetype.h>
#pragma GCC diagnostic pop

#include "frame/components.h"
#include "frame/object.h"
#include "host/engine.h"
#include "host/ui.h"

namespace sc::desktop {

// ------------------------------------------------------------------------------ matrices

Mat4 Mat4::identity() {
    Mat4 r;
    r.m[0] = r.m[5] = r.m[10] = r.m[15] = 1;
    return r;
}

// Cells are stored column by column, as GL expects: column c, row r is m[c * 4 + r]. In a * b, b
// acts on the point first.
Mat4 Mat4::operator*(const Mat4& o) const {
    Mat4 r;
    for (int c = 0; c < 4; ++c)
        for (int row = 0; row < 4; ++row) {
            float s = 0;
            for (int k = 0; k < 4; ++k) s += m[k * 4 + row] * o.m[c * 4 + k];
            r.m[c * 4 + row] = s;
        }
    return r;
}

namespace {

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

// Each column is where the rotation sends one unit axis, so turning the three axes gives the whole
// matrix.
Mat4 rotation(Quat q) {
    Mat4 r = Mat4::identity();
    const Vec3 cols[3] = {q * Vec3{1, 0, 0}, q * Vec3{0, 1, 0}, q * Vec3{0, 0, 1}};
    for (int c = 0; c < 3; ++c) r.m[c * 4] = cols[c].x, r.m[c * 4 + 1] = cols[c].y, r.m[c * 4 + 2] = cols[c].z;
    return r;
}

// The game's axes are right, up and forward; the picture looks down its -z, so forward flips.
Mat4 view(const Transform& eye) {
    // The inverse of the eye's placement: its axes become rows, and the last column moves the eye
    // to the origin. An eye at 0,0,-10 facing +z puts the world origin at view z = -10, ten units
    // ahead.
    const Vec3 r = eye.right(), u = eye.up(), f = eye.forward(), p = eye.position();
    Mat4 v = Mat4::identity();
    v.m[0] = r.x, v.m[4] = r.y, v.m[8] = r.z;
    v.m[1] = u.x, v.m[5] = u.y, v.m[9] = u.z;
    v.m[2] = -f.x, v.m[6] = -f.y, v.m[10] = -f.z;
    v.m[12] = -dot(r, p), v.m[13] = -dot(u, p), v.m[14] = dot(f, p);
    return v;
}

// Depth runs from -1 at the near plane to 1 at the far one. With planes at 1 and 3, m[10] is -2
// and m[14] is -3, so z = -1 gives (2 - 3) / 1 = -1 and z = -3 gives (6 - 3) / 3 = 1. The cells
// not set here must start as zero.
Mat4 perspective(float fovDeg, float aspect, float nearP, float farP) {
    const float f = 1.0f / std::tan(fovDeg * 0.5f * kDegToRad);
    Mat4 p;
    p.m[0] = f / aspect;
    p.m[5] = f;
    p.m[10] = (farP + nearP) / (nearP - farP);
    p.m[11] = -1;
    p.m[14] = 2 * farP * nearP / (nearP - farP);
    return p;
}

// Maps pixels to clip space with 0,0 at the bottom left and y upwards. In an 800 pixel wide
// window, x = 400 becomes 400 * 2 / 800 - 1 = 0, the middle.
Mat4 ortho(float w, float h) {
    Mat4 p = Mat4::identity();
    p.m[0] = 2 / w, p.m[5] = 2 / h, p.m[10] = -1;
    p.m[12] = -1, p.m[13] = -1;
    return p;
}

Vec3 worldScale(const GameObject& o) {
    Vec3 s{1, 1, 1};
    // Local scales multiply up to the root: a child scaled by 3 under a parent scaled by 2 comes
    // out at 6.
    for (const GameObject* g = &o; g; g = g->parent()) {
        const Vec3 l = g->transform().localScale();
        s = {s.x * l.x, s.y * l.y, s.z * l.z};
    }
    return s;
}

// ------------------------------------------------------------------------------ meshes

void pushTri(std::vector<float>& v, Vec3 a, Vec3 b, Vec3 c, Vec3 n) {
    // All three corners take the same normal, which keeps flat faces evenly lit.
    for (Vec3 p : {a, b, c}) v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
}

std::vector<float> boxData() {
    std::vector<float> v;
    const Vec3 axes[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    for (int a = 0; a < 3; ++a)
        for (float s : {-1.0f, 1.0f}) {
            // The other two axes span the face. They keep their signs for both sides, so opposite
            // faces wind opposite ways; drawWorld has culling off, so both still show.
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
        // Ring 0 is the top pole and ring 16 the bottom one. Segment 24 comes round to the angle
        // of segment 0, which closes the surface.
        const float th = kPi * ring / rings, ph = 2 * kPi * seg / segs;
        n = {std::sin(th) * std::cos(ph), std::cos(th), std::sin(th) * std::sin(ph)};
        Vec3 p = n * 0.5f;
        // The normal is taken before this shift, so moving the halves apart does not change the
        // shading.
        p.y += side * stretch * 0.5f;
        return p;
    };
    // Each corner has its own ring and side, so one helper builds both the curved strips and the
    // straight band. At the poles two corners meet and one of the two triangles has no area.
    auto quad = [&](int r0, float side0, int r1, float side1, int s) {
        Vec3 n00, n10, n11, n01;
        Vec3 p00 = point(r0, s, side0, n00), p10 = point(r1, s, side1, n10), p11 = point(r1, s + 1, side1, n11),
             p01 = point(r0, s + 1, side0, n01);
        for (auto [p, n] : {std::pair{p00, n00}, {p10, n10}, {p11, n11}, {p00, n00}, {p11, n11}, {p01, n01}})
            v.insert(v.end(), {p.x, p.y, p.z, n.x, n.y, n.z});
    };
    for (int s = 0; s < segs; ++s) {
        for (int r = 0; r < rings; ++r) {
            const float side = r < rings / 2 ? 1.0f : -1.0f;
            quad(r, side, r + 1, side, s);
        }
        // Joins the equator, ring 8, of the upper half to the same ring of the lower half. Its
        // normals are horizontal, so it blends smoothly into both.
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

// Adds any compile log or link failure to error and still returns the program, so the caller must
// check the text and not the handle. Since errors are appended, one string can collect them from
// several calls.
GLuint compile(const char* vs, const char* fs, std::string& error) {
    auto stage = [&](GLenum kind, const char* src) {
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
        return s;
    };
    GLuint p = glCreateProgram();
    GLuint v = stage(GL_VERTEX_SHADER, vs), f = stage(GL_FRAGMENT_SHADER, fs);
    glAttachShader(p, v);
    glAttachShader(p, f);
    glLinkProgram(p);
    // Attached shaders are only marked here; GL frees them together with the program.
    glDeleteShader(v);
    glDeleteShader(f);
    GLint ok = 0;
    glGetProgramiv(p, GL_LINK_STATUS, &ok);
    if (!ok) error += "shader link failed";
    return p;
}

const char* kSolidVs = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 normal;
uniform mat4 viewProj;
uniform mat4 model;
out vec3 n;
out vec3 wp;
void main() {
    n = mat3(model) * normal;
    wp = (model * vec4(pos, 1.0)).xyz;
    gl_Position = viewProj * vec4(wp, 1.0);
})";
// Light starts at 0.4 everywhere and the sun adds up to 0.6 times its colour on faces turned
// towards it. lightDir points the way the light travels, hence the minus. A point light fades with
// the square of the remaining range: at half its range, a surface facing it gets 0.25 of its
// colour. The arrays of 4 must match the cap in drawWorld.
const char* kSolidFs = R"(#version 330 core
in vec3 n;
in vec3 wp;
uniform vec4 color;
uniform vec3 lightDir;
uniform vec3 lightColor;
uniform int points;
uniform vec3 pointPos[4];
uniform vec3 pointColor[4];
uniform float pointRange[4];
out vec4 outColor;
void main() {
    vec3 nn = normalize(n);
    vec3 light = vec3(0.4) + 0.6 * max(dot(nn, -lightDir), 0.0) * lightColor;
    for (int i = 0; i < points; ++i) {
        vec3 to = pointPos[i] - wp;
        float fall = clamp(1.0 - length(to) / pointRange[i], 0.0, 1.0);
        light += pointColor[i] * fall * fall * max(dot(nn, normalize(to)), 0.0);
    }
    outColor = vec4(color.rgb * light, color.a);
})";
// The texture position comes as three floats with the last unused, which lets flat shapes share
// the vertex layout of the solid meshes.
const char* kFlatVs = R"(#version 330 core
layout(location = 0) in vec3 pos;
layout(location = 1) in vec3 uv;
uniform mat4 proj;
out vec2 tex;
void main() {
    tex = uv.xy;
    gl_Position = proj * vec4(pos, 1.0);
})";
// The atlas holds only coverage, in its red channel, so it scales the alpha while the colour comes
// from the uniform. With textured at 0 the shape is filled evenly.
const char* kFlatFs = R"(#version 330 core
in vec2 tex;
uniform vec4 color;
uniform int textured;
uniform sampler2D atlas;
out vec4 outColor;
void main() {
    float a = textured == 1 ? texture(atlas, tex).r : 1.0;
    outColor = vec4(color.rgb, color.a * a);
})";
// The distance is scaled to about 1 in the corners. Inside 0.35 the picture is untouched, and from
// there the black grows to the full intensity at the corners.
const char* kVignetteFs = R"(#version 330 core
in vec2 tex;
uniform float intensity;
out vec4 outColor;
void main() {
    float r = length(tex - vec2(0.5)) * 1.414;
    outColor = vec4(0.0, 0.0, 0.0, smoothstep(0.35, 1.0, r) * intensity);
})";

}  // namespace

// ------------------------------------------------------------------------------ text

// ASCII glyphs of DejaVu Sans baked once into one texture.
class Font {
public:
    static constexpr float kBakedPx = 48;
    static constexpr int kSize = 1024;
    // Returns false, with no texture made, when the file is missing or empty or the glyphs do not
    // all fit the bitmap.
    bool load(const std::string& path) {
        std::ifstream in(path, std::ios::binary);
        std::vector<unsigned char> ttf((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        if (ttf.empty()) return false;
        std::vector<unsigned char> bitmap(kSize * kSize);
        // Covers character codes 32 to 126, so a glyph's index is its code minus 32. Both methods
        // below skip other codes before using that index.
        if (stbtt_BakeFontBitmap(ttf.data(), 0, kBakedPx, bitmap.data(), kSize, kSize, 32, 95, glyphs_) <= 0) return false;
        glGenTextures(1, &texture_);
        glBindTexture(GL_TEXTURE_2D, texture_);
        // Pixels are single bytes, and this tells GL that rows have no padding between them.
        glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
        glTexImage2D(GL_TEXTURE_2D, 0, GL_R8, kSize, kSize, 0, GL_RED, GL_UNSIGNED_BYTE, bitmap.data());
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        return true;
    }
    // Adds up the advances at the baked size and scales at the end: 96 units at px 24 give 48
    // pixels. It must skip the same characters as quads, or aligned text would be placed wrongly.
    float width(const std::string& s, float px) const {
        float x = 0, y = 0;
        for (unsigned char ch : s) {
            if (ch < 32 || ch > 126) continue;
            stbtt_aligned_quad q;
            stbtt_GetBakedQuad(glyphs_, kSize, kSize, ch - 32, &x, &y, &q, 1);
        }
        return x * px / kBakedPx;
    }
    // Quads (x, y, u, v per corner, two triangles each) for a line whose baseline starts at x, y.
    void quads(const std::string& s, float x, float y, float px, std::vector<float>& out) const {
        const float k = px / kBakedPx;
        float cx = 0, cy = 0;
        for (unsigned char ch : s) {
            if (ch < 32 || ch > 126) continue;
            stbtt_aligned_quad q;
            stbtt_GetBakedQuad(glyphs_, kSize, kSize, ch - 32, &cx, &cy, &q, 1);
            // The baked font runs downwards; the screen runs upwards.
            const float x0 = x + q.x0 * k, x1 = x + q.x1 * k, y0 = y - q.y1 * k, y1 = y - q.y0 * k;
            // The screen's lower edge y0 takes t1, the lower edge of the glyph in the bitmap;
            // swapping them would turn the letters upside down.
            const float corners[6][4] = {{x0, y0, q.s0, q.t1}, {x1, y0, q.s1, q.t1}, {x1, y1, q.s1, q.t0},
                                         {x0, y0, q.s0, q.t1}, {x1, y1, q.s1, q.t0}, {x0, y1, q.s0, q.t0}};
            // The zeros pad each corner to the six floats that makeMesh's layout expects.
            for (auto& c : corners) out.insert(out.end(), {c[0], c[1], 0, c[2], c[3], 0});
        }
    }
    GLuint texture() const { return texture_; }

private:
    stbtt_bakedchar glyphs_[95];
    GLuint texture_ = 0;
};

// ------------------------------------------------------------------------------ renderer

Renderer::Renderer() {
    solid_ = compile(kSolidVs, kSolidFs, error_);
    flat_ = compile(kFlatVs, kFlatFs, error_);
    vignette_ = compile(kFlatVs, kVignetteFs, error_);
    // A shader failure stops here with ready_ unset, before any mesh exists.
    if (!error_.empty()) return;
    // Looked up once: these are set for every shape and every control.
    solidModel_ = glGetUniformLocation(solid_, "model");
    solidColor_ = glGetUniformLocation(solid_, "color");
    flatColor_ = glGetUniformLocation(flat_, "color");
    flatTextured_ = glGetUniformLocation(flat_, "textured");
    box_ = makeMesh(boxData());
    sphere_ = makeMesh(roundData(0));
    capsule_ = makeMesh(roundData(1));  // radius 0.5 and 2 high, as a capsule collider's default
    plane_ = makeMesh(planeData());
    // Two vertices, each with an upward normal, because the solid shader lights lines too.
    line_ = makeMesh({0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 1, 0}, GL_LINES);
    // Room for six vertices; rect, disc, text and the vignette replace the contents and pass their
    // own vertex count.
    quad_ = makeMesh(std::vector<float>(36, 0.0f));
    font_ = std::make_unique<Font>();
    // A missing font is not an error: text then draws nothing and the rest of the picture still
    // works.
    if (!font_->load("/usr/share/fonts/truetype/dejavu/DejaVuSans.ttf")) font_.reset();
    ready_ = true;
}

// Defined here because destroying font_ needs the complete Font class.
Renderer::~Renderer() = default;

// The data must hold whole vertices of six floats: position, then normal or texture position. The
// vertex array remembers this layout and its buffer, so the buffer can be refilled later without
// setting the attributes again.
Renderer::Mesh Renderer::makeMesh(const std::vector<float>& data, GLenum mode) {
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_DYNAMIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    m.count = static_cast<GLsizei>(data.size() / 6);
    m.mode = mode;
    return m;
}

// Expects solid_ to be in use with its camera and light uniforms set, as drawWorld does before it
// walks the objects.
void Renderer::drawMesh(const Mesh& mesh, const Mat4& model, Color c) {
    glUniformMatrix4fv(solidModel_, 1, GL_FALSE, model.m.data());
    glUniform4f(solidColor_, c.r, c.g, c.b, c.a);
    glBindVertexArray(mesh.vao);
    glDrawArrays(mesh.mode, 0, mesh.count);
}

void Renderer::draw(host::Engine& engine, int width, int height) {
    width_ = width, height_ = height;
    glViewport(0, 0, width, height);
    glClearColor(0.53f, 0.70f, 0.88f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    // The world goes first, since the overlay is drawn without a depth test and must land on top.
    drawWorld(engine, width, height);
    drawScreen(engine, width, height);
}

void Renderer::drawWorld(host::Engine& engine, int width, int height) {
    host::World& world = engine.world();
    Camera* cam = host::renderingCamera(world);
    // With no camera the sky colour is replaced by a dark one; draw still goes on to the overlay.
    if (!cam) {
        glClearColor(0.08f, 0.08f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    // The view acts first, then the projection. The height is held to at least 1 so that a window
    // with no height does not divide by zero.
    viewProj_ = perspective(cam->fieldOfView, static_cast<float>(width) / std::max(1, height), cam->nearPlane, cam->farPlane) *
                view(cam->transform());
    glEnable(GL_DEPTH_TEST);
    // The plane is a single sheet and the box faces wind both ways, so back faces must be drawn.
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(solid_);
    glUniformMatrix4fv(glGetUniformLocation(solid_, "viewProj"), 1, GL_FALSE, viewProj_.m.data());

    // The scene's first light is the sun and shines along its forward axis; the others (muzzle
    // flashes, explosions, which come later in the scene or as clones) light what is near them.
    struct PointLight {
        Vec3 at;
        Color color;
        float range;
    };
    std::vector<PointLight> pointLights;
    Light* sun = nullptr;
    // The lambda receives itself as self so that it can recurse. An inactive object ends the walk
    // for everything below it.
    auto findLights = [&](auto& self, GameObject* o) -> void {
        if (!o->activeInHierarchy()) return;
        for (auto* l : o->getComponents<Light>()) {
            if (!l->enabled()) continue;
            // Point lights count at half their intensity: 2 leaves the colour as it is, 1 halves
            // it. The sun is not halved.
            const float k = l->intensity * 0.5f;
            if (!sun) sun = l;
            else pointLights.push_back({o->transform().position(), {l->color.r * k, l->color.g * k, l->color.b * k, 1}, l->range});
        }
        for (auto* c : o->children()) self(self, c);
    };
    for (auto* r : world.roots()) findLights(findLights, r);
    const Vec3 lightDir = sun ? sun->transform().forward() : Vec3{0.3f, -1, 0.5f}.normalized();
    const float k = sun ? sun->intensity : 1;
    const Color lightColor = sun ? Color{sun->color.r * k, sun->color.g * k, sun->color.b * k, 1} : Color::white();
    glUniform3f(glGetUniformLocation(solid_, "lightDir"), lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(glGetUniformLocation(solid_, "lightColor"), lightColor.r, lightColor.g, lightColor.b);
    // The shader has four slots. Further lights are left out by their order in the walk, not by
    // their distance.
    const int points = static_cast<int>(std::min<std::size_t>(4, pointLights.size()));
    glUniform1i(glGetUniformLocation(solid_, "points"), points);
    for (int i = 0; i < points; ++i) {
        const auto& p = pointLights[i];
        const std::string at = "[" + std::to_string(i) + "]";
        glUniform3f(glGetUniformLocation(solid_, ("pointPos" + at).c_str()), p.at.x, p.at.y, p.at.z);
        glUniform3f(glGetUniformLocation(solid_, ("pointColor" + at).c_str()), p.color.r, p.color.g, p.color.b);
        // The shader divides by the range, so it is kept above zero.
        glUniform1f(glGetUniformLocation(solid_, ("pointRange" + at).c_str()), std::max(0.1f, p.range));
    }
    const float now = static_cast<float>(world.now());
    // Lines wait until the other shapes are drawn, so a translucent line blends over what is
    // behind it. Each entry copies its end points and colour.
    std::vector<std::function<void()>> lines;
    auto visit = [&](auto& self, GameObject* o) -> void {
        if (!o->activeInHierarchy()) return;
        const Transform& t = o->transform();
        for (auto& comp : o->components()) {
            Component* c = comp.get();
            if (!c->enabled()) continue;
            // Inside this class plain Renderer means the class itself, so the component needs its
            // namespace.
            if (auto* r = dynamic_cast<sc::Renderer*>(c)) {
                const Mesh* mesh = r->mesh == MeshKind::Box ? &box_ : r->mesh == MeshKind::Sphere ? &sphere_
                                 : r->mesh == MeshKind::Capsule ? &capsule_ : r->mesh == MeshKind::Plane ? &plane_ : nullptr;
                if (!mesh) continue;
                // Read from right to left: the mesh gets its own size and offset, then the
                // object's scale, rotation and position. With an offset of 0,1,0, a scale of 2, no
                // rotation and a position of 5,0,0, the centre lands at 5,2,0.
                const Mat4 model = translation(t.position()) * rotation(t.rotation()) * scaling(worldScale(*o)) *
                                   translation(r->offset) * scaling(r->size);
                drawMesh(*mesh, model, r->color());
            } else if (auto* lr = dynamic_cast<LineRenderer*>(c)) {
                const Vec3 a = lr->points[0], b = lr->points[1];
                const Color col = lr->color;
                lines.push_back([this, a, b, col] {
                    // The unit line runs from 0,0,0 to 1,1,1: scale and place it onto a..b.
                    drawMesh(line_, translation(a) * scaling(b - a), col);
                });
            } else if (auto* p = dynamic_cast<ParticleEffect*>(c); p && p->isPlaying()) {
                // A burst of small cubes flying out from the effect and fading.
                const float age = p->startTime_ < 0 ? 0 : now - p->startTime_;
                // Runs from 0 towards 1 and starts again after each duration: age 5 with duration
                // 2 gives 1 / 2 = 0.5. A zero duration stays at 0 instead of dividing by it.
                const float phase = p->duration > 0 ? std::fmod(age, p->duration) / p->duration : 0;
                for (int i = 0; i < 14; ++i) {
                    // The direction depends only on the index, so each cube keeps its path from
                    // frame to frame with nothing stored.
                    const float a = i * 2.39996f, e = std::sin(i * 1.7f) * 0.8f;
                    const Vec3 dir{std::cos(a) * std::cos(e), std::sin(e) + 0.3f, std::sin(a) * std::cos(e)};
                    Color col = p->color;
                    col.a *= 1 - phase;
                    // Cubes start 0.2 from the centre and move out towards 1.7; at phase 0.5 the
                    // factor is 0.95.
                    drawMesh(box_, translation(t.position() + dir * (0.2f + phase * 1.5f)) * scaling(Vec3::one() * 0.12f), col);
                }
            } else if (auto* d = dynamic_cast<TerrainDeformer*>(c)) {
                // Each crater is a sphere flattened to a height of 0.1. Raised by 0.03, its top
                // stands 0.08 above the crater's position, so it shows over level ground.
                for (auto& cr : d->craters)
                    drawMesh(sphere_, translation(cr.position + Vec3{0, 0.03f, 0}) * scaling({cr.size, 0.1f, cr.size}),
                             {0.25f, 0.18f, 0.12f, 1});
            }
        }
        for (auto* child : o->children()) self(self, child);
    };
    for (auto* r : world.roots()) visit(visit, r);
    for (auto& l : lines) l();
}

// x0, y0 is the lower left corner. Like disc and text, it expects flat_ to be in use with proj
// set, and it overwrites the shared quad_ buffer.
void Renderer::rect(float x0, float y0, float x1, float y1, Color c) {
    const float v[] = {x0, y0, 0, 0, 1, 0, x1, y0, 0, 1, 1, 0, x1, y1, 0, 1, 0, 0,
                       x0, y0, 0, 0, 1, 0, x1, y1, 0, 1, 0, 0, x0, y1, 0, 0, 0, 0};
    glUniform4f(flatColor_, c.r, c.g, c.b, c.a);
    glUniform1i(flatTextured_, 0);
    glBindVertexArray(quad_.vao);
    glBindBuffer(GL_ARRAY_BUFFER, quad_.vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_DYNAMIC_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

// A fan of 40 triangles around the centre, written out in full as 120 vertices because the draw
// call takes separate triangles.
void Renderer::disc(float cx, float cy, float r, Color c) {
    std::vector<float> v;
    const int n = 40;
    for (int i = 0; i < n; ++i) {
        const float a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        v.insert(v.end(), {cx, cy, 0, 0, 0, 0, cx + r * std::cos(a0), cy + r * std::sin(a0), 0, 0, 0, 0,
                           cx + r * std::cos(a1), cy + r * std::sin(a1), 0, 0, 0, 0});
    }
    glUniform4f(flatColor_, c.r, c.g, c.b, c.a);
    glUniform1i(flatTextured_, 0);
    glBindVertexArray(quad_.vao);
    glBindBuffer(GL_ARRAY_BUFFER, quad_.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_DYNAMIC_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 6));
}

// Sets all the state it needs, so it does not depend on what was drawn before it.
void Renderer::drawStick(Vec3 centre, float radius, Vec3 knob, int width, int height) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(flat_);
    const Mat4 proj = ortho(static_cast<float>(width), static_cast<float>(height));
    glUniformMatrix4fv(glGetUniformLocation(flat_, "proj"), 1, GL_FALSE, proj.m.data());
    disc(centre.x, centre.y, radius, {1, 1, 1, 0.18f});
    // The knob travels 0.6 of the radius and is 0.4 of it in size. For a radius of 100 and knob.x
    // of 1, it sits 60 to the right and reaches 100, just touching the rim.
    disc(centre.x + knob.x * radius * 0.6f, centre.y + knob.y * radius * 0.6f, radius * 0.4f, {1, 1, 1, 0.45f});
}

// align: 0 left, 1 centre, 2 right, within [x, x + width]; y is the vertical middle of the line.
void Renderer::text(const std::string& s, float x, float y, float px, Color c, int align, float width) {
    if (!font_ || s.empty() || px <= 0) return;
    std::vector<std::string> lines;
    std::stringstream in(s);
    // The text is not empty here, so there is at least one line and the size() - 1 below cannot
    // wrap. Blank lines in the middle keep their height.
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const float lineHeight = px * 1.2f;
    // Centres the block on y, with the last term lowering the baseline so that letters sit around
    // the middle. Two lines at px 20 are 24 apart, with baselines at y + 5 and y - 19.
    float baseline = y + (lines.size() - 1) * lineHeight / 2 - px * 0.35f;
    std::vector<float> v;
    for (auto& line : lines) {
        const float w = font_->width(line, px);
        const float lx = align == 0 ? x : align == 1 ? x + (width - w) / 2 : x + width - w;
        font_->quads(line, lx, baseline, px, v);
        baseline -= lineHeight;
    }
    // Nothing is left to draw when the text holds no character the font covers.
    if (v.empty()) return;
    glUniform4f(flatColor_, c.r, c.g, c.b, c.a);
    glUniform1i(flatTextured_, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font_->texture());
    glUniform1i(glGetUniformLocation(flat_, "atlas"), 0);
    glBindVertexArray(quad_.vao);
    glBindBuffer(GL_ARRAY_BUFFER, quad_.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_DYNAMIC_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 6));
}

// With the depth test off, later shapes cover earlier ones, so the order of the blocks below is
// the order of the layers.
void Renderer::drawScreen(host::Engine& engine, int width, int height) {
    host::World& world = engine.world();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const Mat4 proj = ortho(static_cast<float>(width), static_cast<float>(height));

    // The vignette of the rendering camera's post-processing profile (or any live profile).
    float vignette = 0;
    std::vector<std::pair<Vec3, Color>> markers;
    Vec3 centre{};
    bool haveCentre = false;
    // One walk gathers everything the overlay needs. The last live profile with a vignette sets
    // its strength, while the first active object tagged Player sets the minimap's centre.
    auto visit = [&](auto& self, GameObject* o) -> void {
        if (!o->activeInHierarchy()) return;
        if (auto* p = o->getComponent<PostProcessProfile>(); p && p->enabled() && p->vignette) vignette = p->vignetteIntensity;
        if (auto* m = o->getComponent<MinimapMarker>(); m && m->enabled() && !m->removed())
            markers.push_back({o->transform().position(), m->color});
        if (!haveCentre && o->compareTag("Player")) centre = o->transform().position(), haveCentre = true;
        for (auto* c : o->children()) self(self, c);
    };
    for (auto* r : world.roots()) visit(visit, r);
    if (vignette > 0) {
        glUseProgram(vignette_);
        glUniformMatrix4fv(glGetUniformLocation(vignette_, "proj"), 1, GL_FALSE, proj.m.data());
        // A profile value of 0.5 becomes 0.8, and from 0.625 upwards the corners are fully black.
        glUniform1f(glGetUniformLocation(vignette_, "intensity"), std::min(1.0f, vignette * 1.6f));
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        const float v[] = {0, 0, 0, 0, 0, 0, w, 0, 0, 1, 0, 0, w, h, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, w, h, 0, 1, 1, 0, 0, h, 0, 0, 1, 0};
        glBindVertexArray(quad_.vao);
        glBindBuffer(GL_ARRAY_BUFFER, quad_.vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_DYNAMIC_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }

    // The vignette may have left its own program in use. Uniforms belong to a program, so proj has
    // to be set for this one too.
    glUseProgram(flat_);
    glUniformMatrix4fv(glGetUniformLocation(flat_, "proj"), 1, GL_FALSE, proj.m.data());

    auto* ui = host::ScreenControls::current();
    if (ui) {
        for (auto& v : ui->layout(world)) {
            GameObject& o = *v.object;
            const auto& r = v.rect;
            auto* image = o.getComponent<Image>();
            auto* button = o.getComponent<Button>();
            // An enabled image stands in for the button's plain background; only a button without
            // one gets the light default.
            if (image && image->enabled()) {
                // Fill images empty from the right, as health and progress bars do.
                rect(r.x0, r.y0, r.x0 + r.width() * image->fillAmount, r.y1, image->color);
            } else if (button) {
                rect(r.x0, r.y0, r.x1, r.y1, {0.92f, 0.92f, 0.95f, 0.9f});
            }
            if (auto* s = o.getComponent<Slider>(); s && s->enabled()) {
                const float span = s->maxValue - s->minValue;
                // The filled share of the bar: 30 in a range of 20 to 40 gives 0.5. A range of no
                // width shows an empty bar.
                const float f = span != 0 ? clamp((s->value - s->minValue) / span, 0, 1) : 0;
                rect(r.x0, r.y0, r.x1, r.y1, {0.15f, 0.15f, 0.18f, 0.85f});
                rect(r.x0, r.y0, r.x0 + r.width() * f, r.y1, {0.35f, 0.8f, 0.4f, 1});
            }
            // Drawn after the background so that it greys it, and before the label so that the
            // text stays clear.
            if (button && (!button->live() || !button->interactable)) rect(r.x0, r.y0, r.x1, r.y1, {0.2f, 0.2f, 0.2f, 0.55f});
            if (auto* t = o.getComponent<TextLabel>(); t && t->enabled())
                text(t->text, r.x0, (r.y0 + r.y1) / 2, t->fontSize * v.scale, t->color,
                     t->align == TextAlign::Left ? 0 : t->align == TextAlign::Center ? 1 : 2, r.width());
        }
    }

    // The minimap: markers around the hero, north up, in the top-right corner.
    if (!markers.empty()) {
        const float size = std::min(width, height) * 0.22f, margin = 12;
        const float x0 = width - size - margin, y0 = height - size - margin;
        rect(x0, y0, x0 + size, y0 + size, {0.05f, 0.08f, 0.1f, 0.6f});
        const float range = 60;
        for (auto& [p, c] : markers) {
            const Vec3 d = p - centre;
            // Markers more than 60 units away along x or z are left out rather than held at the
            // edge. Height plays no part.
            if (std::abs(d.x) > range || std::abs(d.z) > range) continue;
            // World x goes right and z goes up. A marker 30 units along x lies a quarter of the
            // map's size right of its middle. Without a player, the middle stands for the world's
            // origin.
            const float mx = x0 + size / 2 + d.x / range * size / 2, my = y0 + size / 2 + d.z / range * size / 2;
            rect(mx - 4, my - 4, mx + 4, my + 4, c);
        }
        if (haveCentre) rect(x0 + size / 2 - 3, y0 + size / 2 - 3, x0 + size / 2 + 3, y0 + size / 2 + 3, Color::white());
    }

    // The advertising service's banner and interstitials.
    if (engine.ads().bannerShown()) {
        // The banner takes 7% of the height but at least 40 pixels: 70 in a window 1000 high, 40
        // in one 500 high.
        const float h = std::max(40.0f, height * 0.07f);
        rect(0, 0, static_cast<float>(width), h, {0.1f, 0.1f, 0.12f, 0.95f});
        text("Advertisement", 0, h / 2, h * 0.45f, {0.9f, 0.9f, 0.9f, 1}, 1, static_cast<float>(width));
    }
    // Comes last so that it covers the controls, the minimap and the banner.
    if (interstitialShown(engine.world().unscaledTime())) {
        rect(0, 0, static_cast<float>(width), static_cast<float>(height), {0.05f, 0.05f, 0.08f, 0.96f});
        text("Advertisement\n(tap to close)", 0, height / 2.0f, height * 0.06f, Color::white(), 1, static_cast<float>(width));
    }
}

}  // namespace sc::desktop
