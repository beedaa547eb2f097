// The game in a browser: the canvas through SDL2's Emscripten back end (WebGL2, touch, keys and
// controllers), the same events, renderer and mixer as the desktop window, and the stores in
// IndexedDB. The browser owns the loop: every animation frame runs one game frame.
#include <SDL2/SDL.h>
#include <emscripten.h>
#include <emscripten/html5.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <memory>
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "app/desktop/controllers.h"
#include "app/desktop/events.h"
#include "app/desktop/mixer.h"
#include "app/web/web.h"
#include "frame/components.h"
#include "frame/services.h"
#include "frame/vocabulary.h"
#include "host/engine/engine.h"
#include "host/scene/content.h"
#include "host/stores/stores.h"
#include "host/ui/ui.h"
#include "render/renderer.h"

extern "C" void sc_web_keep_sdl_helpers();  // library.js

namespace sc::web {

namespace {

// Everything the page keeps between frames. The browser calls `frame` once an animation frame.
struct Page {
    SDL_Window* window = nullptr;
    std::unique_ptr<host::Engine> engine;
    std::unique_ptr<render::Renderer> renderer;
    std::unique_ptr<desktop::Mixer> mixer;
    std::unique_ptr<desktop::Controllers> controllers;
    std::unique_ptr<desktop::Events> events;
    StoreSync sync;
    bool fixedFrames = false;  // every frame lasts the engine's frame time (for tests)
    long stopAt = 0;           // ?frames=N: the game stands still after N frames (for tests); 0: never
    int seenInterstitials = 0;
    double last = 0;
    bool wasAway = false;
    std::string lastScene;
    // How long frames take, for the page's benchmark: the game's own work (simulation and the
    // GL calls) and the time from one animation frame to the next.
    struct Timing {
        double work = 0, interval = 0;
        long frames = 0;
    } timing;
    std::vector<std::string> heroStates;  // the hero's animation states as he went through them
};

Page* gPage = nullptr;

constexpr const char* kPauseButton = "/Canvas/PauseButton";

// The page's query as the script before the module left it: "scene", "fixed".
std::string queryValue(const char* key) {
    char* v = reinterpret_cast<char*>(EM_ASM_INT(
        {
            var q = new URLSearchParams(window.location.search).get(UTF8ToString($0));
            if (q === null) return 0;
            var n = lengthBytesUTF8(q) + 1;
            var p = _malloc(n);
            stringToUTF8(q, p, n);
            return p;
        },
        key));
    if (!v) return {};
    std::string s(v);
    std::free(v);
    return s;
}

// Hidden, or held upright (the page asks the player to turn the phone): the game waits.
bool pageAway() {
    return EM_ASM_INT({ return (document.hidden || (Module.scPortrait && Module.scPortrait())) ? 1 : 0; }) != 0;
}

// The player turns away (another app, the phone held upright): what is stored goes to the
// browser's storage now, and a level comes back on its pause menu rather than in the middle of
// a fight that carries on at once.
void leaving(Page& p) {
    p.sync.flush();
    host::Engine& engine = *p.engine;
    GameObject* pause = engine.world().findByPath(kPauseButton);
    if (pause && pause->activeInHierarchy() && engine.world().timeScale() > 0) engine.click(kPauseButton);
}

// A hidden page gets no animation frames at all, so its going is caught here; coming back, the
// time away is no frame's time.
EM_BOOL visibilityChanged(int, const EmscriptenVisibilityChangeEvent* e, void*) {
    if (!gPage) return EM_FALSE;
    if (e->hidden && !gPage->wasAway) leaving(*gPage);
    gPage->wasAway = e->hidden;
    gPage->last = emscripten_get_now();
    return EM_FALSE;
}

void frame(void*) {
    Page& p = *gPage;
    host::Engine& engine = *p.engine;
    int w = 0, h = 0, ww = 0, wh = 0;
    SDL_GL_GetDrawableSize(p.window, &w, &h);
    SDL_GetWindowSize(p.window, &ww, &wh);
    if (auto* controls = host::ScreenControls::current()) controls->setScreenSize(static_cast<float>(w), static_cast<float>(h));
    const bool showStick = engine.world().findWithTag("Player") != nullptr;
    p.events->beginFrame({w, h, ww, wh, showStick, p.renderer->interstitialShown(engine.world().unscaledTime())});
    SDL_Event e;
    while (SDL_PollEvent(&e)) {
        if (!p.controllers->handle(e, engine.input())) p.events->handle(e);
    }
    if (p.events->closeAdvert) {
        p.events->closeAdvert = false;
        p.renderer->closeInterstitial();
    }
    p.mixer->setVolumes(desktop::storedFloat(engine.stores().prefs(), settings::kMusicVolume, 1),
                        desktop::storedFloat(engine.stores().prefs(), settings::kEffectsVolume, 1));
    // A hidden page stands still and silent; leaving keeps what was stored.
    const bool away = pageAway();
    p.mixer->setSuspended(away);
    if (away) {
        if (!p.wasAway) leaving(p);
        p.wasAway = true;
        p.last = emscripten_get_now();
        return;
    }
    p.wasAway = false;
    if (p.stopAt > 0 && engine.world().frameCount() >= p.stopAt) return;
    desktop::Stick& stick = p.events->stick;
    if (stick.held || !p.controllers->applyMovement(engine.input())) stick.apply(engine.input());
    p.controllers->applyLook(engine.input());

    const double now = emscripten_get_now();
    const float real = std::min(0.1f, static_cast<float>((now - p.last) / 1000.0));
    p.timing.interval += now - p.last;
    p.last = now;
    engine.frame(p.fixedFrames ? engine.options().frameTime : std::max(real, 0.001f));
    if (engine.ads().interstitialsShown != p.seenInterstitials) {
        p.seenInterstitials = engine.ads().interstitialsShown;
        if (engine.ads().standInsShown()) p.renderer->showInterstitial(engine.world().unscaledTime() + 3.0);
    }
    p.mixer->sync(engine);
    p.renderer->draw(engine, w, h);
    if (showStick) p.renderer->drawStick(stick.centre, stick.radius, stick.held ? stick.knob : Vec3{}, w, h);
    p.sync.afterFrame(engine);
    if (auto* hero = engine.world().findWithTag("Player"))
        if (auto* anim = hero->getComponent<Animator>())
            if (p.heroStates.empty() || p.heroStates.back() != anim->currentStateName()) {
                p.heroStates.emplace_back(anim->currentStateName());
                if (p.heroStates.size() > 20) p.heroStates.erase(p.heroStates.begin());
            }
    p.timing.work += emscripten_get_now() - now;
    ++p.timing.frames;
    if (engine.world().sceneName != p.lastScene) {
        p.lastScene = engine.world().sceneName;
        EM_ASM({ if (Module.scSceneEntered) Module.scSceneEntered(UTF8ToString($0)); }, p.lastScene.c_str());
    }
}

}  // namespace

// ------------------------------------------------------------------------------ StoreSync

void StoreSync::watch(host::Engine& engine) {
    engine.addEventListener([this](const host::GameEvent& e) {
        if (e.kind == "pref") changed_ = true;
    });
}

void StoreSync::afterFrame(host::Engine& engine) {
    // What the last copy to IndexedDB said, once it is over.
    const int done = EM_ASM_INT({ return Module.scSyncDone || 0; });
    if (done != seenDone_) {
        seenDone_ = done;
        char* why = reinterpret_cast<char*>(EM_ASM_INT({
            var e = Module.scSyncError || "";
            if (!e) return 0;
            var n = lengthBytesUTF8(e) + 1;
            var p = _malloc(n);
            stringToUTF8(e, p, n);
            return p;
        }));
        if (why) {
            const std::string reason(why);
            std::free(why);
            engine.warn("the stores could not be copied to the browser's storage (" + reason + "); trying again at the next change");
            if (!told_) engine.notify("progress could not be saved: " + reason);
            told_ = true;
            failed_ = true;
        } else {
            told_ = failed_ = false;
        }
    }
    if (changed_) {
        changed_ = false;
        flush();
    }
}

void StoreSync::flush() { EM_ASM({ if (Module.scSync) Module.scSync(); }); }

}  // namespace sc::web

