// The shipped levels: how long a level takes to load (its navigation mesh included), what one
// frame of it costs while its enemies, civilians and shells go about their business, and what a
// crater costs the navigation mesh's builder.
#include <benchmark/benchmark.h>

#include <string>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/navigation/navigation.h"
#include "missions/GameManager.h"

using namespace sc;

namespace {

std::string level(const benchmark::State& state) { return "Level" + std::to_string(state.range(0)); }

void BM_LoadLevel(benchmark::State& state) {
    host::Engine engine;
    const std::string name = level(state);
    for (auto _ : state) {
        if (!engine.loadScene(name)) state.SkipWithError("the level did not load");
    }
}
BENCHMARK(BM_LoadLevel)->DenseRange(1, 10)->Unit(benchmark::kMillisecond);

void BM_LevelFrame(benchmark::State& state) {
    host::Engine engine;
    if (!engine.loadScene(level(state))) {
        state.SkipWithError("the level did not load");
        return;
    }
    // The clock must not run out while the benchmark takes its many frames.
    if (GameObject* gm = scene::findByPath("/Managers/GameManager"))
        if (auto* referee = gm->getComponent<GameManager>()) referee->time = 1e9f;
    engine.runFor(2);  // past the first frames' set-up
    for (auto _ : state) engine.frame();
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LevelFrame)->DenseRange(1, 10)->Unit(benchmark::kMicrosecond);

// What a crater costs the navigation builder's thread on a level: the colliders' copy made into
// triangles and only the tiles it changed built again (second argument 1), against the whole
// mesh built from nothing (0), as every crater did before.
void BM_CraterRebuild(benchmark::State& state) {
    host::Engine engine;
    if (!engine.loadScene(level(state))) {
        state.SkipWithError("the level did not load");
        return;
    }
    auto* nav = engine.world().subsystem<host::Navigation>();
    GameObject* ground = scene::findByPath("/Ground");
    auto* deformer = ground ? ground->getComponent<TerrainDeformer>() : nullptr;
    if (!nav || !nav->mesh() || !deformer) {
        state.SkipWithError("no mesh or no deformable ground");
        return;
    }
    const host::NavSettings settings = nav->mesh()->settings;
    // The first crater turns the ground's box into a height field, which every tile sees; the
    // second, shallower, dents only where it falls.
    deformer->crater({10, 0, 10}, 8);
    const auto before = host::buildNavMesh(host::gatherGeometry(engine.world(), settings), settings);
    deformer->crater({-20, 0, 15}, 6);
    const auto gather = host::snapshotGeometry(engine.world(), settings);
    const bool byTile = state.range(1) == 1;
    int built = 0;
    for (auto _ : state) {
        const auto mesh = host::buildNavMesh(gather(), settings, byTile ? before.get() : nullptr);
        built = mesh ? mesh->tilesBuilt : 0;
        benchmark::DoNotOptimize(mesh);
    }
    state.counters["tiles_built"] = built;
    state.counters["tiles"] = before ? before->tiles : 0;
}
BENCHMARK(BM_CraterRebuild)->Args({8, 0})->Args({8, 1})->Args({10, 0})->Args({10, 1})->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
