// The renderer on a real GL (a virtual display in the test run): the sun's map is each frame a
// copy of the city's part, kept from an earlier frame, with what moves drawn over it. A kept part
// that no longer fits the sun's box (the camera moved on) or a copy gone wrong puts the city's
// shadows in the wrong place; so the map made from the kept part must be the very map drawn
// afresh for the same frame.
#include <gtest/gtest.h>

#include <SDL.h>
#include <epoxy/gl.h>

#include <string>
#include <vector>

#include "frame/frame.h"
#include "host/engine/engine.h"
#include "host/ui/ui.h"
#include "render/renderer.h"
#include "render/world_pass.h"

namespace {

using namespace sc;

struct Window {
    SDL_Window* window = nullptr;
    SDL_GLContext gl = nullptr;
    Window(int w, int h) {
        if (SDL_InitSubSystem(SDL_INIT_VIDEO) != 0) return;
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MAJOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_MINOR_VERSION, 3);
        SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_CORE);
        SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 24);
        window = SDL_CreateWindow("sun map test", 0, 0, w, h, SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN);
        if (window) gl = SDL_GL_CreateContext(window);
    }
    ~Window() {
        if (gl) SDL_GL_DeleteContext(gl);
        if (window) SDL_DestroyWindow(window);
        SDL_QuitSubSystem(SDL_INIT_VIDEO);
    }
};

long differing(const std::vector<float>& a, const std::vector<float>& b) {
    long n = 0;
    for (std::size_t i = 0; i < a.size() && i < b.size(); ++i) n += a[i] != b[i];
    return n + static_cast<long>(a.size() > b.size() ? a.size() - b.size() : b.size() - a.size());
}

TEST(SunMap, AMapFromTheKeptCityPartIsTheMapDrawnAfresh) {
    constexpr int kW = 320, kH = 180;
    Window win(kW, kH);
    ASSERT_TRUE(win.gl) << "no OpenGL 3.3 context: " << SDL_GetError();
    host::Engine engine;
    ASSERT_TRUE(engine.loadScene("Level1"));
    engine.runFor(1);
    render::Renderer renderer(engine.options().contentDir);
    ASSERT_TRUE(renderer.ready()) << renderer.error();
    render::WorldPass& pass = renderer.worldPass();
    render::WorldPass::Quality q;
    q.shadowSize = 512;
    pass.setQuality(q);
    Camera* cam = host::renderingCamera(engine.world());
    ASSERT_TRUE(cam);
    Transform& eye = cam->transform();
    // Nothing moves between the two draws of a frame: the characters (whose poses go on with
    // every draw) are put away, but for any the camera rides on, and the game is not run.
    std::vector<GameObject*> characters;
    auto carriesCamera = [&](const GameObject* o) {
        for (const GameObject* p = &cam->gameObject(); p; p = p->parent())
            if (p == o) return true;
        return false;
    };
    auto visit = [&](auto& self, GameObject* o) -> void {
        if (o->getComponent<Animator>() && o->activeSelf() && !carriesCamera(o)) characters.push_back(o);
        for (auto* c : o->children()) self(self, c);
    };
    for (auto* r : engine.world().roots()) visit(visit, r);
    ASSERT_FALSE(characters.empty());
    for (auto* o : characters) o->setActive(false);
    ASSERT_EQ(host::renderingCamera(engine.world()), cam);
    const Vec3 start = eye.position();
    renderer.draw(engine, kW, kH);

    struct Move {
        const char* name;
        Vec3 by;      // from where the camera started
        bool redraw;  // the sun's box steps to another cell, so the city's part is drawn again
    };
    const Move moves[] = {
        {"standing still", {0, 0, 0}, false},
        {"a hand's breadth", {0.1f, 0, 0.05f}, false},
        {"down the street", {0, 0, 60}, true},
        {"a hand's breadth on", {0.05f, 0, 60.1f}, false},
        {"back to the start", {0, 0, 0}, true},
    };
    for (const Move& m : moves) {
        SCOPED_TRACE(m.name);
        eye.setPosition(start + m.by);
        const long before = pass.cityShadowDraws();
        renderer.draw(engine, kW, kH);
        EXPECT_EQ(pass.cityShadowDraws() - before, m.redraw ? 1 : 0);
        const std::vector<float> kept = pass.shadowMapDepths();
        ASSERT_EQ(kept.size(), 512u * 512u);
        pass.forgetCityShadow();
        renderer.draw(engine, kW, kH);
        const std::vector<float> fresh = pass.shadowMapDepths();
        EXPECT_EQ(differing(kept, fresh), 0);
        // And the map holds the city at all: a map left empty would match itself too.
        long covered = 0;
        for (float d : fresh) covered += d < 1.0f;
        EXPECT_GT(covered, static_cast<long>(fresh.size() / 20));
    }
}

}  // namespace
