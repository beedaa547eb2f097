// The desktop front end: an SDL2 window with an OpenGL 3.3 core context, keyboard, mouse and
// touch into the engine's input, the picture from the renderer and the sound from the mixer.
#include "app/desktop/desktop.h"

#include <SDL2/SDL.h>
#include <epoxy/gl.h>

#include <algorithm>
#include <cctype>
#include <chrono>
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

#include "app/desktop/mixer.h"
#include "app/desktop/renderer.h"
#include "host/engine.h"
#include "host/ui.h"

namespace sc::app {

namespace {

// The names the game asks for: single letters in lower case, "Escape" (also the back key).
std::string keyName(SDL_Keycode key) {
    if (key == SDLK_ESCAPE || key == SDLK_AC_BACK) return "Escape";
    std::string n = SDL_GetKeyName(key);
    if (n.size() == 1) n[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(n[0])));
    return n;
}

// The on-screen joystick, played from the keyboard: arrows or WASD.
struct Stick {
    bool left = false, right = false, up = false, down = false;
    void key(SDL_Keycode k, bool held) {
        if (k == SDLK_LEFT || k == SDLK_a) left = held;
        if (k == SDLK_RIGHT || k == SDLK_d) right = held;
        if (k == SDLK_UP || k == SDLK_w) up = held;
        if (k == SDLK_DOWN || k == SDLK_s) down = held;
    }
    void apply(host::InputState& in) const {
        in.setAxis("Horizontal", static_cast<float>(right - left));
        in.setAxis("Vertical", static_cast<float>(up - down));
    }
};

int mouseButton(Uint8 b) { return b == SDL_BUTTON_LEFT ? 0 : b == SDL_BUTTON_RIGHT ? 1 : b == SDL_BUTTON_MIDDLE ? 2 : -1; }

bool writeScreenshot(const std::string& path, int w, int h) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(w) * h * 4);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadPixels(0, 0, w, h, GL_RGBA, GL_UNSIGNED_BYTE, pixels.data());
    stbi_flip_vertically_on_write(1);  // OpenGL's rows start at the bottom
    return stbi_write_png(path.c_str(), w, h, 4, pixels.data(), w * 4) != 0;
}

}  // namespace

int runDesktop(sc::host::Engine& engine, const RunOptions& options) {
    // Touches arrive as the left mouse button, so a phone-style tap works like a click.
    SDL_SetHint(SDL_HINT_TOUCH_MOUSE_EVENTS, "1");
    if (SDL_Init(SDL_INIT_VIDEO | SDL_INIT_AUDIO | SDL_INIT_EVENTS) != 0) {
        std::cerr << "cannot open the window: " << SDL_GetError() << '\n';
        return 1;
    }
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
    SDL_Window* window = SDL_CreateWindow("Spinner City", SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED, 1280, 720,
                                          SDL_WINDOW_OPENGL | SDL_WINDOW_RESIZABLE | SDL_WINDOW_ALLOW_HIGHDPI);
    SDL_GLContext gl = window ? SDL_GL_CreateContext(window) : nullptr;
    if (!gl) {
        std::cerr << "cannot open an OpenGL 3.3 window: " << SDL_GetError() << '\n';
        if (window) SDL_DestroyWindow(window);
        SDL_Quit();
        return 1;
    }
    SDL_GL_SetSwapInterval(1);
    int rc = 0;
    {
        desktop::Renderer renderer;
        if (!renderer.ready()) {
            std::cerr << "cannot draw: " << renderer.error() << '\n';
            rc = 1;
        }
        desktop::Mixer mixer;
        host::InputState& input = engine.input();
        Stick stick;
        bool pendingUp[3] = {};
        int seenInterstitials = engine.ads().interstitialsShown;
        auto last = std::chrono::steady_clock::now();
        for (long frame = 0; rc == 0; ++frame) {
            if (options.frames > 0 && frame >= options.frames) break;
            int w = 0, h = 0, ww = 0, wh = 0;
            SDL_GL_GetDrawableSize(window, &w, &h);
            SDL_GetWindowSize(window, &ww, &wh);
            if (auto* ui = host::ScreenControls::current()) ui->setScreenSize(static_cast<float>(w), static_cast<float>(h));
            const float sx = ww > 0 ? static_cast<float>(w) / ww : 1, sy = wh > 0 ? static_cast<float>(h) / wh : 1;

            // A press and its release inside one frame still give the game a frame with it held.
            for (int b = 0; b < 3; ++b)
                if (pendingUp[b]) input.setPointerButton(b, false), pendingUp[b] = false;
            bool quit = false;
            const double now = engine.world().unscaledTime();
            SDL_Event e;
            while (SDL_PollEvent(&e)) {
                switch (e.type) {
                case SDL_QUIT: quit = true; break;
                case SDL_KEYDOWN:
                case SDL_KEYUP:
                    if (e.key.repeat) break;
                    input.setKey(keyName(e.key.keysym.sym), e.type == SDL_KEYDOWN);
                    stick.key(e.key.keysym.sym, e.type == SDL_KEYDOWN);
                    break;
                case SDL_MOUSEMOTION:
                    input.setPointer({e.motion.x * sx, (wh - e.motion.y) * sy, 0});
                    break;
                case SDL_MOUSEBUTTONDOWN:
                case SDL_MOUSEBUTTONUP: {
                    input.setPointer({e.button.x * sx, (wh - e.button.y) * sy, 0});
                    const int b = mouseButton(e.button.button);
                    if (b < 0) break;
                    if (renderer.interstitialShown(now)) {
                        // The advert covers the game: a tap closes it and goes no further.
                        if (e.type == SDL_MOUSEBUTTONUP) renderer.closeInterstitial();
                        break;
                    }
                    if (e.type == SDL_MOUSEBUTTONDOWN) input.setPointerButton(b, true);
                    else if (input.pointerHeld(b) && !input.pointerPressed(b)) input.setPointerButton(b, false);
                    else pendingUp[b] = true;
                    break;
                }
                default: break;
                }
            }
            if (quit) break;
            stick.apply(input);

            const auto t = std::chrono::steady_clock::now();
            const float real = std::min(0.1f, std::chrono::duration<float>(t - last).count());
            last = t;
            if (options.fixedFrames) engine.frame();
            else engine.frame(real);
            if (engine.quitRequested()) break;

            if (engine.ads().interstitialsShown != seenInterstitials) {
                seenInterstitials = engine.ads().interstitialsShown;
                renderer.showInterstitial(engine.world().unscaledTime() + 3.0);
            }
            mixer.sync(engine);
            renderer.draw(engine, w, h);
            const bool lastFrame = options.frames > 0 && frame + 1 >= options.frames;
            if (lastFrame && !options.screenshot.empty() && !writeScreenshot(options.screenshot, w, h)) {
                std::cerr << "cannot write " << options.screenshot << '\n';
                rc = 1;
            }
            SDL_GL_SwapWindow(window);
        }
    }
    SDL_GL_DeleteContext(gl);
    SDL_DestroyWindow(window);
    SDL_Quit();
    return rc;
}

}  // namespace sc::app
