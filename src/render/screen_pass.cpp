// The screen pass: canvases and their controls, the minimap, the vignette, the on-screen stick
// and the adverts, over the world.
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
#include "render/text.h"

namespace sc::render {

void Renderer::rect(float x0, float y0, float x1, float y1, Color c) {
    const float v[] = {x0, y0, 0, 0, 1, 0, x1, y0, 0, 1, 1, 0, x1, y1, 0, 1, 0, 0,
                       x0, y0, 0, 0, 1, 0, x1, y1, 0, 1, 0, 0, x0, y1, 0, 0, 0, 0};
    glUniform4f(flatColor_, c.r, c.g, c.b, c.a);
    glUniform1i(flatTextured_, 0);
    glBindVertexArray(quad_.vao);
    glBindBuffer(GL_ARRAY_BUFFER, quad_.vbo);
    glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_DYNAMIC_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, 6);
}

void Renderer::disc(float cx, float cy, float r, Color c) {
    std::vector<float> v;
    const int n = 40;
    for (int i = 0; i < n; ++i) {
        const float a0 = 2 * kPi * i / n, a1 = 2 * kPi * (i + 1) / n;
        v.insert(v.end(), {cx, cy, 0, 0, 0, 0, cx + r * std::cos(a0), cy + r * std::sin(a0), 0, 0, 0, 0,
                           cx + r * std::cos(a1), cy + r * std::sin(a1), 0, 0, 0, 0});
    }
    glUniform4f(flatColor_, c.r, c.g, c.b, c.a);
    glUniform1i(flatTextured_, 0);
    glBindVertexArray(quad_.vao);
    glBindBuffer(GL_ARRAY_BUFFER, quad_.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_DYNAMIC_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 6));
}

void Renderer::drawStick(Vec3 centre, float radius, Vec3 knob, int width, int height) {
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(flat_);
    const Mat4 proj = ortho(static_cast<float>(width), static_cast<float>(height));
    glUniformMatrix4fv(glGetUniformLocation(flat_, "proj"), 1, GL_FALSE, proj.m.data());
    disc(centre.x, centre.y, radius, {1, 1, 1, 0.18f});
    disc(centre.x + knob.x * radius * 0.6f, centre.y + knob.y * radius * 0.6f, radius * 0.4f, {1, 1, 1, 0.45f});
}

// align: 0 left, 1 centre, 2 right, within [x, x + width]; y is the vertical middle of the line.
void Renderer::text(const std::string& s, float x, float y, float px, Color c, int align, float width) {
    if (!font_ || s.empty() || px <= 0) return;
    std::vector<std::string> lines;
    std::stringstream in(s);
    for (std::string line; std::getline(in, line);) lines.push_back(line);
    const float lineHeight = px * 1.2f;
    float baseline = y + (lines.size() - 1) * lineHeight / 2 - px * 0.35f;
    std::vector<float> v;
    for (auto& line : lines) {
        const float w = font_->width(line, px);
        const float lx = align == 0 ? x : align == 1 ? x + (width - w) / 2 : x + width - w;
        font_->quads(line, lx, baseline, px, v);
        baseline -= lineHeight;
    }
    if (v.empty()) return;
    glUniform4f(flatColor_, c.r, c.g, c.b, c.a);
    glUniform1i(flatTextured_, 1);
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, font_->texture());
    glUniform1i(glGetUniformLocation(flat_, "atlas"), 0);
    glBindVertexArray(quad_.vao);
    glBindBuffer(GL_ARRAY_BUFFER, quad_.vbo);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(v.size() * sizeof(float)), v.data(), GL_DYNAMIC_DRAW);
    glDrawArrays(GL_TRIANGLES, 0, static_cast<GLsizei>(v.size() / 6));
}

