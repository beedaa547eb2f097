// The shipped levels: how long a level takes to load (its navigation mesh included) and what
// one frame of it costs while its enemies, civilians and shells go about their business.
#include <benchmark/benchmark.h>

#include <string>

#include "frame/frame.h"
#include "host/engine/engine.h"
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

}  // namespace

BENCHMARK_MAIN();
