// The follow camera never loses the hero on the street levels: along routes played by the stick
// through trees, awnings and the other characters, the line from the camera to him meets
// nothing the city draws (buildings, awnings, tree crowns, lamps) and no other character, and
// the camera is never inside his body. The city is built here as it is drawn, from the level.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "render/city.h"
#include "render/geometry.h"

using namespace sc;
using namespace sc::render;

namespace {

Vec3 worldScaleOf(const GameObject& o) {
    Vec3 s{1, 1, 1};
    for (const GameObject* g = &o; g; g = g->parent()) {
        const Vec3 l = g->transform().localScale();
        s = {s.x * l.x, s.y * l.y, s.z * l.z};
    }
    return s;
}

// The level's city as the renderer draws it: the ground, blocks and walls among the boxes that
// block the way, and the lamps and trees.
MeshData cityOf(host::World& world) {
    struct Found {
        CityBox box;
        bool ground;
    };
    std::vector<Found> found;
    CityInput in;
    auto visit = [&](auto& self, GameObject* o) -> void {
        if (!o->activeInHierarchy()) return;
        auto* r = o->getComponent<sc::Renderer>();
        auto* c = o->getComponent<Collider>();
        const Transform& t = o->transform();
        if (r && r->enabled() && r->mesh == MeshKind::Box && r->figure.empty() && c && !c->isTrigger &&
            !o->getComponent<RigidBody>() && !o->getComponentInParent<Animator>()) {
            const Vec3 s = worldScaleOf(*o);
            CityBox b;
            b.center = t.position() + t.rotation() * Vec3{r->offset.x * s.x, r->offset.y * s.y, r->offset.z * s.z};
            b.size = {r->size.x * s.x, r->size.y * s.y, r->size.z * s.z};
            b.yaw = t.rotation().eulerAngles().y;
            found.push_back({b, b.size.x > 40 && b.size.z > 40 && b.size.y <= 2});
        } else if (r && r->enabled() && (r->mesh == MeshKind::Lamp || r->mesh == MeshKind::Tree) &&
                   !o->getComponent<RigidBody>()) {
            (r->mesh == MeshKind::Lamp ? in.lamps : in.trees).push_back({t.position(), t.rotation().eulerAngles().y});
        }
        for (GameObject* ch : o->children()) self(self, ch);
    };
    for (GameObject* r : world.roots()) visit(visit, r);
    const Found* ground = nullptr;
    for (const Found& f : found)
        if (f.ground && (!ground || f.box.size.x * f.box.size.z > ground->box.size.x * ground->box.size.z)) ground = &f;
    MeshData mesh;
    if (!ground) return mesh;
    in.ground = ground->box;
    for (const Found& f : found) {
        if (&f == ground) continue;
        const float thin = std::min(f.box.size.x, f.box.size.z), along = std::max(f.box.size.x, f.box.size.z);
        if (thin < 3.5f && along > 25) in.walls.push_back(f.box);
        else if (f.box.size.y >= 3 && thin >= 4) in.blocks.push_back(f.box);
    }
    CityLayout layout;
    buildCity(in, mesh, layout);
    return mesh;
}

// Whether the segment a-b passes through the triangle.
bool crosses(Vec3 a, Vec3 b, Vec3 p0, Vec3 p1, Vec3 p2) {
    const Vec3 d = b - a, e1 = p1 - p0, e2 = p2 - p0;
    const Vec3 h = cross(d, e2);
    const float det = dot(e1, h);
    if (std::fabs(det) < 1e-9f) return false;
    const Vec3 s = a - p0;
    const float u = dot(s, h) / det;
    if (u < 0 || u > 1) return false;
    const Vec3 q = cross(s, e1);
    const float v = dot(d, q) / det;
    if (v < 0 || u + v > 1) return false;
    const float t = dot(e2, q) / det;
    return t > 0 && t < 1;
}

// The least distance between the segments a-b and c-d.
float segmentsApart(Vec3 a, Vec3 b, Vec3 c, Vec3 d) {
    float best = 1e9f;
    for (int i = 0; i <= 40; ++i) {
        const Vec3 p = a + (b - a) * (i / 40.0f);
        const Vec3 cd = d - c;
        const float len2 = dot(cd, cd);
        const float t = len2 > 0 ? clamp(dot(p - c, cd) / len2, 0.0f, 1.0f) : 0.0f;
        best = std::min(best, distance(p, c + cd * t));
    }
    return best;
}

struct Leg {
    float h, v, seconds;
};

struct Route {
    const char* level;
    std::vector<Leg> legs;
};

class CameraView : public ::testing::TestWithParam<Route> {};

TEST_P(CameraView, TheHeroIsNeverHiddenAndTheCameraNeverInsideHim) {
    const Route& route = GetParam();
    host::Engine engine;
    time::setScale(1);
    ASSERT_TRUE(engine.loadScene(route.level));
    engine.frame();
    engine.click("/Canvas/TaskPanel/Close");
    engine.frame();
    GameObject* hero = scene::findWithTag(tags::Player);
    ASSERT_NE(hero, nullptr);
    GameObject* cam = hero->findChild("MainCamera");
    ASSERT_NE(cam, nullptr);
    auto* body = hero->getComponent<CharacterController>();
    ASSERT_NE(body, nullptr);
    const MeshData city = cityOf(engine.world());
    ASSERT_GT(city.triangles(), 1000u) << "a street level";

    int samples = 0, hidden = 0, inside = 0;
    std::string first;
    auto sample = [&] {
        if (!cam->activeInHierarchy()) return;
        ++samples;
        const Vec3 eye = cam->transform().position();
        const Vec3 feet = hero->transform().position();
        const float top = body->center.y + body->height / 2, radius = body->radius;
        // Inside his body: within its radius of the axis, between his feet and the top.
        const Vec3 across{eye.x - feet.x, 0, eye.z - feet.z};
        if (across.length() < radius && eye.y > feet.y && eye.y < feet.y + top) ++inside;
        // His head, seen from the camera.
        bool blocked = false;
        std::string by;
        for (float up : {1.6f}) {
            const Vec3 at = feet + Vec3{0, up, 0};
            const Vec3 lo{std::min(eye.x, at.x) - 0.1f, std::min(eye.y, at.y) - 0.1f, std::min(eye.z, at.z) - 0.1f};
            const Vec3 hi{std::max(eye.x, at.x) + 0.1f, std::max(eye.y, at.y) + 0.1f, std::max(eye.z, at.z) + 0.1f};
            // (The road's own surface, the first piece, is drawn with the craters cut in it.)
            for (std::size_t i = 6; i + 2 < city.vertices.size() && !blocked; i += 3) {
                auto at3 = [&](std::size_t k) {
                    const Vertex& v = city.vertices[k];
                    return Vec3{v.px, v.py, v.pz};
                };
                const Vec3 p0 = at3(i), p1 = at3(i + 1), p2 = at3(i + 2);
                if (std::max({p0.x, p1.x, p2.x}) < lo.x || std::min({p0.x, p1.x, p2.x}) > hi.x ||
                    std::max({p0.y, p1.y, p2.y}) < lo.y || std::min({p0.y, p1.y, p2.y}) > hi.y ||
                    std::max({p0.z, p1.z, p2.z}) < lo.z || std::min({p0.z, p1.z, p2.z}) > hi.z)
                    continue;
                if (crosses(eye, at, p0, p1, p2)) {
                    blocked = true;
                    by = "the city at " + std::to_string(p0.x) + ", " + std::to_string(p0.y) + ", " + std::to_string(p0.z);
                }
            }
            // The other characters' bodies.
            for (GameObject* other : scene::findAllWithTag(tags::Enemy)) {
                auto* cc = other->getComponent<CharacterController>();
                if (blocked || !cc || !cc->live()) continue;
                const Vec3 base = other->transform().position() + Vec3{0, cc->center.y, 0};
                const float half = std::max(cc->height / 2 - cc->radius, 0.0f);
                if (segmentsApart(eye, at, base - Vec3{0, half, 0}, base + Vec3{0, half, 0}) < cc->radius) {
                    blocked = true;
                    by = other->name();
                }
            }
        }
        if (blocked) {
            ++hidden;
            if (first.empty())
                first = "at " + std::to_string(engine.world().now()) + " s, hero at " + std::to_string(feet.x) + ", " +
                        std::to_string(feet.z) + ", camera at " + std::to_string(eye.x) + ", " + std::to_string(eye.y) + ", " + std::to_string(eye.z) + ", by " + by;
        }
    };
    for (const Leg& leg : route.legs) {
        engine.input().setAxis(inputs::Horizontal, leg.h);
        engine.input().setAxis(inputs::Vertical, leg.v);
        for (int f = 0; f < static_cast<int>(leg.seconds * 60); ++f) {
            engine.frame();
            if (f % 10 == 0) sample();
        }
    }
    EXPECT_GT(samples, 50);
    EXPECT_EQ(hidden, 0) << "of " << samples << " samples; the first " << first;
    EXPECT_EQ(inside, 0) << "of " << samples << " samples";
}

// Runs round the blocks, across the view and back at the camera, under the trees and awnings.
std::vector<Leg> streets() {
    return {{0, 1, 3}, {1, 0, 2.5f}, {0, 1, 2}, {-1, 0, 3}, {0, -1, 2.5f}, {1, 1, 2}, {0, 0, 2},
            {-1, 1, 3}, {0, 1, 4}, {1, 0, 3}, {0, -1, 2}, {-1, -1, 2}, {0, 1, 3}};
}

INSTANTIATE_TEST_SUITE_P(StreetLevels, CameraView,
                         ::testing::Values(Route{"Level4", streets()}, Route{"Level9", streets()},
                                           Route{"Level10", streets()}),
                         [](const auto& info) { return std::string(info.param.level); });

}  // namespace
