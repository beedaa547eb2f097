// Controller moves of a frame are worked out side by side on worker threads and then made in the
// order they were asked for, so a crowd walks exactly the same way whatever the number of threads.
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "city/CivilianScript.h"
#include "frame/frame.h"
#include "host/core/engine.h"
#include "host/physics/physics.h"

namespace sc::test {
namespace {

// A tight crowd of wandering civilians, close enough to walk into one another all the time.
std::vector<Vec3> walk(unsigned threads, int frames) {
    host::Engine engine;
    host::Physics::of(engine.world())->setWorkerThreads(threads);
    GameObject* ground = engine.spawn("Ground");
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<Collider>()->size = {200, 1, 200};
    std::vector<GameObject*> crowd;
    for (int i = 0; i < 400; ++i) {
        GameObject* o = engine.spawn("Civilian");
        o->transform().setPosition({(i % 20) * 1.0f - 10, 0, (i / 20) * 1.0f - 10});
        auto* cc = o->addComponent<CharacterController>();
        cc->radius = 0.4f;
        cc->height = 1.8f;
        cc->center = {0, 0.9f, 0};
        engine.add<CivilianScript>(o);
        crowd.push_back(o);
    }
    engine.frames(frames);
    std::vector<Vec3> at;
    for (auto* o : crowd) at.push_back(o->transform().position());
    return at;
}

TEST(ParallelMoves, ACrowdWalksBitForBitTheSameOnOneThreadAndOnSixteen) {
    const std::vector<Vec3> one = walk(1, 90);
    const std::vector<Vec3> many = walk(16, 90);
    ASSERT_EQ(one.size(), many.size());
    EXPECT_EQ(std::memcmp(one.data(), many.data(), one.size() * sizeof(Vec3)), 0);
    for (std::size_t i = 0; i < one.size(); ++i) {
        ASSERT_EQ(std::memcmp(&one[i], &many[i], sizeof(Vec3)), 0) << "civilian " << i;
    }

    // They did walk, they stayed on the ground, and none ended up inside another.
    int moved = 0;
    for (std::size_t i = 0; i < one.size(); ++i) {
        const Vec3 start{(int(i) % 20) * 1.0f - 10, 0, (int(i) / 20) * 1.0f - 10};
        if (distance(start, one[i]) > 1) ++moved;
        EXPECT_NEAR(one[i].y, 0, 0.05f) << "civilian " << i;
        for (std::size_t j = i + 1; j < one.size(); ++j) {
            const float dx = one[i].x - one[j].x, dz = one[i].z - one[j].z;
            EXPECT_GE(dx * dx + dz * dz, 0.79f * 0.79f) << "civilians " << i << " and " << j;
        }
    }
    EXPECT_GT(moved, 200);
}

}  // namespace
}  // namespace sc::test
