// The desktop front end: an SDL2 window with an OpenGL 3.3 core context, keyboard, mouse and
// touch into the engine's input, the picture from the renderer and the sound from the mixer.
#include "app/desktop/desktop.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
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
#include "app/autoplay.h"
#include "app/desktop/mixer.h"
#include "app/paths.h"
#include "app/script.h"
#include "render/renderer.h"
#include "frame/services.h"
#include "host/core/engine.h"
#include "host/stores/stores.h"
#include "host/ui/bindings.h"
#include "host/ui/ui.h"

namespace sc::app {

namespace {

// The names the game asks for: key names in lower case with underscores for spaces ("x",
// "space", "left_shift"), and "Escape" for Escape and the system back key.
std::string keyName(SDL_Keycode key) {
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) return "Escape";
    std::string n = SDL_GetKeyName(key);
    for (char& c : n) c = c == ' ' ? '_' : static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return n;
}

// The on-screen joystick: a stick in the bottom-left corner for the mouse and fingers, and the
// arrows or WASD on the keyboard. The stick wins while it is held.
struct Stick {
    bool left = false, right = false, up = false, down = false;
    bool held = false;
    SDL_FingerID finger = -1;  // -1: held by the mouse
    Vec3 centre{}, knob{};
    float radius = 0;

    // The arrows always steer; the letter keys are the player's bindings (WASD at first).
    void key(const std::string& name, bool on) {
        auto bound = [&](const char* action, const char* arrow) {
            if (name == arrow) return true;
            auto* b = host::Bindings::current();
            return b && name == b->binding(action, host::Device::Keyboard);
        };
        if (bound("left", "left")) left = on;
        if (bound("right", "right")) right = on;
        if (bound("forward", "up")) up = on;
        if (bound("backward", "down")) down = on;
    }
    void place(const host::StickPlace& at) {
        radius = at.radius;
        centre = at.centre;
    }
    bool grabs(Vec3 p) const { return distance(p, centre) <= host::StickPlace{centre, radius}.grabRadius(); }
    void move(Vec3 p) {
        const Vec3 d = (p - centre) / radius;
        knob = d.length() > 1 ? d.normalized() : d;
    }
    // Writes the axes only while the stick or its keys are in use (and once more on letting go),
    // so that scripted input steers the window too.
    void apply(host::InputState& in) {
        const bool keys = left || right || up || down;
        if (!held && !keys && !steering) return;
        steering = held || keys;
        if (held) {
            in.setAxis("Horizontal", knob.x);
            in.setAxis("Vertical", knob.y);
            return;
        }
        in.setAxis("Horizontal", static_cast<float>(right - left));
        in.setAxis("Vertical", static_cast<float>(up - down));
    }
    bool steering = false;
};

// The stick is shown where there is a hero to steer.
bool wantsStick(host::World& world) { return world.findWithTag("Player") != nullptr; }

int mouseButton(Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; }

bool writeScreenshot(const std::string& path, int w, int h) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    stbi_flip_vertically_on_write(1);  // OpenGL's rows start at the bottom
    return stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4) != 0;
}

// The window's place and size as the player left it, and how this run asks for it.
struct Geometry {
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED, width = 1280, height = 720;
    bool fullscreen = false;
};

Geometry startingGeometry(host::JsonStore& prefs, const RunOptions& o) {
    Geometry g;
    auto number = [&](const char* key, int& into) {
        if (auto* v = prefs.get(key); v && v->is_number_integer()) into = v->get<int>();
    };
    number("window.width", g.width);
    number("window.height", g.height);
    number("window.x", g.x);
    number("window.y", g.y);
    g.width = std::clamp(g.width, 320, 16384);
    g.height = std::clamp(g.height, 240, 16384);
    int full = 0;
    number(settings::kFullscreen, full);
    g.fullscreen = full != 0;
    if (o.windowWidth > 0 || o.windowHeight > 0) {
        if (o.windowWidth > 0) g.width = o.windowWidth;
        if (o.windowHeight > 0) g.height = o.windowHeight;
        g.x = g.y = SDL_WINDOWPOS_CENTERED;
    }
    if (o.fullscreen) g.fullscreen = true;
    return g;
}

// Kept when the game ends, so the next run opens where this one was (not while fullscreen,
// which says nothing of the window the player will come back to).
void rememberGeometry(host::JsonStore& prefs, SDL_Window* window) {
    if (SDL_GetWindowFlags(window) & (SDL_WINDOW_FULLSCREEN | SDL_WINDOW_MINIMIZED | SDL_WINDOW_MAXIMIZED)) return;
    int x = 0, y = 0, w = 0, h = 0;
    SDL_GetWindowPosition(window, &x, &y);
    SDL_GetWindowSize(window, &w, &h);
    const std::pair<const char*, int> values[] = {{"window.x", x}, {"window.y", y}, {"window.width", w}, {"window.height", h}};
    for (auto& [key, v] : values)
        if (auto* old = prefs.get(key); !old || *old != v) prefs.set(key, v);
}