// ------------------------------------------------------------------------------ for the page

extern "C" {

// The game as the page's scripts and tests see it, as JSON: the running scene, the frame, the
// time scale, the hero's place and the notice on screen.
EMSCRIPTEN_KEEPALIVE const char* sc_web_state() {
    static std::string out;
    if (!sc::web::gPage) return "{}";
    sc::host::Engine& engine = *sc::web::gPage->engine;
    nlohmann::json j;
    j["scene"] = engine.world().sceneName;
    j["frame"] = engine.world().frameCount();
    j["timeScale"] = engine.world().timeScale();
    if (auto* hero = engine.world().findWithTag("Player")) {
        const sc::Vec3 at = hero->transform().position();
        j["hero"] = {at.x, at.y, at.z};
        j["heroStates"] = sc::web::gPage->heroStates;
    }
    if (auto* n = engine.notice(engine.world().unscaledTime())) j["notice"] = n->text;
    j["notices"] = engine.recorder().notices.size();
    // The game's latest log lines ("Punch", ...): what a tester wants to see happen.
    const auto& logs = engine.recorder().logs;
    j["log"] = std::vector<std::string>(logs.end() - std::min<std::ptrdiff_t>(20, std::ssize(logs)), logs.end());
    // Where everything stands, in a few hex digits: runs that play the same end the same.
    std::uint64_t h = 1469598103934665603ull;
    auto mix = [&h](const void* data, std::size_t n) {
        for (std::size_t i = 0; i < n; ++i) h = (h ^ static_cast<const unsigned char*>(data)[i]) * 1099511628211ull;
    };
    std::vector<const sc::GameObject*> todo(engine.world().roots().begin(), engine.world().roots().end());
    while (!todo.empty()) {
        const sc::GameObject* o = todo.back();
        todo.pop_back();
        if (!o->activeInHierarchy()) continue;
        const sc::Vec3 at = o->transform().position();
        mix(o->name().data(), o->name().size());
        mix(&at, sizeof at);
        for (auto* c : o->children()) todo.push_back(c);
    }
    char digest[17];
    std::snprintf(digest, sizeof digest, "%016llx", static_cast<unsigned long long>(h));
    j["digest"] = digest;
    auto& t = sc::web::gPage->timing;
    j["timing"] = {{"frames", t.frames}, {"workMs", t.work}, {"intervalMs", t.interval}};
    out = j.dump();
    return out.c_str();
}

// Every control on screen with its rectangle in canvas pixels from the top left, and the stick.
EMSCRIPTEN_KEEPALIVE const char* sc_web_controls() {
    static std::string out;
    auto* controls = sc::host::ScreenControls::current();
    if (!sc::web::gPage || !controls) return "{}";
    sc::host::Engine& engine = *sc::web::gPage->engine;
    const float h = controls->screenHeight();
    nlohmann::json list = nlohmann::json::array();
    for (auto& c : controls->layout(engine.world())) {
        std::string path;
        for (const sc::GameObject* g = c.object; g; g = g->parent()) path = "/" + g->name() + path;
        list.push_back({{"path", path},
                        {"rect", {c.rect.x0, h - c.rect.y1, c.rect.x1, h - c.rect.y0}}});
    }
    const sc::host::StickPlace stick = controls->stick();
    nlohmann::json j{{"width", controls->screenWidth()}, {"height", h}, {"controls", list},
                     {"stick", {stick.centre.x, h - stick.centre.y, stick.radius}}};
    out = j.dump();
    return out.c_str();
}
}

