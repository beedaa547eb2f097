// The hero's per-frame work on its shipped controller: the stick swinging through every
// direction, the stock label rewritten each frame, and a magic attack fired on every frame
// so that the delayed calls of the attacks pile up.
#include <benchmark/benchmark.h>

#include <cmath>

#include "frame/frame.h"
#include "hero/PlayerScript.h"
#include "host/engine/engine.h"

using namespace sc;

namespace {

void BM_HeroFrame(benchmark::State& state) {
    host::Engine engine;
    GameObject* label = engine.spawn("Stock");
    auto* text = label->addComponent<TextLabel>();
    GameObject* hero = engine.spawn("Hero");
    hero->setTag("Player");
    hero->addComponent<CharacterController>()->grounded_ = true;
    hero->addComponent<Animator>()->controller = "hero";
    const bool magic = state.range(0) != 0;
    engine.add<PlayerScript>(hero, [&](PlayerScript& p) { p.spinnerText = text; });
    auto* player = hero->getComponent<PlayerScript>();
    engine.frame();
    long n = 0;
    for (auto _ : state) {
        const float a = static_cast<float>(n++) * 0.05f;
        engine.input().setAxis("Horizontal", std::sin(a));
        engine.input().setAxis("Vertical", std::cos(a * 0.7f) > 0.5f ? 1.0f : 0.0f);
        if (magic) player->MajicEffect1(1 + static_cast<int>(n % 12));
        engine.frame();
    }
    benchmark::DoNotOptimize(text->text);
}
BENCHMARK(BM_HeroFrame)->Arg(0)->Arg(1);

}  // namespace

BENCHMARK_MAIN();
