// The level referee and the mission points count the "Surrender" markers on every frame. A
// crowded level: many enemies whose markers come and go while the level runs, frame by frame.
#include <benchmark/benchmark.h>

#include <vector>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "missions/GameManager.h"
#include "missions/LastMissionScript.h"
#include "missions/MissionPointScript.h"

using namespace sc;

namespace {

void BM_LevelFrameWithMarkers(benchmark::State& state) {
    const int markers = static_cast<int>(state.range(0));
    host::Engine engine;
    std::vector<GameObject*> all;
    for (int i = 0; i < markers; ++i) {
        auto* m = engine.spawn("Surrender");
        m->setTag(std::string(tags::Surrender));
        all.push_back(m);
    }
    engine.add<GameManager>(engine.spawn("GameManager"), [](GameManager& g) { g.time = 1e6f; });
    for (int i = 0; i < 4; ++i) {
        engine.add<MissionPointScript>(engine.spawn("Point"), [](MissionPointScript& p) { p.Check = true; });
        engine.add<LastMissionScript>(engine.spawn("Last"), [](LastMissionScript& p) { p.Check = true; });
    }
    engine.frame();
    std::size_t i = 0;
    for (auto _ : state) {
        // One enemy falls and another wakes each frame, so the count is kept, not cached.
        all[i % all.size()]->setActive(false);
        all[(i + 1) % all.size()]->setActive(true);
        ++i;
        engine.frame();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_LevelFrameWithMarkers)->Arg(10)->Arg(1000)->Arg(10000);

}  // namespace

BENCHMARK_MAIN();