int main() {
    using namespace sc;
    sc_web_keep_sdl_helpers();
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
        std::cerr << "cannot start: " << SDL_GetError() << '\n';
        return 1;
    }
    // WebGL2 is OpenGL ES 3.0.
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_ES);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 0);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 8);
    // The canvas fills the page by its style; the window follows it in CSS pixels.
    double cssW = 0, cssH = 0;
    emscripten_get_element_css_size("#canvas", &cssW, &cssH);
    auto* page = new web::Page;
    page->window = SDL_CreateWindow("Spinner City", 0, 0, std::max(1, static_cast<int>(cssW)), std::max(1, static_cast<int>(cssH)),
                                    SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE);
    SDL_GLContext gl = page->window ? SDL_GL_CreateContext(page->window) : nullptr;
    if (!gl) {
        std::cerr << "cannot draw: no WebGL2 (" << SDL_GetError() << ")\n";
        EM_ASM({ if (Module.scFailed) Module.scFailed("This browser has no WebGL2."); });
        return 1;
    }
    host::EngineOptions o;
    o.headless = false;
    o.contentDir = "/content";
    o.dataDir = "/data";  // IndexedDB, mounted and read by the page before the game starts
    o.warnToStderr = true;
    o.urlOpener = [](const std::string& address) {
        EM_ASM({ window.open(UTF8ToString($0), "_blank", "noopener"); }, address.c_str());
        return true;
    };
    page->fixedFrames = web::queryValue("fixed") == "1";
    page->stopAt = std::max(0L, std::atol(web::queryValue("frames").c_str()));
    page->engine = std::make_unique<host::Engine>(o);
    host::Engine& engine = *page->engine;
    page->sync.watch(engine);
    std::string scene = web::queryValue("scene");
    if (scene.empty() || !engine.content().sceneExists(scene)) scene = "MainMenu";
    page->renderer = std::make_unique<render::Renderer>(o.contentDir);
    if (!page->renderer->ready()) {
        std::cerr << "cannot draw: " << page->renderer->error() << '\n';
        EM_ASM({ if (Module.scFailed) Module.scFailed(UTF8ToString($0)); }, page->renderer->error().c_str());
        return 1;
    }
    if (!engine.loadScene(scene)) return 1;
    page->mixer = std::make_unique<desktop::Mixer>();
    page->controllers = std::make_unique<desktop::Controllers>();
    page->controllers->start(o.dataDir);
    page->events = std::make_unique<desktop::Events>(engine, engine.stores().prefs(), false);
    page->seenInterstitials = engine.ads().interstitialsShown;
    page->last = emscripten_get_now();
    web::gPage = page;
    emscripten_set_visibilitychange_callback(nullptr, EM_FALSE, web::visibilityChanged);
    emscripten_set_main_loop_arg(web::frame, page, 0, 1);
    return 0;
}