// "spinnercity-2026-12-24-073512.png" in the pictures folder (else the data folder).
std::string screenshotPath(const std::string& dataDir) {
    const std::time_t t = std::time(nullptr);
    std::tm tm{};
    localtime_r(&t, &tm);
    char name[64];
    std::strftime(name, sizeof name, "spinnercity-%Y-%m-%d-%H%M%S", &tm);
    const std::string dir = screenshotDir(dataDir);
    std::string path = dir + "/" + name + ".png";
    for (int n = 2; std::filesystem::exists(path); ++n) path = dir + "/" + name + "-" + std::to_string(n) + ".png";
    return path;
}

float storedFloat(host::JsonStore& prefs, const char* key, float fallback) {
    auto* v = prefs.get(key);
    return v && v->is_number() ? v->get<float>() : fallback;
}

bool storedFlag(host::JsonStore& prefs, const char* key, bool fallback) {
    auto* v = prefs.get(key);
    return v && v->is_number() ? v->get<int>() != 0 : fallback;
}

}  // namespace

int runDesktop(sc::host::Engine& engine, const RunOptions& options, Script& script, InputRecording& recording) {
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS | SDL_INIT_GAMECONTROLLER) != 0) {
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
    SDL_Window* window = SDL_CreateWindow(
        "Spinner City", start.x, start.y, start.width, start.height,
        SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI |
            (start.fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0));
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!gl) {
        std::cerr << "cannot open an OpenGL 3.3 window: " << SDL_GetError() << '\n';
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    bool vsync = storedFlag(prefs, settings::kVsync, true);
    SDL_GL_SetSwapInterval(vsync ? 1 : 0);
    bool fullscreen = start.fullscreen;
    // F11, Alt+Enter and the settings screen all go through the stored setting; --fullscreen
    // holds this run fullscreen without storing it, until the player toggles it.
    bool forcedFullscreen = options.fullscreen;
    auto setFullscreen = [&](bool on) {
        if (on == fullscreen) return;
        fullscreen = on;
        SDL_SetWindowFullscreen(window, on ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    };
    bool away = false;  // the window lost the focus or was minimised: the game waits
    int rc = 0;
    {
        render::Renderer renderer(engine.options().contentDir);
        if (!renderer.ready()) {
            std::cerr << "cannot draw: " << renderer.error() << '\n';
            rc = 1;
        }
        desktop::Mixer mixer;
        host::InputState& input = engine.input();
        desktop::Controllers controllers;
        controllers.start(dataDir);
        bool wantScreenshot = false;
        Stick stick;
        SDL_FingerID pointerFinger = -1;
        bool pendingUp[3] = {};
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
            const float sx = ww > 0 ? static_cast<float>(w) / ww : 1, sy = wh > 0 ? static_cast<float>(h) / wh : 1;

            // A press and its release inside one frame still give the game a frame with it held.
            for (int b = 0; b < 3; ++b)
                if (pendingUp[b]) input.setPointerButton(b, false), pendingUp[b] = false;
            bool quit = false;
            const double now = engine.world().unscaledTime();
            const bool showStick = wantsStick(engine.world());
            auto* ui = host::ScreenControls::current();
            if (ui) stick.place(ui->stick());
            if (!showStick) stick.held = false;
            // A press on the stick's ring (and on no control) steers instead of pressing.
            auto grabStick = [&](Vec3 p, SDL_FingerID finger) {
                if (!showStick || renderer.interstitialShown(now) || !stick.grabs(p)) return false;
                if (ui && ui->controlAt(engine.world(), p)) return false;
                stick.held = true;
                stick.finger = finger;
                stick.move(p);
                return true;
            };
            auto press = [&](int b, bool down) {
                if (renderer.interstitialShown(now)) {
                    // The advert covers the game: a tap closes it and goes no further.
                    if (!down) renderer.closeInterstitial();
                    return;
                }
                if (down) input.setPointerButton(b, true);
                else if (input.pointerHeld(b) && !input.pointerPressed(b)) input.setPointerButton(b, false);
                else pendingUp[b] = true;
            };
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                if (controllers.handle(e, input)) continue;
                switch (e.type) {
                case SDL_QUIT: quit = true; break;
                case SDL_WINDOWEVENT:
                    switch (e.window.event) {
                    case SDL_WINDOWEVENT_FOCUS_LOST:
                    case SDL_WINDOWEVENT_MINIMIZED: away = true; break;
                    case SDL_WINDOWEVENT_FOCUS_GAINED:
                    case SDL_WINDOWEVENT_RESTORED: away = false; break;
                    default: break;
                    }
                    break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    if (e.key.repeat) break;
                    if (e.type == SDL_KEYDOWN) {
                        const SDL_Keycode k = e.key.keysym.sym;
                        const bool alt = (e.key.keysym.mod & KMOD_ALT) != 0;
                        if (k == SDLK_F11 || (alt && (k == SDLK_RETURN || k == SDLK_KP_ENTER))) {
                            prefs.set(settings::kFullscreen, fullscreen ? 0 : 1);
                            forcedFullscreen = false;
                            break;  // the window's own keys are not the game's
                        }
                        if (k == SDLK_F12) {
                            wantScreenshot = true;
                            break;
                        }
                    }
                    input.setKey(keyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                    stick.key(keyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                    break;
                case SDL_MOUSEMOTION:
                    if (e.motion.which == SDL_TOUCH_MOUSEID) break;  // fingers are handled as fingers
                    input.setPointer({e.motion.x * sx, (wh - e.motion.y) * sy, 0});
                    if (stick.held && stick.finger < 0) stick.move(input.pointer());
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    if (e.button.which == SDL_TOUCH_MOUSEID) break;
                    const Vec3 p{e.button.x * sx, (wh - e.button.y) * sy, 0};
                    const int b = mouseButton(e.button.button);
                    if (b < 0) break;
                    if (b == 0 && e.type == SDL_MOUSEBUTTONUP && stick.held && stick.finger < 0) {
                        stick.held = false;
                        break;
                    }
                    if (b == 0 && e.type == SDL_MOUSEBUTTONDOWN && grabStick(p, -1)) break;
                    input.setPointer(p);
                    press(b, e.type == SDL_MOUSEBUTTONDOWN);
                    break;
                }
                case SDL_FINGERDOWN:
                case SDL_FINGERUP:
                case SDL_FINGERMOTION: {
                    const Vec3 p{e.tfinger.x * w, (1 - e.tfinger.y) * h, 0};
                    if (stick.held && stick.finger == e.tfinger.fingerId) {
                        if (e.type == SDL_FINGERUP) stick.held = false;
                        else stick.move(p);
                        break;
                    }
                    if (e.type == SDL_FINGERDOWN && grabStick(p, e.tfinger.fingerId)) break;
                    // One finger at a time is the pointer; the stick's finger is apart from it.
                    if (e.type == SDL_FINGERDOWN && pointerFinger < 0) pointerFinger = e.tfinger.fingerId;
                    if (e.tfinger.fingerId != pointerFinger) break;
                    input.setPointer(p);
                    if (e.type == SDL_FINGERDOWN) press(0, true);
                    if (e.type == SDL_FINGERUP) press(0, false), pointerFinger = -1;
                    break;
                }
                default: break;
                }
            }
            if (quit) break;
            // The settings screen writes the preferences; the window follows them.
            setFullscreen(forcedFullscreen || storedFlag(prefs, settings::kFullscreen, false));
            if (const bool v = storedFlag(prefs, settings::kVsync, true); v != vsync) {
                vsync = v;
                SDL_GL_SetSwapInterval(v ? 1 : 0);
            }
            mixer.setVolumes(storedFloat(prefs, settings::kMusicVolume, 1), storedFloat(prefs, settings::kEffectsVolume, 1));
            mixer.setSuspended(away);
            if (away) {
                // Nothing moves and nothing sounds until the player comes back.
                SDL_WaitEventTimeout(nullptr, 100);
                last = std::chrono::steady_clock::now();
                --frame;
                continue;
            }
            // The touch stick while it is held, else a pushed controller stick, else the keys.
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
            renderer.draw(engine, w, h);
            if (showStick) renderer.drawStick(stick.centre, stick.radius, stick.held ? stick.knob : Vec3{}, w, h);
            if (wantScreenshot) {
                wantScreenshot = false;
                const std::string path = screenshotPath(dataDir);
                if (writeScreenshot(path, w, h)) {
                    std::cout << "screenshot saved to " << path << std::endl;
                    engine.log("screenshot saved to " + path);
                } else {
                    engine.warn("cannot write the screenshot " + path);
                }
            }
            for (const std::string& shot : script.takeShots())
                if (!writeScreenshot(shot, w, h)) std::cerr << "cannot write " << shot << '\n';
            // The bot in the window: the run ends on the first level it wins or loses, with its panel.
            bool decided = false;
            if (options.autoplay) {
                decided = bot.outcomes().size() > seenOutcomes;
                seenOutcomes = bot.outcomes().size();
            }
            const bool lastFrame = (options.frames > 0 && frame + 1 >= options.frames) || decided;
            if (lastFrame && !options.screenshot.empty() && !writeScreenshot(options.screenshot, w, h)) {
                std::cerr << "cannot write " << options.screenshot << '\n';
                rc = 1;
            }
            SDL_GL_SwapWindow(window);
            if (decided) break;
        }
    }
    rememberGeometry(prefs, window);
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return rc;
}

}  // namespace sc::app
