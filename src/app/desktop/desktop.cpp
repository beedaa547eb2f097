// The desktop front end: an SDL2 window with an OpenGL 3.3 core context, keyboard, mouse and
// touch into the engine's input, the picture from the renderer and the sound from the mixer.
#include "app/desktop/desktop.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wall"
#pragma GCC diagnostic ignored "-Wextra"
#pragma GCC diagnostic ignored "-Wmissing-field-initializers"
#define STB_IMAGE_WRITE_IMPLEMENTATION
#include <stb_image_write.h>
#pragma GCC diagnostic pop

#include "app/desktop/controllers.h"
#include "app/desktop/events.h"
#include "app/desktop/geometry.h"
#include "app/tools/autoplay.h"
#include "app/desktop/mixer.h"
#include "app/desktop/sdl_handles.h"
#include "app/paths.h"
#include "app/script.h"
#include "render/renderer.h"
#include "render/world_pass.h"
#include "frame/services.h"
#include "host/core/json_read.h"
#include "host/engine/engine.h"
#include "host/core/output_file.h"
#include "host/stores/stores.h"
#include "host/ui/bindings.h"
#include "host/ui/focus.h"
#include "host/ui/ui.h"

namespace sc::app {

namespace {

using desktop::storedFlag;
using desktop::storedFloat;

// The stick is shown where there is a hero to steer.
// The stick is drawn over the level's own screen, but never over the settings laid on top of it.
bool wantsStick(host::World& world) {
    if (world.findWithTag("Player") == nullptr) return false;
    for (GameObject* r : world.roots())
        if (r->name() == "Settings" && r->activeInHierarchy()) return false;
    return true;
}

// The frame as a PNG, written through the game's own output checks (no FIFO, no device, every
// byte written); false with the reason.
bool writeScreenshot(const std::string& path, int w, int h, std::string& why) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    stbi_flip_vertically_on_write(1);  // OpenGL's rows start at the bottom
    std::string png;
    auto append = [](void* to, void* data, int size) { static_cast<std::string*>(to)->append(static_cast<const char*>(data), static_cast<std::size_t>(size)); };
    if (stbi_write_png_to_func(append, &png, w, h, 4, pixels.data(), w * 4) == 0 || png.empty()) {
        why = "the picture could not be encoded";
        return false;
    }
    return host::writeWholeFile(path, png, why);
}

// The window's place and size as the player left it, and how this run asks for it.
struct Geometry {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = 1280, height = 720;
    bool fullscreen = false;
};

// The displays as they are now, less the desktop's panels where SDL can tell.
std::vector<desktop::ScreenRect> displays() {
    std::vector<desktop::ScreenRect> out;
    for (int i = 0; i < SDL_GetNumVideoDisplays(); ++i) {
        SDL_Rect r{};
        if (SDL_GetDisplayUsableBounds(i, &r) != 0 || r.w <= 0 || r.h <= 0)
            if (SDL_GetDisplayBounds(i, &r) != 0 || r.w <= 0 || r.h <= 0) continue;
        out.push_back({r.x, r.y, r.w, r.h});
    }
    return out;
}

Geometry startingGeometry(host::JsonStore& prefs, const RunOptions& o) {
    Geometry g;
    auto number = [&](const char* key, int& into) {
        if (auto* v = prefs.get(key); v && host::fitsInt(*v)) into = v->get<int>();
    };
    number("window.width", g.width);
    number("window.height", g.height);
    number("window.x", g.x);
    number("window.y", g.y);
    int full = 0;
    number(settings::kFullscreen, full);
    g.fullscreen = full != 0;
    if (o.windowWidth > 0 || o.windowHeight > 0) {
        if (o.windowWidth > 0) g.width = o.windowWidth;
        if (o.windowHeight > 0) g.height = o.windowHeight;
        g.x = g.y = SDL_WINDOWPOS_CENTERED;
    }
    if (o.fullscreen) g.fullscreen = true;
    const bool centred = g.x == SDL_WINDOWPOS_CENTERED || g.y == SDL_WINDOWPOS_CENTERED;
    const desktop::WindowPlace fit = desktop::fitToDisplays({g.x, g.y, g.width, g.height, centred}, displays());
    g.width = fit.width;
    g.height = fit.height;
    if (!centred) g.x = fit.x, g.y = fit.y;
    return g;
}

// Kept when the game ends, so the next run opens where this one was (not while fullscreen,
// which says nothing of the window the player will come back to). What is kept is on a display,
// whatever the window system let the window do.
void rememberGeometry(host::JsonStore& prefs, SDL_Window* window) {
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    const desktop::WindowPlace fit = desktop::fitToDisplays({x, y, w, h, false}, displays());
    const std::pair<const char*, int> values[] = {
        {"window.x", fit.x}, {"window.y", fit.y}, {"window.width", fit.width}, {"window.height", fit.height}};
    for (auto& [key, v] : values)
        if (auto* old = prefs.get(key); !old || *old != v) prefs.set(key, v);
}

}  // namespace

