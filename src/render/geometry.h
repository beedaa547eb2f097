// Triangle geometry built on the CPU: the solids that scenes, figures and the city are made of.
//
// One winding rule for every triangle: for a triangle a, b, c the cross product (b - a) x (c - a)
// points out of the solid. The game's axes are left-handed (x right, y up, z forward) and the
// view mirrors them onto the screen, so these triangles come out clockwise on screen and the
// renderer culls with glFrontFace(GL_CW). Plain code with no GL, so it is testable headless.
#pragma once

#include <cstdint>
#include <vector>

#include "frame/math.h"

namespace sc::render {

// What the shader does with a surface besides lighting it.
enum class Surface : std::uint8_t {
    Plain = 0,
    Facade = 1,   // a grid of windows over the wall
    Road = 2,     // asphalt, darker and rough
    Glow = 3,     // lit from within: lamps, signs, effects
    Grass = 4,    // ground with a mottled tint
    Roof = 5,
};

struct Vertex {
    float px, py, pz;
    float nx, ny, nz;
    float r, g, b, a;
    float surface;  // a Surface
    float part;     // which joint matrix moves it (figures); 0 elsewhere
};

struct MeshData {
    std::vector<Vertex> vertices;  // consecutive triples are triangles
    void clear() { vertices.clear(); }
    std::size_t triangles() const { return vertices.size() / 3; }
};

// An affine placement for geometry being appended: position, rotation, scale.
struct Placement {
    Vec3 position{};
    Quat rotation = Quat::identity();
    Vec3 scale{1, 1, 1};
    Vec3 apply(Vec3 p) const { return position + rotation * Vec3{p.x * scale.x, p.y * scale.y, p.z * scale.z}; }
    // Normals take the inverse scale so that stretched solids still light correctly.
    Vec3 applyNormal(Vec3 n) const {
        const Vec3 s{scale.x != 0 ? n.x / scale.x : 0, scale.y != 0 ? n.y / scale.y : 0, scale.z != 0 ? n.z / scale.z : 0};
        return (rotation * s).normalized();
    }
};

struct Paint {
    Color color = Color::white();
    Surface surface = Surface::Plain;
    float part = 0;
};

// Unit solids centred on the origin, spanning [-0.5, 0.5] on each axis, placed by `at`.
void addBox(MeshData& m, const Placement& at, const Paint& paint);
void addSphere(MeshData& m, const Placement& at, const Paint& paint, int rings = 10, int segments = 14);
// Rounded ends along y: the caps are half spheres of the box's width, squeezed to fit.
void addCapsule(MeshData& m, const Placement& at, const Paint& paint, int rings = 8, int segments = 12);
// An upright cylinder (axis y), capped both ends.
void addCylinder(MeshData& m, const Placement& at, const Paint& paint, int segments = 12);
// A cone standing on its base (axis y), apex at the top.
void addCone(MeshData& m, const Placement& at, const Paint& paint, int segments = 12);
// A flat quad facing up (+y), spanning [-0.5, 0.5] in x and z.
void addPlane(MeshData& m, const Placement& at, const Paint& paint);
// One triangle; its corners are reordered if need be so that it faces along `outward`.
void addTriangle(MeshData& m, Vec3 a, Vec3 b, Vec3 c, Vec3 outward, const Paint& paint);

}  // namespace sc::render
