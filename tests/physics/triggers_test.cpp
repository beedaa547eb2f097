// Trigger volumes answer their overlaps themselves: spheres, capsules and boxes against one
// another and against the ground's triangles, turned or not, touching from just inside the touching distance and not from just
// outside it. What a behaviour sees is the entry event.
#include <cmath>

#include "physics/physics_fixture.h"

namespace sc::test {
namespace {

struct Shape {
    ShapeKind kind;
    Vec3 size;     // box
    float radius;  // sphere, capsule
    float height;  // capsule
    Vec3 euler;    // turn of the object, degrees
};

Shape sphere(float r) { return {ShapeKind::Sphere, {}, r, 0, {}}; }
Shape capsule(float r, float h, Vec3 euler = {}) { return {ShapeKind::Capsule, {}, r, h, euler}; }
Shape box(Vec3 size, Vec3 euler = {}) { return {ShapeKind::Box, size, 0, 0, euler}; }

struct Case {
    const char* what;
    Shape volume;       // the trigger, at the origin
    Shape other;        // along +x
    float reach;        // how far along `along` the other sits when the two surfaces just meet
    bool otherIsTrigger;
    Vec3 along{1, 0, 0};
};

class Triggers : public PhysicsScene, public ::testing::WithParamInterface<Case> {
protected:
    GameObject* make(const char* name, const Shape& s, Vec3 at, bool trigger) {
        GameObject* o = engine.spawn(name);
        o->transform().setPosition(at);
        o->transform().setEulerAngles(s.euler);
        auto* c = o->addComponent<Collider>();
        c->shape = s.kind;
        c->size = s.size;
        c->radius = s.radius;
        c->height = s.height;
        c->isTrigger = trigger;
        return o;
    }
};

TEST_P(Triggers, TouchWithinTheTouchingDistanceAndNotBeyond) {
    const Case& c = GetParam();
    GameObject* volume = make("Volume", c.volume, {0, 0, 0}, true);
    PhysicsProbe* v = probe(volume);
    const Vec3 along = c.along.normalized();
    GameObject* near = make("Near", c.other, along * (c.reach + 0.005f), c.otherIsTrigger);
    // Every shape here is the same turned half a turn about its centre, so the reach holds on
    // the other side too.
    make("Far", c.other, along * -(c.reach + 0.05f), c.otherIsTrigger);
    PhysicsProbe* n = probe(near);
    steps(1);
    EXPECT_EQ(v->count("enter Near"), 1) << c.what;
    EXPECT_EQ(n->count("enter Volume"), 1) << c.what;
    EXPECT_EQ(v->count("enter Far"), 0) << c.what;

    // Deep inside counts too.
    near->transform().setPosition(along * 0.01f);
    steps(1);
    EXPECT_EQ(v->count("stay Near"), 1) << c.what;
}

const float kDiagonal = std::sqrt(0.5f);  // half the diagonal of a unit square

INSTANTIATE_TEST_SUITE_P(
    Shapes, Triggers,
    ::testing::Values(
        Case{"sphere and sphere", sphere(1), sphere(0.5f), 1.5f, false},
        Case{"sphere and upright capsule", sphere(1), capsule(0.25f, 1), 1.25f, false},
        Case{"sphere and capsule lying along x", sphere(1), capsule(0.25f, 1, {0, 0, 90}), 1.5f, false},
        Case{"sphere and box turned 45 degrees", sphere(1), box({1, 1, 1}, {0, 45, 0}), 1 + kDiagonal, false},
        Case{"box and sphere", box({2, 2, 2}), sphere(0.5f), 1.5f, false},
        Case{"capsule and capsule", capsule(0.5f, 2), capsule(0.25f, 1), 0.75f, false},
        Case{"capsule and box", capsule(0.5f, 2), box({1, 1, 1}), 1.0f, false},
        Case{"capsule and box turned 45 degrees", capsule(0.5f, 2), box({1, 1, 1}, {0, 45, 0}), 0.5f + kDiagonal, false},
        Case{"box and capsule lying along x", box({2, 2, 2}), capsule(0.25f, 1, {0, 0, 90}), 1.5f, false},
        Case{"box and capsule lying across", box({2, 2, 2}), capsule(0.25f, 2, {90, 0, 0}), 1.25f, false},
        Case{"box and box", box({2, 2, 2}), box({1, 1, 1}), 1.5f, false},
        Case{"box and box turned 45 degrees", box({2, 2, 2}), box({1, 1, 1}, {0, 45, 0}), 1 + kDiagonal, false},
        // An edge of each, crossing: only the test along both edges' crossing tells them apart.
        Case{"box turned about z and box turned about y", box({2, 2, 2}, {0, 0, 45}), box({1, 1, 1}, {0, 45, 0}),
             2 * kDiagonal + kDiagonal, false},
        // Along a diagonal the boxes that bound the shapes overlap well before the shapes meet.
        Case{"capsule and a box's edge, diagonally", capsule(0.5f, 2), box({1, 1, 1}), 0.5f + kDiagonal, false,
             {1, 0, 1}},
        Case{"turned boxes face to face, diagonally", box({2, 2, 2}, {0, 45, 0}), box({1, 1, 1}, {0, 45, 0}), 1.5f,
             false, {1, 0, 1}},
        Case{"a box's edge and a turned box's face, diagonally", box({2, 2, 2}), box({1, 1, 1}, {0, 45, 0}),
             2 * kDiagonal + 0.5f, false, {1, 0, 1}},
        Case{"box and capsule lying across the diagonal", box({2, 2, 2}, {0, 45, 0}),
             capsule(0.25f, 2, {90, -45, 0}), 1.25f, false, {1, 0, 1}},
        Case{"two trigger boxes", box({2, 2, 2}), box({1, 1, 1}), 1.5f, true},
        Case{"trigger box and trigger capsule", box({2, 2, 2}), capsule(0.25f, 1), 1.25f, true},
        Case{"two trigger spheres", sphere(1), sphere(0.5f), 1.5f, true}),
    [](const ::testing::TestParamInfo<Case>& i) { return "case" + std::to_string(i.index); });

// Volumes against the ground's triangles: a height field or a mesh, tilted or with a steep
// ridge. Each volume sits along the surface's normal from a point on it, just within the
// touching distance (Near) or just beyond (Far).
struct GroundCase {
    const char* what;
    bool mesh;     // a mesh of the same surface, rather than a height field
    bool ridge;    // flat, then a steep step up at x = 0..1; otherwise tilted, y = x / 2
    Shape volume;
    Vec3 on;       // a point on the surface
};

class GroundTriggers : public PhysicsScene, public ::testing::WithParamInterface<GroundCase> {
protected:
    static float heightAt(bool ridge, float x) { return ridge ? (x <= 0 ? 0.0f : x >= 1 ? 10.0f : 10 * x) : x / 2; }
    static Vec3 normal(bool ridge) { return (ridge ? Vec3{-10, 1, 0} : Vec3{-0.5f, 1, 0}).normalized(); }
    // How far the volume's centre sits from the surface when the two just meet.
    static float reach(const Shape& s, Vec3 n) {
        const Quat turn = Quat::euler(s.euler);
        if (s.kind == ShapeKind::Sphere) return s.radius;
        if (s.kind == ShapeKind::Capsule)
            return s.radius + (s.height / 2 - s.radius) * std::fabs(dot(turn * Vec3::up(), n));
        const Vec3 axes[3] = {turn * Vec3{1, 0, 0}, turn * Vec3{0, 1, 0}, turn * Vec3{0, 0, 1}};
        return s.size.x / 2 * std::fabs(dot(axes[0], n)) + s.size.y / 2 * std::fabs(dot(axes[1], n)) +
               s.size.z / 2 * std::fabs(dot(axes[2], n));
    }
    GameObject* ground(const GroundCase& c) {
        GameObject* o = engine.spawn("Ground");
        auto* col = o->addComponent<Collider>();
        constexpr int kSide = 21;
        if (c.mesh) {
            // Each cell of the height field as two triangles.
            col->shape = ShapeKind::Mesh;
            for (int z = -10; z < 10; ++z)
                for (int x = -10; x < 10; ++x) {
                    auto v = [&](int dx, int dz) {
                        return Vec3{float(x + dx), heightAt(c.ridge, float(x + dx)), float(z + dz)};
                    };
                    for (Vec3 p : {v(0, 0), v(1, 0), v(1, 1), v(0, 0), v(1, 1), v(0, 1)}) col->meshVertices.push_back(p);
                }
        } else {
            col->shape = ShapeKind::Heightfield;
            col->heightRows = col->heightCols = kSide;
            col->heightCellSize = 1;
            col->center = {-10, 0, -10};  // the first sample at the corner
            for (int r = 0; r < kSide; ++r)
                for (int k = 0; k < kSide; ++k) col->heights.push_back(heightAt(c.ridge, float(k - 10)));
        }
        return o;
    }
    GameObject* volume(const char* name, const Shape& s, Vec3 at) {
        GameObject* o = engine.spawn(name);
        o->transform().setPosition(at);
        o->transform().setEulerAngles(s.euler);
        auto* col = o->addComponent<Collider>();
        col->shape = s.kind;
        col->size = s.size;
        col->radius = s.radius;
        col->height = s.height;
        col->isTrigger = true;
        return o;
    }
};

TEST_P(GroundTriggers, MeetTheSurfaceWithinTheTouchingDistanceAndNotBeyond) {
    const GroundCase& c = GetParam();
    PhysicsProbe* g = probe(ground(c));
    const Vec3 n = normal(c.ridge);
    const float r = reach(c.volume, n);
    volume("Near", c.volume, c.on + n * (r + 0.005f));
    volume("Far", c.volume, c.on + n * (r + 0.05f));
    steps(1);
    EXPECT_EQ(g->count("enter Near"), 1) << c.what;
    EXPECT_EQ(g->count("enter Far"), 0) << c.what;
}

INSTANTIATE_TEST_SUITE_P(
    Shapes, GroundTriggers,
    ::testing::Values(
        GroundCase{"sphere over a tilted height field", false, false, sphere(1.5f), {1.3f, 0.65f, 0.4f}},
        GroundCase{"upright capsule over a tilted height field", false, false, capsule(0.5f, 3), {1.3f, 0.65f, 0.4f}},
        GroundCase{"capsule lying along x over a tilted height field", false, false, capsule(0.5f, 3, {0, 0, 90}),
                   {-2.6f, -1.3f, 3.7f}},
        GroundCase{"box over a tilted height field", false, false, box({1, 2, 3}), {1.3f, 0.65f, 0.4f}},
        GroundCase{"turned box over a tilted height field", false, false, box({1, 2, 3}, {0, 30, 20}),
                   {1.3f, 0.65f, 0.4f}},
        // The ground right under its middle is five metres down: only the ridge's face is near.
        GroundCase{"sphere beside a ridge", false, true, sphere(1), {0.5f, 5, 0.3f}},
        GroundCase{"box beside a ridge", false, true, box({1, 1, 1}), {0.5f, 5, 0.3f}},
        GroundCase{"sphere over a tilted mesh", true, false, sphere(1.5f), {1.3f, 0.65f, 0.4f}},
        GroundCase{"capsule lying along x over a tilted mesh", true, false, capsule(0.5f, 3, {0, 0, 90}),
                   {-2.6f, -1.3f, 3.7f}},
        GroundCase{"turned box over a tilted mesh", true, false, box({1, 2, 3}, {0, 30, 20}), {1.3f, 0.65f, 0.4f}},
        GroundCase{"capsule beside a ridge mesh", true, true, capsule(0.4f, 2), {0.5f, 5, 0.3f}}),
    [](const ::testing::TestParamInfo<GroundCase>& i) { return "case" + std::to_string(i.index); });

// A volume that moves with its object, found by a moving walker, then switched off and on.
TEST_F(PhysicsScene, ControllerWalksIntoAVolumeThatFollowsItsObject) {
    floor();
    GameObject* holder = engine.spawn("Holder");
    GameObject* zone = sphere("Zone", {0, 1, 0}, 1.0f, true);
    zone->setParent(holder);
    PhysicsProbe* z = probe(zone);
    GameObject* walker = engine.spawn("Walker");
    walker->transform().setPosition({5, 0, 0});
    auto* cc = walker->addComponent<CharacterController>();
    cc->radius = 0.4f;
    cc->height = 1.8f;
    cc->center = {0, 0.9f, 0};
    steps(2);
    EXPECT_EQ(z->count("enter Walker"), 0);
    holder->transform().setPosition({4, 0, 0});  // the volume comes to the walker
    steps(1);
    EXPECT_EQ(z->count("enter Walker"), 1);
    zone->getComponent<Collider>()->setEnabled(false);
    steps(1);
    zone->getComponent<Collider>()->setEnabled(true);
    steps(1);
    EXPECT_EQ(z->count("enter Walker"), 2);
    // Rays still find the volume, and overlap queries too.
    auto hit = physics().raycast({4, 1, -5}, {0, 0, 1}, 10);
    ASSERT_TRUE(hit.has_value());
    EXPECT_EQ(hit->object, zone);
    auto found = physics().overlapSphere({4, 1, 0}, 0.1f);
    EXPECT_NE(std::find(found.begin(), found.end(), zone->getComponent<Collider>()), found.end());
}

// The reach of a magic effect: a volume that characters touch as a solid and nothing else
// touches. A walker crosses it unhindered, and both sides hear one contact begin and end; the
// solid body, the rigid ball and the trigger inside it hear nothing and are left where they are.
TEST_F(PhysicsScene, AVolumeMeetsTheCharactersInItAsContactsAndNothingElse) {
    floor();
    GameObject* zone = sphere("Zone", {0, 1, 0}, 2.0f, true);
    zone->getComponent<Collider>()->contactWithCharacters = true;
    PhysicsProbe* z = probe(zone);
    box("Crate", {0, 0.5f, 1});
    GameObject* ball = sphere("Ball", {-1, 0.3f, -1}, 0.3f);
    body(ball);
    sphere("Sensor", {0, 1, 0}, 0.5f, true);
    GameObject* walker = engine.spawn("Walker");
    walker->transform().setPosition({4, 0, 0});
    auto* cc = walker->addComponent<CharacterController>();
    cc->radius = 0.4f;
    cc->height = 1.8f;
    cc->center = {0, 0.9f, 0};
    PhysicsProbe* w = probe(walker);
    for (int i = 0; i < 80; ++i) {
        cc->simpleMove({-5, 0, 0});
        steps(1);
    }
    EXPECT_LT(walker->transform().position().x, -3.0f) << "walked through the volume";
    EXPECT_EQ(z->count("begin Walker"), 1);
    EXPECT_EQ(z->count("end Walker"), 1);
    EXPECT_GT(z->count("touch Walker"), 0);
    EXPECT_EQ(w->count("begin Zone"), 1);
    EXPECT_EQ(w->count("enter Zone"), 0);
    EXPECT_EQ(z->events.size(), std::size_t(z->count("begin Walker") + z->count("touch Walker") + z->count("end Walker")))
        << "the crate, the ball and the sensor are not met";
    EXPECT_NEAR(ball->transform().position().x, -1, 0.01f) << "the ball is not pushed";
}

}  // namespace
}  // namespace sc::test
