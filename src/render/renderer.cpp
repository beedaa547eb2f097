// The renderer's set-up and one frame: the world pass, then the screen pass.
#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

#include "frame/components.h"
#include "frame/object.h"
#include "host/engine/engine.h"
#include "host/ui/ui.h"
#include "render/gl.h"
#include "render/screen_pass.h"
#include "render/world_pass.h"

namespace sc::render {

// The world pass is built first, and when it fails screen_ stays empty. draw() and drawStick() use
// screen_ unchecked, so a caller must see ready() return true before calling either.
Renderer::Renderer(const std::string& contentDir) {
    worldPass_ = std::make_unique<WorldPass>(contentDir);
    if (!worldPass_->ready()) {
        error_ = worldPass_->error();
        return;
    }
    screen_ = std::make_unique<ScreenPass>(contentDir, error_);
    if (!error_.empty()) return;
    ready_ = true;
}

// Defined here because the header only forward-declares ScreenPass and WorldPass, and unique_ptr
// needs the complete types to delete them.
Renderer::~Renderer() = default;

void Renderer::draw(host::Engine& engine, int width, int height) {
    glViewport(0, 0, width, height);
    drawWorld(engine, width, height);
    screen_->draw(engine, width, height, interstitialShown(engine.world().unscaledTime()));
}

void Renderer::drawStick(Vec3 centre, float radius, Vec3 knob, int width, int height) {
    screen_->drawStick(centre, radius, knob, width, height);
}

}  // namespace sc::render