void Renderer::drawScreen(host::Engine& engine, int width, int height) {
    host::World& world = engine.world();
    glDisable(GL_DEPTH_TEST);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    const Mat4 proj = ortho(static_cast<float>(width), static_cast<float>(height));

    // The vignette of the rendering camera's post-processing profile (or any live profile).
    float vignette = 0;
    std::vector<std::pair<Vec3, Color>> markers;
    Vec3 centre{};
    bool haveCentre = false;
    auto visit = [&](auto& self, GameObject* o) -> void {
        if (!o->activeInHierarchy()) return;
        if (auto* p = o->getComponent<PostProcessProfile>(); p && p->enabled() && p->vignette) vignette = p->vignetteIntensity;
        if (auto* m = o->getComponent<MinimapMarker>(); m && m->enabled() && !m->removed())
            markers.push_back({o->transform().position(), m->color});
        if (!haveCentre && o->compareTag("Player")) centre = o->transform().position(), haveCentre = true;
        for (auto* c : o->children()) self(self, c);
    };
    for (auto* r : world.roots()) visit(visit, r);
    if (vignette > 0) {
        glUseProgram(vignette_);
        glUniformMatrix4fv(glGetUniformLocation(vignette_, "proj"), 1, GL_FALSE, proj.m.data());
        glUniform1f(glGetUniformLocation(vignette_, "intensity"), std::min(1.0f, vignette * 1.6f));
        const float w = static_cast<float>(width), h = static_cast<float>(height);
        const float v[] = {0, 0, 0, 0, 0, 0, w, 0, 0, 1, 0, 0, w, h, 0, 1, 1, 0, 0, 0, 0, 0, 0, 0, w, h, 0, 1, 1, 0, 0, h, 0, 0, 1, 0};
        glBindVertexArray(quad_.vao);
        glBindBuffer(GL_ARRAY_BUFFER, quad_.vbo);
        glBufferData(GL_ARRAY_BUFFER, sizeof v, v, GL_DYNAMIC_DRAW);
        glDrawArrays(GL_TRIANGLES, 0, 6);
    }

    glUseProgram(flat_);
    glUniformMatrix4fv(glGetUniformLocation(flat_, "proj"), 1, GL_FALSE, proj.m.data());

    auto* ui = host::ScreenControls::current();
    if (ui) {
        for (auto& v : ui->layout(world)) {
            GameObject& o = *v.object;
            const auto& r = v.rect;
            auto* image = o.getComponent<Image>();
            auto* button = o.getComponent<Button>();
            if (image && image->enabled()) {
                // Fill images empty from the right, as health and progress bars do.
                rect(r.x0, r.y0, r.x0 + r.width() * image->fillAmount, r.y1, image->color);
            } else if (button) {
                rect(r.x0, r.y0, r.x1, r.y1, {0.92f, 0.92f, 0.95f, 0.9f});
            }
            if (auto* s = o.getComponent<Slider>(); s && s->enabled()) {
                const float span = s->maxValue - s->minValue;
                const float f = span != 0 ? clamp((s->value - s->minValue) / span, 0, 1) : 0;
                rect(r.x0, r.y0, r.x1, r.y1, {0.15f, 0.15f, 0.18f, 0.85f});
                rect(r.x0, r.y0, r.x0 + r.width() * f, r.y1, {0.35f, 0.8f, 0.4f, 1});
            }
            if (button && (!button->live() || !button->interactable)) rect(r.x0, r.y0, r.x1, r.y1, {0.2f, 0.2f, 0.2f, 0.55f});
            if (auto* t = o.getComponent<TextLabel>(); t && t->enabled())
                text(t->text, r.x0, (r.y0 + r.y1) / 2, t->fontSize * v.scale, t->color,
                     t->align == TextAlign::Left ? 0 : t->align == TextAlign::Center ? 1 : 2, r.width());
        }
    }

    // The minimap: markers around the hero, north up, in the top-right corner.
    if (!markers.empty()) {
        const float size = std::min(width, height) * 0.22f, margin = 12;
        const float x0 = width - size - margin, y0 = height - size - margin;
        rect(x0, y0, x0 + size, y0 + size, {0.05f, 0.08f, 0.1f, 0.6f});
        const float range = 60;
        for (auto& [p, c] : markers) {
            const Vec3 d = p - centre;
            if (std::abs(d.x) > range || std::abs(d.z) > range) continue;
            const float mx = x0 + size / 2 + d.x / range * size / 2, my = y0 + size / 2 + d.z / range * size / 2;
            rect(mx - 4, my - 4, mx + 4, my + 4, c);
        }
        if (haveCentre) rect(x0 + size / 2 - 3, y0 + size / 2 - 3, x0 + size / 2 + 3, y0 + size / 2 + 3, Color::white());
    }

    // The advertising service's banner and interstitials.
    if (engine.ads().bannerShown()) {
        const float h = std::max(40.0f, height * 0.07f);
        rect(0, 0, static_cast<float>(width), h, {0.1f, 0.1f, 0.12f, 0.95f});
        text("Advertisement", 0, h / 2, h * 0.45f, {0.9f, 0.9f, 0.9f, 1}, 1, static_cast<float>(width));
    }
    // What the game itself has to tell the player (a save that failed), along the top.
    if (const auto* n = engine.notice(engine.world().unscaledTime())) {
        const float h = std::max(36.0f, height * 0.06f);
        rect(0, height - h, static_cast<float>(width), static_cast<float>(height), {0.45f, 0.08f, 0.06f, 0.92f});
        text(n->text, 0, height - h / 2, h * 0.45f, Color::white(), 1, static_cast<float>(width));
    }
    if (interstitialShown(engine.world().unscaledTime())) {
        rect(0, 0, static_cast<float>(width), static_cast<float>(height), {0.05f, 0.05f, 0.08f, 0.96f});
        text("Advertisement\n(tap to close)", 0, height / 2.0f, height * 0.06f, Color::white(), 1, static_cast<float>(width));
    }
}

}  // namespace sc::render
