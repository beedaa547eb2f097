// The cells that controller moves find their neighbours in: every body whose box meets the
// query, once, whatever its size and wherever it stands.
#include <gtest/gtest.h>

#include <btBulletCollisionCommon.h>

#include <algorithm>
#include <deque>
#include <random>
#include <vector>

#include "host/physics/solid_grid.h"

namespace sc::host {
namespace {

struct Body {
    btCollisionObject object;
    btVector3 lo, hi;
};

bool meets(const Body& b, const btVector3& lo, const btVector3& hi) {
    return b.lo.x() <= hi.x() && b.lo.y() <= hi.y() && b.lo.z() <= hi.z() && b.hi.x() >= lo.x() &&
           b.hi.y() >= lo.y() && b.hi.z() >= lo.z();
}

TEST(SolidGrid, FindsEveryBodyItsQueryMeetsOnce) {
    std::mt19937 rng(7);
    auto uni = [&](float a, float b) { return std::uniform_real_distribution<float>(a, b)(rng); };
    std::deque<Body> bodies;
    auto add = [&](btVector3 centre, btVector3 half) {
        bodies.emplace_back();
        bodies.back().lo = centre - half;
        bodies.back().hi = centre + half;
    };
    // Walkers, props, houses and a ground: every size of cell, and the list of vast ones.
    for (int i = 0; i < 600; ++i) add({uni(-60, 60), uni(0, 2), uni(-60, 60)}, {0.4f, 0.9f, 0.4f});
    for (int i = 0; i < 100; ++i) add({uni(-60, 60), uni(0, 2), uni(-60, 60)}, {uni(0.01f, 3), 1, uni(0.01f, 3)});
    for (int i = 0; i < 30; ++i) add({uni(-300, 300), 5, uni(-300, 300)}, {uni(5, 40), 10, uni(5, 40)});
    add({0, -0.5f, 0}, {1000, 0.5f, 1000});
    // Bodies lying exactly on cell borders, and one far off on its own.
    for (float x : {-4.0f, -2.0f, 0.0f, 2.0f, 16.0f}) add({x + 0.4f, 1, 0.4f}, {0.4f, 0.9f, 0.4f});
    add({1e6f, 0, -1e6f}, {0.4f, 0.9f, 0.4f});

    SolidGrid grid;
    grid.clear();
    for (Body& b : bodies) grid.add(&b.object, b.lo, b.hi);
    grid.build();

    std::vector<btCollisionObject*> found;
    for (int q = 0; q < 500; ++q) {
        const btVector3 centre = q < 450 ? btVector3(uni(-70, 70), uni(-1, 3), uni(-70, 70))
                                         : btVector3(uni(-400, 400), uni(-1, 12), uni(-400, 400));
        const btVector3 half(uni(0, 3), uni(0, 2), uni(0, 3));
        const btVector3 slack = q % 3 ? btVector3(0, 0, 0) : btVector3(0.1f, 1e30f, 0.1f);
        const btCollisionObject* self = &bodies[q % 600].object;
        found.clear();
        grid.gather(centre - half, centre + half, slack, self, found);

        std::vector<btCollisionObject*> expected;
        for (Body& b : bodies)
            if (&b.object != self && meets(b, centre - half - slack, centre + half + slack)) expected.push_back(&b.object);
        std::sort(expected.begin(), expected.end());
        std::vector<btCollisionObject*> got = found;
        std::sort(got.begin(), got.end());
        ASSERT_EQ(got, expected) << "query " << q;
    }

    // The far-off one is found where it stands.
    found.clear();
    grid.gather({1e6f - 1, 0, -1e6f - 1}, {1e6f + 1, 1, -1e6f + 1}, {0, 0, 0}, nullptr, found);
    ASSERT_EQ(found.size(), 1u);
    EXPECT_EQ(found[0], &bodies.back().object);
}

TEST(SolidGrid, RebuiltWithNothingFindsNothing) {
    btCollisionObject a;
    SolidGrid grid;
    grid.clear();
    grid.add(&a, {0, 0, 0}, {1, 1, 1});
    grid.build();
    grid.clear();
    grid.build();
    std::vector<btCollisionObject*> found;
    grid.gather({-5, -5, -5}, {5, 5, 5}, {0, 0, 0}, nullptr, found);
    EXPECT_TRUE(found.empty());
}

}  // namespace
}  // namespace sc::host
