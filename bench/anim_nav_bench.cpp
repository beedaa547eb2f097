// Animation and navigation at the sizes a busy level reaches: a thousand animation controllers
// advanced by one frame, and two hundred agents re-targeted on every frame on a city-sized mesh
// (ten by ten blocks). Goals on this machine: under 1 ms and under 2 ms per frame.
#include <benchmark/benchmark.h>

#include <cmath>
#include <memory>
#include <vector>

#include "frame/frame.h"
#include "host/animation/animation.h"
#include "host/engine/engine.h"
#include "host/navigation/navigation.h"

using namespace sc;

namespace {

constexpr float kFrame = 1.0f / 60.0f;

void BM_AnimatorsAdvanceOneFrame(benchmark::State& state) {
    host::Engine engine;
    const int n = static_cast<int>(state.range(0));
    std::vector<Animator*> animators;
    const char* controllers[] = {"hero", "enemy", "gunman", "civilian"};
    for (int i = 0; i < n; ++i) {
        auto* a = engine.spawn("Animated" + std::to_string(i))->addComponent<Animator>();
        a->controller = controllers[i % 4];
        animators.push_back(a);
    }
    engine.frames(2);
    // Keep every controller busy: runners, punchers, shooters and fallers, set once.
    for (int i = 0; i < n; ++i) {
        Animator* a = animators[static_cast<std::size_t>(i)];
        switch (i % 4) {
        case 0: a->setBool(params::Run, i % 8 == 0); break;
        case 1: a->setBool(params::Run, true); break;
        case 2: a->setBool(params::Shoot, true); break;
        case 3: a->setBool(params::Fall, i % 8 == 3); break;
        }
    }
    auto* anim = engine.world().subsystem<host::Animation>();
    int frame = 0;
    for (auto _ : state) {
        if (++frame % 30 == 0)
            for (int i = 0; i < n; i += 4) animators[static_cast<std::size_t>(i)]->setTrigger(params::Punch);
        anim->update(engine.world(), kFrame);
    }
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AnimatorsAdvanceOneFrame)->Arg(1000)->Unit(benchmark::kMicrosecond);

// Ten by ten blocks of 20 m with 10 m streets between them, on a 300 m square.
void buildCity(host::Engine& engine) {
    auto* floor = engine.spawn("Floor");
    floor->transform().setPosition({0, -0.5f, 0});
    floor->addComponent<Collider>()->size = {300, 1, 300};
    for (int bx = 0; bx < 10; ++bx)
        for (int bz = 0; bz < 10; ++bz) {
            auto* block = engine.spawn("Block");
            block->transform().setPosition({-150 + 30.0f * bx + 15, 5, -150 + 30.0f * bz + 15});
            block->addComponent<Collider>()->size = {20, 10, 20};
        }
}

void BM_AgentsRetargetedEveryFrame(benchmark::State& state) {
    host::Engine engine;
    buildCity(engine);
    const int n = static_cast<int>(state.range(0));
    std::vector<NavAgent*> agents;
    for (int j = 0; j < n; ++j) {
        auto* o = engine.spawn("Agent" + std::to_string(j));
        // Along the north-south streets, spread over the whole city.
        o->transform().setPosition({-150 + 30.0f * static_cast<float>(j % 11), 0, -145 + static_cast<float>((j * 37) % 290)});
        auto* a = o->addComponent<NavAgent>();
        a->speed = 5;
        a->stoppingDistance = 1;
        agents.push_back(a);
    }
    auto* nav = engine.world().subsystem<host::Navigation>();
    host::NavSettings settings;
    settings.cellSize = 0.3f;
    nav->rebuild(engine.world(), settings);
    // The hero runs along the middle east-west street; every agent chases a point near him.
    double t = 0;
    auto step = [&] {
        t += kFrame;
        const Vec3 hero{static_cast<float>(-140 + std::fmod(t * 7, 280.0)), 0, 0};
        for (int j = 0; j < n; ++j)
            agents[static_cast<std::size_t>(j)]->setDestination(hero + Vec3{static_cast<float>(j % 5) - 2, 0, static_cast<float>(j % 3) - 1});
        nav->update(engine.world(), kFrame);
    };
    for (int i = 0; i < 120; ++i) step();  // paths planned, crowd moving
    for (auto _ : state) step();
    state.counters["polygons"] = nav->mesh() ? nav->mesh()->polygons : 0;
    state.SetItemsProcessed(state.iterations() * n);
}
BENCHMARK(BM_AgentsRetargetedEveryFrame)->Arg(200)->Unit(benchmark::kMicrosecond);

void BM_CityMeshBuild(benchmark::State& state) {
    host::Engine engine;
    buildCity(engine);
    host::NavSettings settings;
    settings.cellSize = 0.3f;
    for (auto _ : state) {
        auto mesh = host::buildNavMesh(host::gatherGeometry(engine.world(), settings), settings);
        benchmark::DoNotOptimize(mesh);
    }
}
BENCHMARK(BM_CityMeshBuild)->Unit(benchmark::kMillisecond)->Iterations(3);

}  // namespace

BENCHMARK_MAIN();
