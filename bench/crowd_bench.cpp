// The crowd at the limit: N civilians walking on character controllers, N/10 brawlers with 8 m
// detection volumes, the hero among them and a GameManager counting markers every frame (the
// scene of `spinnercity --bench crowd`). One iteration is one frame at 60 frames a second, after
// a warm-up; p95_ms is the 95th percentile of the frames timed.
#include <benchmark/benchmark.h>

#include <chrono>
#include <memory>

#include "app/tools/crowd.h"
#include "host/engine/engine.h"
#include "host/physics/physics.h"

using namespace sc;

namespace {

struct Crowd {
    host::Engine engine{host::EngineOptions{.seed = 12345}};
    app::CrowdScene scene;
    explicit Crowd(int n) {
        scene = app::buildCrowd(engine, n);
        engine.frames(60);
    }
};

void timeCrowd(benchmark::State& state, Crowd& c) {
    app::FrameTimes t;
    for (auto _ : state) {
        const auto start = std::chrono::steady_clock::now();
        c.engine.frame();
        const auto end = std::chrono::steady_clock::now();
        const double seconds = std::chrono::duration<double>(end - start).count();
        state.SetIterationTime(seconds);
        t.ms.push_back(seconds * 1000);
    }
    state.counters["ms_per_frame"] = t.mean();
    state.counters["p95_ms"] = t.percentile(0.95);
    state.counters["brawlers"] = c.scene.brawlers;
}

void CrowdFrame(benchmark::State& state) {
    Crowd c(static_cast<int>(state.range(0)));
    timeCrowd(state, c);
}
BENCHMARK(CrowdFrame)->Arg(500)->Arg(2000)->Arg(8000)->Arg(32000)->UseManualTime()->Unit(benchmark::kMillisecond)->MinTime(2);

}  // namespace

BENCHMARK_MAIN();
