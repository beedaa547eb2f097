/*
 * Measures what a frame costs in a crowd whose layout depends only on the number of civilians. The
 * bench fills a freshly seeded engine, runs the warm-up, and only then resets the physics' phase
 * times and notes the event counters, so that its figures cover just the timed frames. The printed
 * mean and 95th percentile come from whole frames on the wall clock. When phases are asked for,
 * the physics' own times split that mean up, and a hash of the walkers' last positions follows.
 */
#include "app/tools/crowd.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <numeric>

#include "city/CivilianScript.h"
#include "enemies/DetectPlayer.h"
#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/physics/physics.h"
#include "missions/GameManager.h"

namespace sc::app {

namespace {

constexpr float kSpacing = 3.0f;         // between civilians at the start
constexpr float kRadius = 0.4f;          // every capsule: 1.8 m tall, standing on y = 0
constexpr float kHeight = 1.8f;
constexpr float kDetectionRadius = 8.0f;

// `count` points on a square grid centred on the origin; an even number of columns, so no
// point falls on the origin, where the hero stands.
std::vector<Vec3> grid(int count, float spacing) {
    std::vector<Vec3> points;
    if (count <= 0) return points;
    // For 10 points the root rounds up to 4 columns, and the rows round up to 13 / 4 = 3, the last
    // holding two points. For 9 points, 3 columns become 4.
    int cols = static_cast<int>(std::ceil(std::sqrt(static_cast<double>(count))));
    if (cols % 2 == 1) ++cols;
    const int rows = (count + cols - 1) / cols;
    points.reserve(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
        const int col = i % cols, row = i / cols;
        // With 4 columns 3 m apart, x runs -4.5, -1.5, 1.5, 4.5: the middle columns stay half a
        // spacing off centre.
        points.push_back({(static_cast<float>(col) - cols * 0.5f + 0.5f) * spacing, 0,
                          (static_cast<float>(row) - rows * 0.5f + 0.5f) * spacing});
    }
    return points;
}

// The centre is raised by half the height, so the object's own position is at its feet.
CharacterController* capsule(GameObject* o) {
    auto* cc = o->addComponent<CharacterController>();
    cc->radius = kRadius;
    cc->height = kHeight;
    cc->center = {0, kHeight / 2, 0};
    return cc;
}

}  // namespace

CrowdScene buildCrowd(host::Engine& engine, int civilians) {
    CrowdScene scene;
    GameObject* ground = engine.spawn("Ground");
    ground->setLayer(physics::layerNumber("Ground"));
    ground->transform().setPosition({0, -0.5f, 0});
    // The box is 1 m thick and centred at y = -0.5, which puts its top face at y = 0.
    ground->addComponent<Collider>()->size = {2000, 1, 2000};

    GameObject* hero = engine.spawn("Hero");
    hero->setTag(std::string(tags::Player));
    capsule(hero);

    for (Vec3 p : grid(civilians, kSpacing)) {
        GameObject* o = engine.spawn("Civilian");
        o->transform().setPosition(p);
        capsule(o);
        engine.add<CivilianScript>(o);
        scene.walkers.push_back(o);
        ++scene.civilians;
    }

    // A tenth of the points at sqrt(10) times the spacing cover about the same area: 2000
    // civilians take 46 columns of 3 m, 138 m across, and 200 brawlers 16 columns of about 9.5 m,
    // 152 m. The division drops the remainder, so fewer than ten civilians bring no brawler.
    for (Vec3 p : grid(civilians / 10, kSpacing * std::sqrt(10.0f))) {
        GameObject* brawler = engine.spawn("Brawler");
        brawler->transform().setPosition(p);
        CharacterController* cc = capsule(brawler);
        // Nothing walks a brawler but its pursuit, which runs only on the ground: it stands there.
        cc->grounded_ = true;
        GameObject* detection = engine.spawn("Detection", brawler);
        detection->transform().setLocalPosition({0, kHeight / 2, 0});
        auto* volume = detection->addComponent<Collider>();
        volume->shape = ShapeKind::Sphere;
        volume->radius = kDetectionRadius;
        volume->isTrigger = true;
        // The lambda holds this iteration's locals by reference, so it may only run before the
        // iteration ends.
        engine.add<DetectPlayer>(detection, [&](DetectPlayer& d) {
            d.enemy = &brawler->transform();
            d.captain = hero;
            d.cc = cc;
        });
        engine.spawn("Surrender", brawler)->setTag(std::string(tags::Surrender));
        ++scene.brawlers;
    }

    GameObject* manager = engine.spawn("GameManager");
    engine.add<GameManager>(manager, [](GameManager& g) { g.time = 1e9f; });
    return scene;
}

// The walkers' order counts as well as their positions, so hashes compare only between scenes
// built with the same number of civilians.
std::uint64_t crowdState(const CrowdScene& scene) {
    std::uint64_t h = 1469598103934665603ull;  // FNV-1a over the positions' bytes
    for (const GameObject* o : scene.walkers) {
        const Vec3 p = o->transform().position();
        unsigned char bytes[sizeof p];
        std::memcpy(bytes, &p, sizeof p);
        for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    }
    return h;
}

double FrameTimes::mean() const {
    return ms.empty() ? 0 : std::accumulate(ms.begin(), ms.end(), 0.0) / static_cast<double>(ms.size());
}

double FrameTimes::percentile(double p) const {
    if (ms.empty()) return 0;
    // Sorts a copy, leaving the samples in frame order.
    std::vector<double> sorted = ms;
    std::sort(sorted.begin(), sorted.end());
    // The smallest sample with at least the fraction p of all samples at or below it.
    auto rank = static_cast<std::size_t>(std::ceil(std::clamp(p, 0.0, 1.0) * static_cast<double>(sorted.size())));
    // Ranks count from 1: ten samples at p = 0.95 give 9.5, rounded up to 10, the largest. At p =
    // 0 the rank is raised to 1, the smallest.
    return sorted[std::max<std::size_t>(rank, 1) - 1];
}

FrameTimes timeFrames(host::Engine& engine, int warmupFrames, int frames) {
    engine.frames(warmupFrames);
    FrameTimes t;
    t.ms.reserve(static_cast<std::size_t>(std::max(frames, 0)));
    for (int i = 0; i < frames; ++i) {
        const auto start = std::chrono::steady_clock::now();
        engine.frame();
        const auto end = std::chrono::steady_clock::now();
        t.ms.push_back(std::chrono::duration<double, std::milli>(end - start).count());
    }
    return t;
}

int runCrowdBench(const CrowdOptions& o) {
    host::EngineOptions eo;
    eo.seed = 12345;
    host::Engine engine(eo);
    host::Physics* physics = host::Physics::of(engine.world());
    if (physics) physics->setWorkerThreads(static_cast<unsigned>(std::max(o.threads, 0)));
    CrowdScene scene = buildCrowd(engine, o.civilians);
    // Warmed up here, with 0 passed to timeFrames below, because the resets must fall between the
    // warm-up and the first timed frame.
    engine.frames(o.warmupFrames);
    if (physics) physics->resetPhaseTimes();
    const host::World::EventCounts eventsBefore = engine.world().eventCounts;
    FrameTimes t = timeFrames(engine, 0, o.frames);
    std::printf("crowd N=%d brawlers=%d threads=%u frames=%d ms_per_frame=%.3f p95_ms=%.3f\n", scene.civilians,
                scene.brawlers, physics ? physics->workerThreads() : 1u, o.frames, t.mean(), t.percentile(0.95));
    if (o.phases && physics && o.frames > 0) {
        // Mean milliseconds a frame; the rest is everything else the frame did (physics-step
        // handlers, delayed calls, routines, animation, navigation, after-frame handlers).
        const host::Physics::PhaseTimes& p = physics->phaseTimes();
        // Turns seconds summed over the run into milliseconds a frame: 3 s over 600 frames is 5
        // ms.
        const double perFrame = 1000.0 / o.frames;
        const double moves = p.moves * perFrame, triggers = p.triggers * perFrame;
        const double simulation = p.simulation * perFrame, touches = p.touches * perFrame;
        const double delivery = p.delivery * perFrame, behaviours = p.everyFrame * perFrame;
        const double rest = t.mean() - moves - triggers - simulation - touches - delivery - behaviours;
        std::printf("phases ms_per_frame: moves=%.3f step=%.3f (triggers=%.3f simulation=%.3f touches=%.3f) "
                    "delivery=%.3f behaviours=%.3f rest=%.3f steps_per_frame=%.2f\n",
                    moves, triggers + simulation + touches, triggers, simulation, touches, delivery, behaviours, rest,
                    static_cast<double>(p.steps) / o.frames);
        // Touch events a step: each side of each touch offered, those with a handler sent, and
        // the handler calls they made.
        const host::World::EventCounts& e = engine.world().eventCounts;
        // At least 1, so that a run in which no physics step happened doesn't divide by zero.
        const double steps = std::max<double>(static_cast<double>(p.steps), 1);
        std::printf("events per step: offered=%.0f sent=%.0f handled=%.0f\n",
                    static_cast<double>(e.offered - eventsBefore.offered) / steps,
                    static_cast<double>(e.sent - eventsBefore.sent) / steps,
                    static_cast<double>(e.handled - eventsBefore.handled) / steps);
        std::printf("state: %016llx\n", static_cast<unsigned long long>(crowdState(scene)));
    }
    return 0;
}

}  // namespace sc::app
