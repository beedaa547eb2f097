// The bus-parking mission under a long stay: every physics step of a stay begins one or two
// timed routines that live 2 or 5 s, so hundreds wait at once. One 10 s stay, frame by frame.
#include <benchmark/benchmark.h>

#include <algorithm>
#include <memory>

#include "city/PassengerWalk.h"
#include "city/Waypoint.h"
#include "city/busparking.h"
#include "frame/frame.h"
#include "host/engine.h"

using namespace sc;

namespace {

// Sends what the bus's trigger volume reports while parked over a stop: the arrival, then a
// stay on every physics step.
class ParkedOverStop : public Behaviour {
public:
    Ref<GameObject> bus;
    Ref<Collider> stop;
    int stays = 0;
    bool arrived = false;
    static void describe(Schema<ParkedOverStop>&) {}
    void physicsStep() override {
        GameObject* b = bus.get();
        Collider* c = stop.get();
        if (!b || !c || stays <= 0) return;
        auto* w = host::World::current();
        if (!arrived) w->sendTrigger(*b, *c, kTriggerEntered);
        arrived = true;
        w->sendTrigger(*b, *c, kTriggerStays);
        --stays;
    }
};
SC_BEHAVIOUR(ParkedOverStop);

GameObject* spawnState(host::Engine& e, const char* name, bool on) {
    GameObject* o = e.spawn(name);
    o->setActive(on);
    return o;
}

// A bus parked over a stop for `seconds`, with every object of the sequence wired up.
void parkBus(host::Engine& engine, float seconds) {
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
    bus->addComponent<Collider>()->isTrigger = true;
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
    auto* stopCollider = stop->addComponent<Collider>();
    engine.add<ParkedOverStop>(engine.spawn("Parking"), [&](ParkedOverStop& p) {
        p.bus = bus;
        p.stop = stopCollider;
        p.stays = static_cast<int>(seconds / time::fixedStep());
    });
}

// One iteration is the whole 10 s stay (600 frames); frameTime is the mean cost of one of them.
void BusParkingLongStay(benchmark::State& state) {
    constexpr float kStaySeconds = 10;
    constexpr int kStayFrames = static_cast<int>(kStaySeconds * 60);
    std::size_t peakRoutines = 0;
    long frames = 0;
    for (auto _ : state) {
        state.PauseTiming();
        auto engine = std::make_unique<host::Engine>();
        parkBus(*engine, kStaySeconds);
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
    state.counters["peakRoutines"] = static_cast<double>(peakRoutines);
    state.counters["frameTime"] = benchmark::Counter(
        static_cast<double>(frames), benchmark::Counter::kIsRate | benchmark::Counter::kInvert);
}
BENCHMARK(BusParkingLongStay)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
