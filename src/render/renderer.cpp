// The renderer's set-up and one frame: the world pass, then the screen pass.
#include "render/renderer.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <functional>
#include <sstream>

#include "frame/components.h"
#include "frame/object.h"
#include "host/core/engine.h"
#include "host/ui/ui.h"
#include "render/gl.h"
#include "render/meshes.h"
#include "render/screen_pass.h"
#include "render/world_pass.h"
#include "render/shaders.h"

namespace sc::render {

Renderer::Renderer(const std::string& contentDir) {
    solid_ = compile(kSolidVs, kSolidFs, error_);
    if (!error_.empty()) return;
    // Looked up once: these are set for every shape and every control.
    solidModel_ = glGetUniformLocation(solid_, "model");
    solidColor_ = glGetUniformLocation(solid_, "color");
    box_ = makeMesh(boxData());
    sphere_ = makeMesh(roundData(0));
    capsule_ = makeMesh(roundData(1));  // radius 0.5 and 2 high, as a capsule collider's default
    plane_ = makeMesh(planeData());
    line_ = makeMesh({0, 0, 0, 0, 1, 0, 1, 1, 1, 0, 1, 0}, GL_LINES);
    quad_ = makeMesh(std::vector<float>(36, 0.0f));
    worldPass_ = std::make_unique<WorldPass>(contentDir);
    if (!worldPass_->ready()) {
        error_ = worldPass_->error();
        return;
    }
    screen_ = std::make_unique<ScreenPass>(contentDir, error_);
    if (!error_.empty()) return;
    ready_ = true;
}

Renderer::~Renderer() = default;

Renderer::Mesh Renderer::makeMesh(const std::vector<float>& data, GLenum mode) {
    Mesh m;
    glGenVertexArrays(1, &m.vao);
    glGenBuffers(1, &m.vbo);
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_DYNAMIC_DRAW);
    glVertexAttribPointer(0, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), nullptr);
    glVertexAttribPointer(1, 3, GL_FLOAT, GL_FALSE, 6 * sizeof(float), reinterpret_cast<void*>(3 * sizeof(float)));
    glEnableVertexAttribArray(0);
    glEnableVertexAttribArray(1);
    m.count = static_cast<GLsizei>(data.size() / 6);
    m.mode = mode;
    return m;
}

void Renderer::draw(host::Engine& engine, int width, int height) {
    width_ = width, height_ = height;
    glViewport(0, 0, width, height);
    glClearColor(0.53f, 0.70f, 0.88f, 1);
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    drawWorld(engine, width, height);
    screen_->draw(engine, width, height, interstitialShown(engine.world().unscaledTime()));
}

void Renderer::drawStick(Vec3 centre, float radius, Vec3 knob, int width, int height) {
    screen_->drawStick(centre, radius, knob, width, height);
}

}  // namespace sc::render
