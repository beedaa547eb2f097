// Owners of what SDL hands out, so that every way out of the window's run (a failed start, the
// player closing it, a scripted end) lets go of them in the right order: the GL context before
// its window, the window before SDL itself.
#pragma once

#include <SDL2/SDL.h>

#include <memory>

namespace sc::desktop {

// SDL's subsystems, started for as long as this lives.
class SdlSession {
public:
    explicit SdlSession(Uint32 flags) : ok_(SDL_Init(flags) == 0) {}
    ~SdlSession() {
        if (ok_) SDL_Quit();
    }
    SdlSession(const SdlSession&) = delete;
    SdlSession& operator=(const SdlSession&) = delete;
    bool ok() const { return ok_; }

private:
    bool ok_;
};

struct WindowDeleter {
    void operator()(SDL_Window* w) const { SDL_DestroyWindow(w); }
};
using Window = std::unique_ptr<SDL_Window, WindowDeleter>;

// A GL context of a window; made current on creation.
class GlContext {
public:
    explicit GlContext(SDL_Window* window) : context_(window ? SDL_GL_CreateContext(window) : nullptr) {}
    ~GlContext() {
        if (context_) SDL_GL_DeleteContext(context_);
    }
    GlContext(const GlContext&) = delete;
    GlContext& operator=(const GlContext&) = delete;
    explicit operator bool() const { return context_ != nullptr; }
    SDL_GLContext get() const { return context_; }

private:
    SDL_GLContext context_;
};

}  // namespace sc::desktop
