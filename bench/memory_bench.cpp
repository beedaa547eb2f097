// Memory that stays flat: the resident size after restarting a level 1,000 times against after
// 10, the objects a level holds after minutes of play against at its start, and what a thousand
// visits to the main menu (whose advertising facade survives every load) leave behind, and what
// loads left at the loading screen keep.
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

// The main menu and the level selection, back and forth, as a player browsing does: root objects
// and resident size after 100 visits against after 1,000, and how often the adverts started.
void BM_MenuVisits(benchmark::State& state) {
    for (auto _ : state) {
        host::Engine engine;
        scene::load("MainMenu");
        engine.frames(2);
        double rss100 = 0, roots100 = 0;
        for (int i = 1; i <= 1000; ++i) {
            scene::load("Level_selection");
            engine.frames(2);
            scene::load("MainMenu");
            engine.frames(2);
            if (i == 100) {
                rss100 = residentMb();
                roots100 = static_cast<double>(engine.world().roots().size());
            }
        }
        state.counters["rss_after_100_MB"] = rss100;
        state.counters["rss_after_1000_MB"] = residentMb();
        state.counters["roots_after_100"] = roots100;
        state.counters["roots_after_1000"] = static_cast<double>(engine.world().roots().size());
        state.counters["advert_starts"] = engine.ads().initialisations;
        state.counters["recorded_logs"] = static_cast<double>(engine.recorder().logs.size());
        if (engine.world().sceneName != "MainMenu") state.SkipWithError("the main menu did not load");
    }
}
BENCHMARK(BM_MenuVisits)->Iterations(1)->Unit(benchmark::kSecond);

// Every level in turn, three times over: what the second and third tours add to the first is
// what a long session keeps of scenes it has left.
void BM_LevelTours(benchmark::State& state) {
    for (auto _ : state) {
        host::Engine engine;
        double afterFirst = 0;
        for (int tour = 1; tour <= 3; ++tour) {
            for (const auto& level : scenes::Levels) {
                scene::load(level);
                engine.frames(30);
                if (engine.world().sceneName != level) state.SkipWithError("a level did not load");
            }
            if (tour == 1) afterFirst = residentMb();
        }
        state.counters["rss_after_1_tour_MB"] = afterFirst;
        state.counters["rss_after_3_tours_MB"] = residentMb();
        state.counters["scenes_held"] = static_cast<double>(engine.scenesHeld());
    }
}
BENCHMARK(BM_LevelTours)->Iterations(1)->Unit(benchmark::kSecond);

// A player who picks a level and backs out of the loading screen before it comes in, 200 times:
// each load left behind used to keep its prepared level (about a megabyte) for the whole run.
void BM_AbandonedLoads(benchmark::State& state) {
    for (auto _ : state) {
        host::Engine engine;
        prefs::setString(keys::leveltoloadz, "Level1");
        double rss20 = 0;
        for (int i = 1; i <= 200; ++i) {
            scene::load("LoadingLevel");
            engine.frames(30);  // half a second: the level is let in at six
            scene::load("MainMenu");
            engine.frames(2);
            if (i == 20) rss20 = residentMb();
        }
        state.counters["rss_after_20_MB"] = rss20;
        state.counters["rss_after_200_MB"] = residentMb();
        state.counters["loads_held"] = static_cast<double>(engine.backgroundLoads());
        if (engine.world().sceneName != "MainMenu") state.SkipWithError("the main menu did not load");
    }
}
BENCHMARK(BM_AbandonedLoads)->Iterations(1)->Unit(benchmark::kSecond);

}  // namespace

BENCHMARK_MAIN();
