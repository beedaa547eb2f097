// How the host core scales: tag lookups in big scenes, many every-frame behaviours, a deep
// queue of delayed calls and many live routines.
#include <benchmark/benchmark.h>

#include "frame/frame.h"
#include "host/engine/engine.h"

using namespace sc;

namespace {

class Ticker : public Behaviour {
public:
    int ticks = 0;
    void everyFrame() override { ++ticks; }
    void ping() { ++ticks; }
    // Never finishes: each wake goes straight back to waiting, so the number of live routines
    // holds steady however many frames are timed.
    Routine loop() {
        for (;;) co_await wait(0.05f);
    }
    // invoke("ping") and startRoutine("loop") below pass these same strings, so a rename has to be
    // made in both places.
    static void describe(Schema<Ticker>& s) {
        s.method("ping", &Ticker::ping);
        s.method("loop", &Ticker::loop);
    }
};
SC_BEHAVIOUR(Ticker);

void CountByTag(benchmark::State& state) {
    host::Engine engine;
    // Every tenth object gets the counted tag, 100 of 1,000, and none is tagged Player, so that
    // lookup is a miss.
    for (long i = 0; i < state.range(0); ++i) engine.spawn("o")->setTag(i % 10 == 0 ? "Surrender" : "Untagged");
    for (auto _ : state) benchmark::DoNotOptimize(scene::countWithTag("Surrender") + (scene::findWithTag("Player") != nullptr));
}
BENCHMARK(CountByTag)->Arg(1000)->Arg(100000);

void EveryFrameBehaviours(benchmark::State& state) {
    host::Engine engine;
    for (long i = 0; i < state.range(0); ++i) engine.add<Ticker>(engine.spawn("t"));
    for (auto _ : state) engine.frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(EveryFrameBehaviours)->Arg(10000);

void DelayedCalls(benchmark::State& state) {
    for (auto _ : state) {
        // The calls are used up by running them, so each iteration builds a new engine and its
        // set-up is timed too.
        host::Engine engine;
        auto* t = engine.add<Ticker>(engine.spawn("t"));
        // Delays cycle from 0 to 0.999 s; with 1,000,000 calls, 1,000 share each delay. Running
        // 1.1 s outlasts the longest.
        for (long i = 0; i < state.range(0); ++i) t->invoke("ping", 0.001f * static_cast<float>(i % 1000));
        engine.runFor(1.1f);
        benchmark::DoNotOptimize(t->ticks);
    }
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(DelayedCalls)->Arg(1000000)->Unit(benchmark::kMillisecond);

void Routines(benchmark::State& state) {
    host::Engine engine;
    // These objects also have everyFrame, so the frame time includes that call as well as the
    // routines.
    for (long i = 0; i < state.range(0); ++i) engine.add<Ticker>(engine.spawn("r"))->startRoutine("loop");
    for (auto _ : state) engine.frame();
    state.SetItemsProcessed(state.iterations() * state.range(0));
}
BENCHMARK(Routines)->Arg(100000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