int runDesktop(sc::host::Engine& engine, const RunOptions& options, Script& script, InputRecording& recording) {
    desktop::SdlSession sdl(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER);
    if (!sdl.ok()) {
        std::cerr << "cannot open the window: " << SDL_GetError() << '\n';
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    host::JsonStore& prefs = engine.stores().prefs();
    const std::string dataDir = std::filesystem::path(prefs.path()).parent_path().string();
    const Geometry start = startingGeometry(prefs, options);
    const desktop::Window owned(SDL_CreateWindow(
        "Spinner City", start.x, start.y, start.width, start.height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
            (start.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0)));
    SDL_Window* window = owned.get();
    const desktop::GlContext gl(window);
    if (!gl) {
        std::cerr << "cannot open an OpenGL 3.3 window: " << SDL_GetError() << '\n';
        return 1;
    }
    bool vsync = storedFlag(prefs, settings::kVsync, true);
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    bool fullscreen = start.fullscreen;
    auto setFullscreen = [&](bool on) {
        if (on == fullscreen) return;
        fullscreen = on;
        SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    };
    int rc = 0;
    bool shotFailed = false;
    {
        render::Renderer renderer(engine.options().contentDir);
        if (!renderer.ready()) {
            std::cerr << "cannot draw: " << renderer.error() << '\n';
            rc = 1;
        }
        // What the game starts with (a developer's SPINNERCITY_MSAA and SPINNERCITY_SHADOW
        // included); the player's graphics settings go over it.
        const render::WorldPass::Quality baseQuality =
            renderer.ready() ? renderer.worldPass().quality() : render::WorldPass::Quality{};
        auto frameStart = std::chrono::steady_clock::now();
        desktop::Mixer mixer;
        host::InputState& input = engine.input();
        desktop::Controllers controllers;
        controllers.start(dataDir);
        // A computer starts on its keyboard and mouse, unless it has a touch screen.
        if (SDL_GetNumTouchDevices() == 0) input.noteDevice(host::InputDevice::Keyboard);
        // --fullscreen holds this run fullscreen without storing it, until the player toggles it.
        desktop::Events events(engine, prefs, options.fullscreen);
        desktop::Stick& stick = events.stick;
        int seenInterstitials = engine.ads().interstitialsShown;
        Autoplay bot(nullptr);
        std::size_t seenOutcomes = 0;
        auto last = std::chrono::steady_clock::now();
        for (long frame = 0; rc == 0; ++frame) {
            if (options.frames > 0 && frame >= options.frames) break;
            int w = 0, h = 0, ww = 0, wh = 0;
            SDL_GL_GetDrawableSize(window, &w, &h);
            SDL_GetWindowSize(window, &ww, &wh);
            if (auto* controls = host::ScreenControls::current())
                controls->setScreenSize(static_cast<float>(w), static_cast<float>(h));
            // The touch stick is for fingers, and never over a menu, panel or dialog.
            const auto* ui = host::ScreenControls::current();
            const auto* focus = host::Focus::current();
            const bool showStick = wantsStick(engine.world()) && !(ui && ui->compactHud()) &&
                                   !(focus && !focus->focusable(engine.world()).empty());
            events.beginFrame({w, h, ww, wh, showStick, renderer.interstitialShown(engine.world().unscaledTime())});
            SDL_Event e;
            while (SDL_PollEvent(&e))
                if (!controllers.handle(e, input)) events.handle(e);
            if (events.closeAdvert) {
                events.closeAdvert = false;
                renderer.closeInterstitial();
            }
            if (events.quit) break;
            // F11, Alt+Enter and the settings screen all go through the stored setting; the
            // window follows it.
            setFullscreen(events.wantsFullscreen());
            if (const bool v = storedFlag(prefs, settings::kVsync, true); v != vsync) {
                vsync = v;
                SDL_GL_SetSwapInterval(v ? 1 : 0);
            }
            mixer.setVolumes(storedFloat(prefs, settings::kMusicVolume, 1), storedFloat(prefs, settings::kEffectsVolume, 1));
            mixer.setSuspended(events.away);
            if (events.away) {
                // Nothing moves and nothing sounds until the player comes back.
                SDL_WaitEventTimeout(nullptr, 100);
                last = std::chrono::steady_clock::now();
                --frame;
                continue;
            }
            // The touch stick while it is held, else a pushed controller stick (the stick keys are
            // the game's bindings, read inside the frame).
            if (stick.held || !controllers.applyMovement(input)) stick.apply(input);
            controllers.applyLook(input);

            const auto t = std::chrono::steady_clock::now();
            const float real = std::min(0.1f, std::chrono::duration<float>(t - last).count());
            last = t;
            const long gameFrame = engine.world().frameCount();
            script.apply(engine, gameFrame);
            if (options.autoplay) bot.step(engine);
            const float dt = options.fixedFrames ? script.frameTime(engine.options().frameTime) : real;
            recording.capture(engine, gameFrame, dt);
            engine.frame(dt);
            if (engine.quitRequested()) break;

            if (engine.ads().interstitialsShown != seenInterstitials) {
                seenInterstitials = engine.ads().interstitialsShown;
                if (engine.ads().standInsShown()) renderer.showInterstitial(engine.world().unscaledTime() + 3.0);
            }
            mixer.sync(engine);
            auto quality = render::WorldPass::chosen(
                baseQuality, storedFloat(prefs, settings::kResolution, -1), storedFloat(prefs, settings::kShadows, -1),
                storedFloat(prefs, settings::kAntialiasing, -1), w, h);
            quality.cloth = storedFloat(prefs, settings::kCloth, 1) >= 0.5f;  // capes as cloth, or posed
            const auto& now = renderer.worldPass().quality();
            if (quality.samples != now.samples || quality.shadowSize != now.shadowSize || quality.maxPixels != now.maxPixels ||
                quality.cloth != now.cloth)
                renderer.worldPass().setQuality(quality);
            renderer.draw(engine, w, h);
            if (showStick) renderer.drawStick(stick.centre, stick.radius, stick.held ? stick.knob : Vec3{}, w, h);
            if (events.wantScreenshot) {
                events.wantScreenshot = false;
                const ScreenshotSaved shot = saveScreenshot(dataDir, [&](const std::string& path, std::string& why) {
                    return writeScreenshot(path, w, h, why);
                });
                if (shot.saved) std::cout << shot.said << std::endl;
                if (shot.onScreen) engine.notify(shot.said);  // warned, and shown in the window
                else engine.log(shot.said);
            }
            for (const std::string& shot : script.takeShots()) {
                std::string why;
                if (!writeScreenshot(shot, w, h, why)) {
                    std::cerr << "spinnercity: " << shot << ": cannot be written (" << why << ")\n";
                    shotFailed = true;  // the run goes on; its status tells
                }
            }
            // The bot in the window: the run ends on the first level it wins or loses, with its panel.
            bool decided = false;
            if (options.autoplay) {
                decided = bot.outcomes().size() > seenOutcomes;
                seenOutcomes = bot.outcomes().size();
            }
            const bool lastFrame = (options.frames > 0 && frame + 1 >= options.frames) || decided;
            std::string why;
            if (lastFrame && !options.screenshot.empty() && !writeScreenshot(options.screenshot, w, h, why)) {
                std::cerr << "spinnercity: " << options.screenshot << ": cannot be written (" << why << ")\n";
                rc = 1;
            }
            SDL_GL_SwapWindow(window);
            if (decided) break;
            // The frame cap: what is left of the frame's share of a second is slept away.
            if (const float cap = storedFloat(prefs, settings::kFrameCap, 0); cap > 0 && !options.fixedFrames) {
                const auto period = std::chrono::duration<double>(1.0 / std::clamp(cap, 10.0f, 1000.0f));
                const auto spent = std::chrono::steady_clock::now() - frameStart;
                if (spent < period)
                    SDL_Delay(static_cast<Uint32>(std::chrono::duration<double, std::milli>(period - spent).count()));
            }
            frameStart = std::chrono::steady_clock::now();
        }
    }
    if (shotFailed && rc == 0) rc = 1;
    rememberGeometry(prefs, window);
    return rc;
}

}  // namespace sc::app
