// A crowd of enemies around the hero: every brawler looks the hero up by tag each frame, runs
// its pursuit on every physics step, and its agent is re-targeted on every frame. One frame of
// the whole crowd, for a growing crowd.
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "enemies/DetectPlayer.h"
#include "enemies/EnemyScript.h"
#include "enemies/NavFollow.h"
#include "frame/frame.h"
#include "host/engine/engine.h"

using namespace sc;

namespace {

// Sends every detection volume the stay of the hero on each physics step, as the overlap of a
// crowd gathered round him would.
class HeroAmongThem : public Behaviour {
public:
    std::vector<Ref<GameObject>> volumes;
    Ref<Collider> hero;
    static void describe(Schema<HeroAmongThem>&) {}
    void physicsStep() override {
        Collider* c = hero.get();
        if (!c) return;
        auto* w = host::World::current();
        for (auto& v : volumes)
            if (GameObject* o = v.get()) w->sendTrigger(*o, *c, kTriggerStays);
    }
};
SC_BEHAVIOUR(HeroAmongThem);

void BM_EnemyCrowdFrame(benchmark::State& state) {
    host::Engine engine;
    auto* hero = engine.spawn("Hero");
    hero->setTag(std::string(tags::Player));
    auto* heroCollider = hero->addComponent<Collider>();
    std::vector<Ref<GameObject>> volumes;
    const int crowd = static_cast<int>(state.range(0));
    for (int i = 0; i < crowd; ++i) {
        auto* body = engine.spawn("Enemy" + std::to_string(i));
        // In a ring far enough out that nobody reaches the hero during the run.
        const float a = 2 * kPi * float(i) / float(crowd);
        body->transform().setPosition({std::cos(a) * 1e5f, 0, std::sin(a) * 1e5f});
        auto* anim = body->addComponent<Animator>();
        auto* cc = body->addComponent<CharacterController>();
        cc->grounded_ = true;
        body->addComponent<NavAgent>();
        engine.add<NavFollow>(body);
        auto* enemy = engine.add<EnemyScript>(body);
        auto* volume = engine.spawn("Detection", body);
        engine.add<DetectPlayer>(volume, [&](DetectPlayer& d) {
            d.anim = anim;
            d.enemy = &body->transform();
            d.enemyScript = enemy;
            d.captain = hero;
            d.cc = cc;
        });
        volumes.push_back(volume);
    }
    engine.add<HeroAmongThem>(engine.spawn("Overlap"), [&](HeroAmongThem& h) {
        h.volumes = volumes;
        h.hero = heroCollider;
    });
    engine.frames(2);
    for (auto _ : state) engine.frame();
    state.SetItemsProcessed(state.iterations() * crowd);
}
BENCHMARK(BM_EnemyCrowdFrame)->Arg(10)->Arg(100)->Arg(1000)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
