// The menu screens as a player meets them: opening each shipped menu scene (reading, checking and
// building it), and one frame of the level-selection screen, whose manager re-applies the unlocks
// on every frame.
#include <benchmark/benchmark.h>

#include <string>

#include "frame/frame.h"
#include "host/engine/engine.h"

using namespace sc;

namespace {

void BM_OpenMenuScene(benchmark::State& state, const char* scene) {
    host::Engine engine;
    for (auto _ : state) {
        if (!engine.loadScene(scene)) state.SkipWithError("scene did not load");
        engine.frame();
    }
}
BENCHMARK_CAPTURE(BM_OpenMenuScene, MainMenu, "MainMenu")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenMenuScene, GamePromo, "GamePromo")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenMenuScene, Level_selection, "Level_selection")->Unit(benchmark::kMicrosecond);
BENCHMARK_CAPTURE(BM_OpenMenuScene, LoadingLevel, "LoadingLevel")->Unit(benchmark::kMicrosecond);

void BM_SelectionScreenFrame(benchmark::State& state) {
    host::Engine engine;
    prefs::setString(keys::savedlevel, "Level10");
    if (!engine.loadScene("Level_selection")) state.SkipWithError("scene did not load");
    engine.frame();
    for (auto _ : state) engine.frame();
}
BENCHMARK(BM_SelectionScreenFrame)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
