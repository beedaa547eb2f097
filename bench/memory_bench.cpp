// Memory that stays flat: the resident size after restarting a level 1,000 times against after
// 10, and the objects a level holds after minutes of play against at its start.
//
//   build/release/bench/memory_bench
#include <benchmark/benchmark.h>

#include <fstream>
#include <string>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "missions/GameManager.h"

using namespace sc;

namespace {

// Resident set size in MB, from /proc.
double residentMb() {
    std::ifstream in("/proc/self/status");
    for (std::string line; std::getline(in, line);)
        if (line.rfind("VmRSS:", 0) == 0) return std::stod(line.substr(6)) / 1024.0;
    return 0;
}

void BM_LevelRestarts(benchmark::State& state) {
    const std::string name = "Level" + std::to_string(state.range(0));
    for (auto _ : state) {
        host::Engine engine;
        double after10 = 0;
        for (int i = 1; i <= 1000; ++i) {
            // As the restart button does: the running level again, from its file.
            scene::load(name);
            engine.frames(2);
            if (i == 10) after10 = residentMb();
        }
        state.counters["rss_after_10_MB"] = after10;
        state.counters["rss_after_1000_MB"] = residentMb();
        state.counters["scenes_held"] = static_cast<double>(engine.scenesHeld());
        if (engine.world().sceneName != name) state.SkipWithError(("the level did not load: " + (engine.recorder().logs.empty() ? std::string() : engine.recorder().logs.back())).c_str());
    }
}
BENCHMARK(BM_LevelRestarts)->Arg(10)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
