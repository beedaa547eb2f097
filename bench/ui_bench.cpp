// Screen presses in a full level: every press lays out the canvases and, when it misses them,
// finds the rendering camera across the whole scene. And the cost of making the music clip,
// the longest recipe, which happens once when a scene first names it.
#include <benchmark/benchmark.h>

#include <fstream>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/sound/sound.h"
#include "host/ui/ui.h"

using namespace sc;

namespace {

void buildLevel(host::Engine& e, int props, int controls) {
    for (int i = 0; i < props; ++i) {
        auto* o = e.spawn("Prop" + std::to_string(i));
        o->transform().setPosition({static_cast<float>(i % 50) * 3, 0, static_cast<float>(i / 50) * 3});
        o->addComponent<Renderer>();
        o->addComponent<Collider>();
    }
    auto* canvas = e.spawn("Canvas");
    canvas->addComponent<Canvas>();
    for (int i = 0; i < controls; ++i) {
        auto* c = e.spawn("Control" + std::to_string(i), canvas);
        auto* r = c->addComponent<RectLayout>();
        r->anchorX = static_cast<float>(i % 10) / 10;
        r->anchorY = static_cast<float>(i / 10) / 10 + 0.5f;
        c->addComponent<Image>();
        c->addComponent<Button>();
    }
    auto* cam = e.spawn("Eye");
    cam->transform().setPosition({75, 20, -30});
    cam->addComponent<Camera>();
}

void BM_TapEveryFrame(benchmark::State& state) {
    host::Engine engine;
    buildLevel(engine, static_cast<int>(state.range(0)), 60);
    bool down = false;
    for (auto _ : state) {
        down = !down;
        engine.input().setPointer({640, 100, 0});  // below the controls: a touch of the world
        engine.input().setPointerButton(0, down);
        engine.frame();
    }
}
BENCHMARK(BM_TapEveryFrame)->Arg(100)->Arg(2000);

void BM_LayoutOfSixtyControls(benchmark::State& state) {
    host::Engine engine;
    buildLevel(engine, 2000, 60);
    auto* ui = host::ScreenControls::current();
    for (auto _ : state) benchmark::DoNotOptimize(ui->layout(engine.world()).size());
}
BENCHMARK(BM_LayoutOfSixtyControls);

void BM_SynthesiseMusic(benchmark::State& state) {
    std::ifstream in(std::string(SC_CONTENT_DIR) + "/sounds/music.json");
    const auto recipe = nlohmann::json::parse(in);
    for (auto _ : state) {
        std::vector<std::string> problems;
        benchmark::DoNotOptimize(host::synthesiseClip("music", recipe, "music.json", problems));
    }
}
BENCHMARK(BM_SynthesiseMusic)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
