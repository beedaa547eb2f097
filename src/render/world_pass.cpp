// The world pass: every shape through the rendering camera, lines, effects and craters.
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

void Renderer::drawMesh(const Mesh& mesh, const Mat4& model, Color c) {
    glUniformMatrix4fv(solidModel_, 1, GL_FALSE, model.m.data());
    glUniform4f(solidColor_, c.r, c.g, c.b, c.a);
    glBindVertexArray(mesh.vao);
    glDrawArrays(mesh.mode, 0, mesh.count);
}

void Renderer::drawWorld(host::Engine& engine, int width, int height) {
    host::World& world = engine.world();
    Camera* cam = host::renderingCamera(world);
    if (!cam) {
        glClearColor(0.08f, 0.08f, 0.1f, 1);
        glClear(GL_COLOR_BUFFER_BIT);
        return;
    }
    viewProj_ = perspective(cam->fieldOfView, static_cast<float>(width) / std::max(1, height), cam->nearPlane, cam->farPlane) *
                view(cam->transform());
    glEnable(GL_DEPTH_TEST);
    glDisable(GL_CULL_FACE);
    glEnable(GL_BLEND);
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
    glUseProgram(solid_);
    glUniformMatrix4fv(glGetUniformLocation(solid_, "viewProj"), 1, GL_FALSE, viewProj_.m.data());

    // The scene's first light is the sun and shines along its forward axis; the others (muzzle
    // flashes, explosions, which come later in the scene or as clones) light what is near them.
    struct PointLight {
        Vec3 at;
        Color color;
        float range;
    };
    std::vector<PointLight> pointLights;
    Light* sun = nullptr;
    auto findLights = [&](auto& self, GameObject* o) -> void {
        if (!o->activeInHierarchy()) return;
        for (auto* l : o->getComponents<Light>()) {
            if (!l->enabled()) continue;
            const float k = l->intensity * 0.5f;
            if (!sun) sun = l;
            else pointLights.push_back({o->transform().position(), {l->color.r * k, l->color.g * k, l->color.b * k, 1}, l->range});
        }
        for (auto* c : o->children()) self(self, c);
    };
    for (auto* r : world.roots()) findLights(findLights, r);
    const Vec3 lightDir = sun ? sun->transform().forward() : Vec3{0.3f, -1, 0.5f}.normalized();
    const float k = sun ? sun->intensity : 1;
    const Color lightColor = sun ? Color{sun->color.r * k, sun->color.g * k, sun->color.b * k, 1} : Color::white();
    glUniform3f(glGetUniformLocation(solid_, "lightDir"), lightDir.x, lightDir.y, lightDir.z);
    glUniform3f(glGetUniformLocation(solid_, "lightColor"), lightColor.r, lightColor.g, lightColor.b);
    const int points = static_cast<int>(std::min<std::size_t>(4, pointLights.size()));
    glUniform1i(glGetUniformLocation(solid_, "points"), points);
    for (int i = 0; i < points; ++i) {
        const auto& p = pointLights[i];
        const std::string at = "[" + std::to_string(i) + "]";
        glUniform3f(glGetUniformLocation(solid_, ("pointPos" + at).c_str()), p.at.x, p.at.y, p.at.z);
        glUniform3f(glGetUniformLocation(solid_, ("pointColor" + at).c_str()), p.color.r, p.color.g, p.color.b);
        glUniform1f(glGetUniformLocation(solid_, ("pointRange" + at).c_str()), std::max(0.1f, p.range));
    }
    const float now = static_cast<float>(world.now());
    std::vector<std::function<void()>> lines;
    auto visit = [&](auto& self, GameObject* o) -> void {
        if (!o->activeInHierarchy()) return;
        const Transform& t = o->transform();
        for (auto& comp : o->components()) {
            Component* c = comp.get();
            if (!c->enabled()) continue;
            if (auto* r = dynamic_cast<sc::Renderer*>(c)) {
                const Mesh* mesh = r->mesh == MeshKind::Box ? &box_ : r->mesh == MeshKind::Sphere ? &sphere_
                                 : r->mesh == MeshKind::Capsule ? &capsule_ : r->mesh == MeshKind::Plane ? &plane_ : nullptr;
                if (!mesh) continue;
                const Mat4 model = translation(t.position()) * rotation(t.rotation()) * scaling(worldScale(*o)) *
                                   translation(r->offset) * scaling(r->size);
                drawMesh(*mesh, model, r->color());
            } else if (auto* lr = dynamic_cast<LineRenderer*>(c)) {
                const Vec3 a = lr->points[0], b = lr->points[1];
                const Color col = lr->color;
                lines.push_back([this, a, b, col] {
                    // The unit line runs from 0,0,0 to 1,1,1: scale and place it onto a..b.
                    drawMesh(line_, translation(a) * scaling(b - a), col);
                });
            } else if (auto* p = dynamic_cast<ParticleEffect*>(c); p && p->isPlaying()) {
                // A burst of small cubes flying out from the effect and fading.
                const float age = p->startTime_ < 0 ? 0 : now - p->startTime_;
                const float phase = p->duration > 0 ? std::fmod(age, p->duration) / p->duration : 0;
                for (int i = 0; i < 14; ++i) {
                    const float a = i * 2.39996f, e = std::sin(i * 1.7f) * 0.8f;
                    const Vec3 dir{std::cos(a) * std::cos(e), std::sin(e) + 0.3f, std::sin(a) * std::cos(e)};
                    Color col = p->color;
                    col.a *= 1 - phase;
                    drawMesh(box_, translation(t.position() + dir * (0.2f + phase * 1.5f)) * scaling(Vec3::one() * 0.12f), col);
                }
            } else if (auto* d = dynamic_cast<TerrainDeformer*>(c)) {
                for (auto& cr : d->craters)
                    drawMesh(sphere_, translation(cr.position + Vec3{0, 0.03f, 0}) * scaling({cr.size, 0.1f, cr.size}),
                             {0.25f, 0.18f, 0.12f, 1});
            }
        }
        for (auto* child : o->children()) self(self, child);
    };
    for (auto* r : world.roots()) visit(visit, r);
    for (auto& l : lines) l();
}

}  // namespace sc::render
