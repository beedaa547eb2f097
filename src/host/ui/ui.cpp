#include "host/ui/ui.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "frame/behaviour.h"
#include "frame/services.h"
#include "host/engine/engine.h"
#include "host/core/world.h"
#include "host/ui/bindings.h"

namespace sc::host {

namespace {

const bool kRegistered [[maybe_unused]] = registerSubsystem([] { return std::make_unique<ScreenControls>(); });

// Layout and searches only read the scene, so they walk it in place.
template <class F> void eachActive(GameObject* o, F& f) {
    if (!o->activeInHierarchy()) return;
    f(o);
    for (auto* c : o->children()) eachActive(c, f);
}

std::string pathOf(const GameObject& o) {
    std::string p;
    for (const GameObject* g = &o; g; g = g->parent()) p = "/" + g->name() + p;
    return p;
}

ScreenRect place(const RectLayout& r, const ScreenRect& parent, float scale) {
    const float cx = parent.x0 + r.anchorX * parent.width() + r.offsetX * scale;
    const float cy = parent.y0 + r.anchorY * parent.height() + r.offsetY * scale;
    const float hw = r.width * scale / 2, hh = r.height * scale / 2;
    return {cx - hw, cy - hh, cx + hw, cy + hh};
}

// A presentation condition on a control: shown only while the watched object is (or is not)
// active, or while the named preference is set. A watched path that names nothing counts as
// inactive.
bool conditionHolds(const GameObject& o) {
    auto* w = o.getComponent<ShownWhile>();
    if (!w || !w->enabled()) return true;
    if (!w->pref.empty()) return prefs::getInt(w->pref, 0) != 0;
    GameObject* watched = scene::findByPath(w->watch);
    return (watched && watched->activeInHierarchy()) == w->whenActive;
}

// On screen: active, under a switched-on canvas.
bool shown(const GameObject& o) {
    if (!o.activeInHierarchy()) return false;
    for (const GameObject* g = &o; g; g = g->parent())
        if (!conditionHolds(*g)) return false;
    auto* canvas = o.getComponentInParent<Canvas>();
    return canvas && canvas->enabled();
}

template <class T> T* nearestUp(GameObject& from) {
    for (GameObject* g = &from; g; g = g->parent()) {
        if (auto* t = g->getComponent<T>()) return t;
        if (g->getComponent<Canvas>()) break;  // presses do not leave their canvas
    }
    return nullptr;
}

void fire(World& world, const GameObject& control, const std::vector<Binding>& bindings, const char* what) {
    // A bound method may change the control's bindings or destroy it; work on a copy.
    const std::vector<Binding> calls = bindings;
    for (auto& b : calls) {
        auto* target = dynamic_cast<Behaviour*>(world.resolve(b.target));
        if (!target) {
            warn(pathOf(control) + ": " + what + " target of " + b.method + " is gone");
            continue;
        }
        if (!world.callMethod(target, b.method, b.arg))
            warn(pathOf(control) + ": " + what + " target has no method " + b.method);
    }
}

}  // namespace

bool takesPresses(const GameObject& o) {
    if (o.getComponent<Button>() || o.getComponent<Slider>()) return true;
    if (auto* p = o.getComponent<PointerEvents>(); p && p->enabled()) return true;
    // A visible image stops a press from reaching the world behind it.
    if (auto* i = o.getComponent<Image>(); i && i->enabled() && i->color.a > 0) return true;
    return false;
}

Camera* renderingCamera(World& world) {
    Camera* best = nullptr;
    auto visit = [&](GameObject* o) {
        for (auto* c : o->getComponents<Camera>())
            if (c->enabled() && (!best || c->depth > best->depth)) best = c;
    };
    for (auto* r : world.roots()) eachActive(r, visit);
    return best;
}

Ray pointerRay(const Camera& camera, Vec3 pointer, float w, float h) {
    const Transform& t = camera.transform();
    const float tanHalf = std::tan(camera.fieldOfView * 0.5f * kDegToRad);
    const float aspect = h > 0 ? w / h : 1;
    const float nx = w > 0 ? pointer.x / w * 2 - 1 : 0;
    const float ny = h > 0 ? pointer.y / h * 2 - 1 : 0;
    const Vec3 dir = (t.forward() + t.right() * (nx * tanHalf * aspect) + t.up() * (ny * tanHalf)).normalized();
    return {t.position(), dir};
}

ScreenControls* ScreenControls::current() {
    auto* e = Engine::currentOrNull();
    return e ? e->world().subsystem<ScreenControls>() : nullptr;
}

void ScreenControls::setScreenSize(float width, float height) {
    if (width > 0 && height > 0) width_ = width, height_ = height;
}

ScreenRect bannerRect(float w, float h) {
    // A phone's smart banner: the full width, about 50 points tall on a 720-point-high screen.
    const float bannerHeight = std::max(36.0f, std::min(w, h) * 0.075f);
    return {0, 0, w, bannerHeight};
}

ScreenRect ScreenControls::safeArea() const {
    ScreenRect r{0, 0, width_, height_};
    auto* e = Engine::currentOrNull();
    if (e && e->ads().bannerShown()) r.y0 = bannerRect(width_, height_).y1;
    // Beyond 2:1 a phone's notch and rounded corners eat into the long edges.
    const float aspect = height_ > 0 ? width_ / height_ : 1;
    if (aspect > 2.0f) r.x0 += width_ * 0.035f, r.x1 -= width_ * 0.035f;
    if (aspect < 0.5f) r.y1 -= height_ * 0.035f;
    return r;
}

float ScreenControls::scaleOf(const Canvas& c) const {
    const ScreenRect safe = safeArea();
    const float rw = c.referenceWidth > 0 ? c.referenceWidth : safe.width();
    const float rh = c.referenceHeight > 0 ? c.referenceHeight : safe.height();
    return std::min(safe.width() / rw, safe.height() / rh);
}

StickPlace ScreenControls::stick() const {
    const ScreenRect safe = safeArea();
    Canvas reference;
    const float radius = 86 * scaleOf(reference);
    return {{safe.x0 + radius * 1.5f, safe.y0 + radius * 1.5f, 0}, radius};
}

bool ScreenControls::compactHud() const {
    auto* e = Engine::currentOrNull();
    return e && e->input().lastDevice() != InputDevice::Touch;
}

namespace {

// The compact HUD's row, in reference pixels: each control a small key, right to left along the
// bottom of the safe area, the row wrapping upwards before it reaches the middle of the screen.
constexpr float kRowWidth = 100, kRowHeight = 64, kRowGap = 10, kRowMargin = 16, kRowShare = 0.62f;

bool inCompactRow(const GameObject& o) {
    const Action* a = actionOfControl(pathOf(o));
    return a && a->id != "pause";
}

// A panel that holds nothing but controls of the row (the magic chooser's) folds away with
// them: its controls join the row and the panel itself is not drawn.
bool foldsIntoRow(const GameObject& o) {
    bool any = false;
    for (auto* c : o.children()) {
        if (!c->getComponent<RectLayout>()) continue;
        if (!inCompactRow(*c)) return false;
        any = true;
    }
    return any && !inCompactRow(o);
}

}  // namespace

std::vector<ControlView> ScreenControls::layout(World& world) const {
    struct Group {
        int sortOrder;
        std::vector<ControlView> controls;
    };
    std::vector<Group> groups;
    const ScreenRect screen{0, 0, width_, height_};
    const ScreenRect safe = safeArea();
    const bool compact = compactHud();
    int slots = 0;
    auto slot = [&](float scale) {
        const float w = kRowWidth * scale, h = kRowHeight * scale, gap = kRowGap * scale, margin = kRowMargin * scale;
        const int perRow = std::max(1, static_cast<int>((safe.width() * kRowShare - margin) / (w + gap)));
        const int n = slots++, col = n % perRow, row = n / perRow;
        const float x1 = safe.x1 - margin - col * (w + gap), y0 = safe.y0 + margin + row * (h + gap);
        return ScreenRect{x1 - w, y0, x1, y0 + h};
    };
    // One object inside a canvas, then its children. A nested canvas starts a group of its own
    // and spans the safe area again; the canvas object's own layout, if any, is not used.
    auto walk = [&](auto& self, GameObject* o, std::size_t group, const ScreenRect& parent, float scale) -> void {
        if (!o->activeInHierarchy() || !conditionHolds(*o)) return;
        ScreenRect here = parent;
        auto* r = o->getComponent<RectLayout>();
        if (auto* canvas = o->getComponent<Canvas>()) {
            if (!canvas->enabled()) return;
            groups.push_back({canvas->sortOrder, {}});
            group = groups.size() - 1;
            here = safe;
            scale = scaleOf(*canvas);
        } else if (r && compact && inCompactRow(*o)) {
            // What the control holds (its icon, its label) shrinks with it.
            here = slot(scale);
            scale = r->height > 0 ? here.height() / r->height : scale;
            groups[group].controls.push_back({o, o->getComponentInParent<Canvas>(), here, scale});
        } else if (r && compact && foldsIntoRow(*o)) {
            // Not drawn and takes no presses; its controls are in the row.
        } else if (r) {
            here = r->stretch ? parent : place(*r, parent, scale);
            groups[group].controls.push_back({o, o->getComponentInParent<Canvas>(), r->stretch ? screen : here, scale});
        }
        for (auto* c : o->children()) self(self, c, group, here, scale);
    };
    auto findCanvases = [&](auto& self, GameObject* o) -> void {
        if (!o->activeInHierarchy()) return;
        if (o->getComponent<Canvas>()) return walk(walk, o, 0, screen, 1);
        for (auto* c : o->children()) self(self, c);
    };
    for (auto* r : world.roots()) findCanvases(findCanvases, r);
    std::stable_sort(groups.begin(), groups.end(), [](const Group& a, const Group& b) { return a.sortOrder < b.sortOrder; });
    std::vector<ControlView> out;
    for (auto& g : groups) out.insert(out.end(), g.controls.begin(), g.controls.end());
    return out;
}

GameObject* ScreenControls::controlAt(World& world, Vec3 point) const {
    auto views = layout(world);
    for (auto it = views.rbegin(); it != views.rend(); ++it)
        if (it->rect.contains(point) && takesPresses(*it->object)) return it->object;
    return nullptr;
}

void ScreenControls::click(World& world, GameObject& control) {
    Button* b = nearestUp<Button>(control);
    // A switched-off or non-interactable button swallows the press and does nothing.
    if (!b || !b->live() || !b->interactable) return;
    fire(world, b->gameObject(), b->onClick, "click");
}

void ScreenControls::pointerDown(World& world, GameObject& control) {
    if (auto* p = nearestUp<PointerEvents>(control); p && p->live()) fire(world, p->gameObject(), p->onPointerDown, "pointer down");
}

void ScreenControls::pointerUp(World& world, GameObject& control) {
    if (auto* p = nearestUp<PointerEvents>(control); p && p->live()) fire(world, p->gameObject(), p->onPointerUp, "pointer up");
}

bool ScreenControls::touchObject(World& world, GameObject& object) {
    if (!object.activeInHierarchy()) return false;
    for (auto* c : object.getComponents<Collider>()) {
        if (c->enabled()) {
            world.sendTouched(object);
            return true;
        }
    }
    return false;
}

bool ScreenControls::touchAt(World& world, Vec3 point) {
    Camera* cam = renderingCamera(world);
    if (!cam) return false;
    Ray ray = pointerRay(*cam, point, width_, height_);
    // From the near plane on: nothing closer to the lens is seen.
    const float toNear = cam->nearPlane / std::max(0.05f, dot(ray.direction, cam->transform().forward()));
    auto hit = physics::raycast(ray.origin + ray.direction * toNear, ray.direction, cam->farPlane);
    if (!hit) return false;
    GameObject* o = hit->object ? hit->object : hit->collider ? &hit->collider->gameObject() : nullptr;
    if (!o) return false;
    world.sendTouched(*o);
    return true;
}

void ScreenControls::deliverQueued(World& world) {
    InputState& input = Engine::current().input();
    // Presses queued by what runs now wait for the next frame.
    auto presses = std::move(input.queued);
    input.queued.clear();
    for (auto& p : presses) {
        GameObject* o = world.findByPath(p.path);
        if (!o) {
            warn("press on " + p.path + ": no such object");
            continue;
        }
        const bool control = o->getComponentInParent<Canvas>() != nullptr;
        if (p.kind == InputState::Press::Touch || !control) {
            if (p.kind == InputState::Press::Click || p.kind == InputState::Press::Touch) touchObject(world, *o);
            continue;
        }
        if (!shown(*o)) continue;  // hidden controls take no presses
        // Up to date: an earlier press of this frame may have hidden or destroyed this control.
        const ObjectId id = o->id();
        auto still = [&] {
            auto* g = dynamic_cast<GameObject*>(world.resolve(id));
            return g && shown(*g) ? g : nullptr;
        };
        switch (p.kind) {
        case InputState::Press::Click:
            // A scripted click is a whole tap: down, up, then the click itself.
            pointerDown(world, *o);
            if (auto* g = still()) pointerUp(world, *g);
            if (auto* g = still()) click(world, *g);
            break;
        case InputState::Press::Down: pointerDown(world, *o); break;
        case InputState::Press::Up: pointerUp(world, *o); break;
        case InputState::Press::Touch: break;
        }
    }
}

void ScreenControls::deliverPointer(World& world) {
    InputState& input = Engine::current().input();
    const Vec3 at = input.pointer();
    if (input.pointerPressed(0)) {
        if (GameObject* c = controlAt(world, at)) {
            pressed_ = c->id();
            pointerDown(world, *c);
        } else {
            pressed_ = 0;
            touchAt(world, at);
        }
    }
    if (input.pointerReleased(0) && pressed_) {
        const ObjectId id = pressed_;
        pressed_ = 0;
        auto* g = dynamic_cast<GameObject*>(world.resolve(id));
        if (!g || !shown(*g)) return;
        pointerUp(world, *g);
        // A click needs the release over the control that took the press.
        if (world.resolve(id) == g && shown(*g) && controlAt(world, at) == g) click(world, *g);
    }
}

void ScreenControls::deliverInput(World& world) {
    if (!Engine::currentOrNull()) return;
    deliverQueued(world);
    deliverPointer(world);
}

}  // namespace sc::host
