// Controller moves of a frame are worked out side by side on worker threads and then made in the
// order they were asked for, so a crowd walks exactly the same way whatever the number of threads.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <string>
#include <vector>

#include "city/CivilianScript.h"
#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/physics/physics.h"

namespace sc::test {
namespace {

// Writes down every trigger event of its volume, in the order they come.
class VolumeLog : public Behaviour {
public:
    std::vector<std::string>* log = nullptr;
    void triggerEntered(Collider& o) override { write("enter", o); }
    void triggerStays(Collider& o) override { write("stay", o); }
    void write(const char* what, Collider& o) {
        log->push_back(std::to_string(time::frameCount()) + " " + gameObject().name() + " " + what + " " +
                       o.gameObject().name());
    }
    static void describe(Schema<VolumeLog>&) {}
};
SC_BEHAVIOUR(VolumeLog);

// A tight crowd of wandering civilians, close enough to walk into one another all the time;
// with `volumes`, among trigger spheres and boxes whose events are written to `log`.
std::vector<Vec3> walk(unsigned threads, int frames, int volumes = 0, std::vector<std::string>* log = nullptr) {
    host::Engine engine;
    host::Physics::of(engine.world())->setWorkerThreads(threads);
    GameObject* ground = engine.spawn("Ground");
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<Collider>()->size = {200, 1, 200};
    std::vector<GameObject*> crowd;
    for (int i = 0; i < 400; ++i) {
        GameObject* o = engine.spawn("Civilian" + std::to_string(i));
        o->transform().setPosition({(i % 20) * 1.0f - 10, 0, (i / 20) * 1.0f - 10});
        auto* cc = o->addComponent<CharacterController>();
        cc->radius = 0.4f;
        cc->height = 1.8f;
        cc->center = {0, 0.9f, 0};
        engine.add<CivilianScript>(o);
        crowd.push_back(o);
    }
    for (int i = 0; i < volumes; ++i) {
        GameObject* v = engine.spawn("Volume" + std::to_string(i));
        v->transform().setPosition({(i % 10) * 2.0f - 10, 1, (i / 10) * 2.0f - 10});
        v->transform().setEulerAngles({0, i * 7.0f, 0});
        auto* c = v->addComponent<Collider>();
        c->isTrigger = true;
        if (i % 3 == 0) {
            c->size = {1.5f, 2, 0.5f};
        } else {
            c->shape = ShapeKind::Sphere;
            c->radius = i % 7 == 1 ? 1.5f : 0.3f + 0.1f * (i % 5);  // the widest meet their neighbours
        }
        engine.add<VolumeLog>(v, [&](VolumeLog& l) { l.log = log; });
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

// Trigger volumes enough to be shared out among the threads: every event the same, in the same
// order, on one thread and on sixteen.
TEST(ParallelMoves, TriggerEventsAreTheSameOnOneThreadAndOnSixteen) {
    std::vector<std::string> one, many;
    walk(1, 60, 100, &one);
    walk(16, 60, 100, &many);
    ASSERT_EQ(one.size(), many.size());
    for (std::size_t i = 0; i < one.size(); ++i) ASSERT_EQ(one[i], many[i]) << "event " << i;
    // The volumes all stand in the crowd from the start: every one of them has someone inside.
    for (int v = 0; v < 100; ++v) {
        const std::string entered = "2 Volume" + std::to_string(v) + " enter ";
        EXPECT_TRUE(std::any_of(one.begin(), one.end(), [&](const std::string& e) { return e.rfind(entered, 0) == 0; }))
            << "volume " << v;
    }
}

// Many volumes find who is inside them through cells, a few through Bullet's trees: the first
// twenty volumes of a hundred see the same events, in the same order, as twenty alone do.
TEST(ParallelMoves, ManyVolumesSeeWhatAFewSee) {
    auto firstTwenty = [](const std::vector<std::string>& log) {
        auto late = [](const std::string& name) { return name.rfind("Volume", 0) == 0 && std::stoi(name.substr(6)) >= 20; };
        std::vector<std::string> kept;
        for (const std::string& e : log) {
            // "FRAME VOLUME WHAT OTHER"
            const std::size_t a = e.find(' '), b = e.find(' ', a + 1), c = e.find(' ', b + 1);
            if (!late(e.substr(a + 1, b - a - 1)) && !late(e.substr(c + 1))) kept.push_back(e);
        }
        return kept;
    };
    std::vector<std::string> few, many;
    walk(4, 60, 20, &few);
    walk(4, 60, 100, &many);
    const std::vector<std::string> seen = firstTwenty(many);
    ASSERT_EQ(few.size(), seen.size());
    for (std::size_t i = 0; i < few.size(); ++i) ASSERT_EQ(few[i], seen[i]) << "event " << i;
    // Volumes meet one another as well as walkers.
    EXPECT_TRUE(std::any_of(few.begin(), few.end(),
                            [](const std::string& e) { return e.compare(e.rfind(' ') + 1, 6, "Volume") == 0; }));
}

// Walks its controller every frame, as the crowd's behaviours do, so that its moves are made
// with the others of the frame.
class Stroller : public Behaviour {
public:
    Vec3 velocity{};
    void everyFrame() override {
        if (auto* cc = getComponent<CharacterController>()) cc->simpleMove(velocity);
    }
    static void describe(Schema<Stroller>&) {}
};
SC_BEHAVIOUR(Stroller);

// A walker's broadphase box renewed far from any rigid body skips Bullet's search for pairs; a
// body that comes near later must still meet it.
TEST(ParallelMoves, BoxesDroppedOnACrowdThatWalkedAloneRestOnHeads) {
    host::Engine engine{host::EngineOptions{.frameTime = 0.02f}};
    GameObject* ground = engine.spawn("Ground");
    ground->transform().setPosition({0, -0.5f, 0});
    ground->addComponent<Collider>()->size = {400, 1, 400};
    std::vector<Stroller*> crowd;
    for (int i = 0; i < 40; ++i) {
        GameObject* o = engine.spawn("Walker");
        o->transform().setPosition({i * 3.0f - 60, 0, 0});
        o->addComponent<CharacterController>();  // radius 0.5, height 2
        crowd.push_back(engine.add<Stroller>(o, [](Stroller& s) { s.velocity = {0, 0, 2}; }));
    }
    engine.frames(100);  // 4 m each, their boxes renewed over and over with nothing to pair with

    std::vector<GameObject*> boxes;
    for (int i = 0; i < 40; i += 8) {
        const Vec3 at = crowd[i]->transform().position();
        GameObject* b = engine.spawn("Box");
        b->transform().setPosition(at + Vec3{0, 5, 0});
        b->addComponent<Collider>()->size = {0.5f, 0.5f, 0.5f};
        b->addComponent<RigidBody>()->mass = 1;
        boxes.push_back(b);
    }
    for (Stroller* s : crowd) s->velocity = {};
    engine.frames(150);
    for (GameObject* b : boxes) EXPECT_NEAR(b->transform().position().y, 2.25f, 0.05f) << "box over x = " << b->transform().position().x;
}

}  // namespace
}  // namespace sc::test
