// The bus-parking mission under a long stay: every physics step of a stay begins one or two
// timed routines that live 2 or 5 s, so hundreds wait at once. One 10 s stay, frame by frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "city/PassengerWalk.h"
#include "city/Waypoint.h"
#include "city/busparking.h"
#include "frame/frame.h"
#include "host/engine/engine.h"

using namespace sc;

namespace {

GameObject* spawnState(host::Engine& e, const char* name, bool on) {
    GameObject* o = e.spawn(name);
    o->setActive(on);
    return o;
}

// A bus parked over a stop, with every object of the sequence wired up: the physics reports the
// arrival and then a stay on every step.
void parkBus(host::Engine& engine, bool parked) {
    GameObject* pointer = engine.spawn("Pointer");
    engine.add<Waypoint>(pointer);
    GameObject* rider = engine.spawn("Passenger");
    rider->addComponent<Animator>();
    rider->addComponent<NavAgent>();
    auto* walk = engine.add<PassengerWalk>(rider);
    GameObject* p0 = engine.spawn("P0");
    GameObject* p1 = engine.spawn("P1");
    p1->transform().setPosition({20, 0, 0});
    GameObject* bus = engine.spawn("Bus");
    auto* volume = bus->addComponent<Collider>();
    volume->isTrigger = true;
    volume->size = {2.5f, 3, 10};
    engine.add<busparking>(bus, [&](busparking& m) {
        m.otherobj = pointer;
        m.Passenger = walk;
        m.points = {&p0->transform(), &p1->transform()};
        m.target = p1;
        m.fade = spawnState(engine, "Fade", false);
        m.door = spawnState(engine, "Door", true);
        m.door1 = spawnState(engine, "Door1", false);
        m.mainCamera = spawnState(engine, "MainCamera", false);
        m.panel = spawnState(engine, "Panel", false);
    });
    GameObject* stop = engine.spawn("Stop");
    stop->setTag(std::string(tags::Target));
    stop->addComponent<Collider>();
    if (!parked) stop->transform().setPosition({0, 0, 40});
}

// One iteration is a whole 10 s stay (600 frames); frameTime is the mean cost of one of them.
void BusParkingLongStay(benchmark::State& state) {
    constexpr float kStaySeconds = 10;
    constexpr int kStayFrames = static_cast<int>(kStaySeconds * 60);
    std::size_t peakRoutines = 0;
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<host::Engine>();
        parkBus(*engine, state.range(0) == 1);
        state.ResumeTiming();
        for (int f = 0; f < kStayFrames; ++f) {
            engine->frame();
            peakRoutines = std::max(peakRoutines, engine->world().liveRoutines());
        }
        frames += kStayFrames;
        state.PauseTiming();  // the engine's teardown is not part of the stay
        engine.reset();
        state.ResumeTiming();
    }
    // A stay that never reached the mission would measure nothing.
    if (state.range(0) == 1 && peakRoutines < 300) state.SkipWithError("the stay did not begin its routines");
    state.counters["peakRoutines"] = static_cast<double>(peakRoutines);
    state.counters["frameTime"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
// Arg 1: parked over the stop for the whole run; arg 0: the same scene with the stop out of reach.
BENCHMARK(BusParkingLongStay)->Arg(1)->Arg(0)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
