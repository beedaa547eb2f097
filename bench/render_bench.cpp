// What the picture costs: one frame of Level10 drawn by the game's renderer at 1280x720 and
// 1920x1080, with the sun's shadows, multisampling and every figure posed, on whatever OpenGL the
// display offers (Mesa's llvmpipe under Xvfb on a machine without a GPU):
//
//   xvfb-run -a -s "-screen 0 1920x1080x24" build/release/bench/render_bench
//
// The game's own settings are the cases marked default; the others show what each setting costs
// (scale 0 draws the 3D picture at the window's full size).
//
// The time counted is the renderer's draw and the wait for the GL to finish it; the game's own
// frame (physics, behaviours) runs between draws but is timed by levels_bench, not here. The
// variants without multisampling or shadows show what each costs.
#include <benchmark/benchmark.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <chrono>
#include <ctime>
#include <memory>
#include <string>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "missions/GameManager.h"
#include "render/renderer.h"
#include "render/world_pass.h"

using namespace sc;

namespace {

double cpuSeconds(clockid_t clock) {
    timespec t{};
    clock_gettime(clock, &t);
    return static_cast<double>(t.tv_sec) + 1e-9 * static_cast<double>(t.tv_nsec);
}

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    Window(int w, int h) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("render bench", 0, 0, w, h, SDL_WINDOW_OPENGL);
        if (window) gl = SDL_GL_CreateContext(window);
        if (gl) SDL_GL_SetSwapInterval(0);
    }
    ~Window() {
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

// Arguments: width, height, multisampling samples, shadow map size, most pixels of the 3D picture;
// -1 in the last three keeps the game's default. `redrawCityShadow` draws the city's part of the
// sun's map afresh every frame, as on the frames when the sun's box steps on.
void drawLevel10(benchmark::State& state, bool redrawCityShadow) {
    const int w = static_cast<int>(state.range(0)), h = static_cast<int>(state.range(1));
    Window win(w, h);
    if (!win.gl) {
        state.SkipWithError("no OpenGL 3.3 window (run under xvfb-run)");
        return;
    }
    host::Engine engine;
    if (!engine.loadScene("Level10")) {
        state.SkipWithError("Level10 did not load");
        return;
    }
    if (GameObject* gm = scene::findByPath("/Managers/GameManager"))
        if (auto* referee = gm->getComponent<GameManager>()) referee->time = 1e9f;
    render::Renderer renderer(engine.options().contentDir);
    if (!renderer.ready()) {
        state.SkipWithError(("cannot draw: " + renderer.error()).c_str());
        return;
    }
    render::WorldPass::Quality q;
    if (state.range(2) >= 0) q.samples = static_cast<int>(state.range(2));
    if (state.range(3) >= 0) q.shadowSize = static_cast<int>(state.range(3));
    if (state.range(4) >= 0) q.maxPixels = static_cast<long>(state.range(4));
    renderer.worldPass().setQuality(q);
    engine.runFor(1);
    for (int i = 0; i < 10; ++i) renderer.draw(engine, w, h);  // targets made, caches warm
    glFinish();
    double seconds = 0, cpu = 0, mainCpu = 0;
    const long cityShadows = renderer.worldPass().cityShadowDraws();
    for (auto _ : state) {
        engine.frame();
        if (redrawCityShadow) renderer.worldPass().forgetCityShadow();
        const double c0 = cpuSeconds(CLOCK_PROCESS_CPUTIME_ID), m0 = cpuSeconds(CLOCK_THREAD_CPUTIME_ID);
        const auto t0 = std::chrono::steady_clock::now();
        renderer.draw(engine, w, h);
        glFinish();
        const double s = std::chrono::duration<double>(std::chrono::steady_clock::now() - t0).count();
        cpu += cpuSeconds(CLOCK_PROCESS_CPUTIME_ID) - c0;
        mainCpu += cpuSeconds(CLOCK_THREAD_CPUTIME_ID) - m0;
        state.SetIterationTime(s);
        seconds += s;
        SDL_GL_SwapWindow(win.window);
    }
    state.counters["fps"] = benchmark::Counter(static_cast<double>(state.iterations()) / std::max(1e-9, seconds));
    // The processor time of the draw over all threads (a software GL shades on many): what the
    // frame costs whatever else the machine is doing.
    state.counters["drawCpuMs"] = 1e3 * cpu / std::max<double>(1, static_cast<double>(state.iterations()));
    // The calling thread's part of it: the GL's vertex and set-up work, done before its other
    // threads can start on the pixels, so it is the frame's floor however many cores shade.
    state.counters["mainMs"] = 1e3 * mainCpu / std::max<double>(1, static_cast<double>(state.iterations()));
    state.counters["triangles"] = static_cast<double>(renderer.worldPass().lastTriangles());
    state.counters["draws"] = static_cast<double>(renderer.worldPass().lastDrawCalls());
    // How often the city's part of the sun's map was drawn again (the dearer frames).
    state.counters["cityShadow"] = benchmark::Counter(static_cast<double>(renderer.worldPass().cityShadowDraws() - cityShadows),
                                                      benchmark::Counter::kAvgIterations);
}
void BM_DrawLevel10(benchmark::State& state) { drawLevel10(state, false); }
void BM_DrawLevel10CityShadowRedrawn(benchmark::State& state) { drawLevel10(state, true); }
BENCHMARK(BM_DrawLevel10)
    ->ArgNames({"w", "h", "msaa", "shadow", "pixels"})
    ->Args({1280, 720, -1, -1, -1})  // default
    ->Args({1920, 1080, -1, -1, -1})  // default
    ->Args({1280, 720, 4, 2048, 0})
    ->Args({1920, 1080, 4, 2048, 0})
    ->Args({1920, 1080, 4, 2048, 1280 * 720})
    ->Args({1920, 1080, 0, 2048, 1280 * 720})
    ->Args({1920, 1080, 0, 1024, 1280 * 720})
    ->Args({1920, 1080, 0, 1024, 960 * 540})
    ->Args({1920, 1080, 2, 1024, 960 * 540})
    ->Args({1920, 1080, 4, 0, 1280 * 720})
    ->Args({1920, 1080, 0, 0, 1280 * 720})
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);
BENCHMARK(BM_DrawLevel10CityShadowRedrawn)
    ->ArgNames({"w", "h", "msaa", "shadow", "pixels"})
    ->Args({1920, 1080, -1, -1, -1})  // default
    ->UseManualTime()
    ->Unit(benchmark::kMillisecond)
    ->MinTime(3);

}  // namespace

BENCHMARK_MAIN();
