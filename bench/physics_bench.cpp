// Physics under a crowd: 2,000 character controllers walking on a plane among 200 trigger
// volumes and 200 rigid bodies. One frame of that scene, and ray casts against it.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/physics/physics.h"

using namespace sc;

namespace {

// Walks a circle 1.5 m across its own 4 m square of the grid, so the load stays the same
// however long the run: through the zones and into the crates that lie there, rarely into
// another walker.
class CircleWalker : public Behaviour {
public:
    CharacterController* cc = nullptr;
    float phase = 0;
    void everyFrame() override {
        float a = phase + time::now() * 2.0f;
        if (cc) cc->simpleMove({3 * std::cos(a), 0, 3 * std::sin(a)});
    }
    static void describe(Schema<CircleWalker>&) {}
};
SC_BEHAVIOUR(CircleWalker);

struct Crowd {
    host::Engine engine;
    host::Physics* physics = nullptr;

    Crowd() {
        random::seed(7);
        GameObject* plane = engine.spawn("Plane");
        plane->setLayer(physics::layerNumber("Ground"));
        plane->transform().setPosition({0, -0.5f, 0});
        plane->addComponent<Collider>()->size = {400, 1, 400};

        for (int i = 0; i < 2000; ++i) {
            GameObject* o = engine.spawn("Walker");
            o->transform().setPosition({(i % 45) * 4.0f - 90, 0, (i / 45) * 4.0f - 90});
            auto* cc = o->addComponent<CharacterController>();
            engine.add<CircleWalker>(o, [&](CircleWalker& w) {
                w.cc = cc;
                w.phase = random::range(0.0f, 6.28f);
            });
        }
        for (int i = 0; i < 200; ++i) {
            GameObject* o = engine.spawn("Zone");
            o->transform().setPosition({random::range(-90.0f, 90.0f), 1, random::range(-90.0f, 90.0f)});
            auto* c = o->addComponent<Collider>();
            c->isTrigger = true;
            c->size = {3, 2, 3};
        }
        for (int i = 0; i < 200; ++i) {
            GameObject* o = engine.spawn("Crate");
            o->transform().setPosition({random::range(-90.0f, 90.0f), 0.5f, random::range(-90.0f, 90.0f)});
            o->addComponent<Collider>();
            o->addComponent<RigidBody>()->mass = 5;
        }
        physics = host::Physics::of(engine.world());
        engine.frames(30);  // bodies built, crates settled, walkers on their way
    }
};

Crowd& crowd() {
    static auto c = std::make_unique<Crowd>();
    return *c;
}

void CrowdFrame(benchmark::State& state) {
    Crowd& c = crowd();
    for (auto _ : state) c.engine.frame();
    state.counters["bodies"] = double(c.physics->bodiesInWorld());
}
BENCHMARK(CrowdFrame)->Unit(benchmark::kMillisecond);

// Only the physics step of such a frame, for where the time goes.
void CrowdStep(benchmark::State& state) {
    Crowd& c = crowd();
    for (auto _ : state) c.physics->physicsStep(c.engine.world(), 0.02f);
}
BENCHMARK(CrowdStep)->Unit(benchmark::kMillisecond);

void CrowdRaycasts(benchmark::State& state) {
    Crowd& c = crowd();
    c.engine.frames(3);  // the crowd on the move, as the rays of a frame see it
    std::vector<std::pair<Vec3, Vec3>> rays;
    random::seed(11);
    for (int i = 0; i < 10000; ++i) {
        Vec3 from{random::range(-90.0f, 90.0f), random::range(0.2f, 3.0f), random::range(-90.0f, 90.0f)};
        float a = random::range(0.0f, 6.28f);
        rays.push_back({from, Vec3{std::cos(a), random::range(-0.3f, 0.1f), std::sin(a)}});
    }
    for (auto _ : state) {
        int hits = 0;
        for (auto& [from, dir] : rays) hits += physics::raycast(from, dir, 30).has_value();
        benchmark::DoNotOptimize(hits);
    }
    state.SetItemsProcessed(state.iterations() * long(rays.size()));
}
BENCHMARK(CrowdRaycasts)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
