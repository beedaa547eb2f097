// The follow camera: the rig that rides behind the hero. It looks along its own heading over a
// point above him, standing a little to his right so that he is framed left of centre and what
// is ahead of him stays in view. The player turns it round him by dragging on empty screen
// (either mouse button) or with the right stick.
//
// The stick steers him as this rig sees it, so the rig must not chase his facing while the stick
// is pushed across the view: were it to swing round behind him, "right" would turn with it and
// he would run circles. It holds its heading while he runs across the view or at it, and comes
// round behind him only once he has run away from it for a while, or the stick has been let go
// for a moment, smoothly and at a bounded rate. Something solid between the rig and the hero
// pulls it in at once; it eases out again once the way is clear. The view must see past what
// the city draws without colliders too (tree crowns, the awnings over the shop fronts) and past
// the other characters, so the rig stands in front of them; it never comes inside the hero's
// own body (pulled in that close, it rises over his head and looks down at him); and a giant
// near him is framed whole, the rig looking up and standing off until his head is clear of the
// bars along the top of the screen.
//
// It runs after every behaviour of the frame has moved things, on real time, so that it keeps
// moving smoothly in slow motion.
#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

#include "frame/components.h"
#include "frame/services.h"
#include "frame/vocabulary.h"
#include "host/engine/engine.h"
#include "host/core/subsystem.h"
#include "host/core/world.h"
#include "host/physics/physics.h"
#include "host/ui/ui.h"

namespace sc::host {

namespace {

// The right stick's axes, as the front end hands them over.
constexpr const char* kLookHorizontal = "LookHorizontal";
constexpr const char* kLookVertical = "LookVertical";
// The rig stops this far short of what it would otherwise sit inside.
constexpr float kClearance = 0.25f;
constexpr float kProbeRadius = 0.25f;
// A hero heading within this angle of the rig's own heading is running away from it.
constexpr float kAwayCone = 35.0f;
// How long he runs away before the rig starts to come round behind him.
constexpr float kAwayAfter = 0.6f;
// The fastest the rig swings round behind him: after the stick is let go, and while he runs
// away (gently then, so that a stick held a little off forward bends his run into a wide arc
// at most).
constexpr float kRestRecentreRate = 120.0f;
constexpr float kAwayRecentreRate = 25.0f;
// Beyond this angle between a chased character's facing and the rig's heading it does not
// follow.
constexpr float kChaseLimit = 120.0f;
// A stick pushed less than this is at rest (as the steering reads it).
constexpr float kStickDeadZone = 0.15f;
constexpr float kMinPitch = -5.0f, kMaxPitch = 60.0f;
// A view shut in closer than this share of its distance tries lower pitches.
constexpr float kLowerWhenShut = 0.5f;
constexpr float kLowPitch = 4.0f;
// Closer than this to the hero's body (beyond its radius) the rig rises over his head.
constexpr float kBodyClearance = 0.35f;
// A character this tall is a giant, framed whole while within kTallReach of the hero.
constexpr float kTall = 3.5f;
constexpr float kTallReach = 30.0f;
// The top of the screen held by the bars (health, the giant's, the timer): a giant's head is
// kept below it, as a fraction of the half height of the view.
constexpr float kTopFree = 0.68f;
// How far the rig may look up, and stand off, to frame a giant.
constexpr float kGiantLevelPitch = 2.0f, kGiantMinPitch = -20.0f;
constexpr float kGiantMostDistance = 2.5f;

// The city's dressing as it is drawn (see render/city.cpp), which has no colliders.
constexpr float kKerbHeight = 0.14f;
constexpr float kAwningDepth = 1.0f;  // beyond the wall
constexpr float kAwningBelowShopTop = 0.35f, kShopTop = 3.6f, kAwningThick = 0.12f;

struct Crown {
    Vec3 centre;
    float radius;
};
struct Awning {
    Vec3 centre;     // of the slab
    Vec3 half;       // half extents, in the block's own axes
    Quat turn;
};

// Where a ray from `o` along unit `d` first enters the sphere, if within `most` and `o` is not
// already inside.
std::optional<float> enterSphere(Vec3 o, Vec3 d, const Crown& c, float most) {
    const Vec3 m = o - c.centre;
    const float b = dot(m, d), cc = dot(m, m) - c.radius * c.radius;
    if (cc <= 0 || b > 0) return std::nullopt;
    const float disc = b * b - cc;
    if (disc < 0) return std::nullopt;
    const float t = -b - std::sqrt(disc);
    if (t < 0 || t > most) return std::nullopt;
    return t;
}

std::optional<float> enterBox(Vec3 o, Vec3 d, const Awning& a, float most) {
    const Quat inv = a.turn.inverse();
    const Vec3 lo = inv * (o - a.centre), ld = inv * d;
    float t0 = 0, t1 = most;
    const float p[3] = {lo.x, lo.y, lo.z}, v[3] = {ld.x, ld.y, ld.z}, h[3] = {a.half.x, a.half.y, a.half.z};
    bool inside = true;
    for (int i = 0; i < 3; ++i) {
        if (std::fabs(p[i]) > h[i]) inside = false;
        if (std::fabs(v[i]) < 1e-8f) {
            if (std::fabs(p[i]) > h[i]) return std::nullopt;
            continue;
        }
        float a0 = (-h[i] - p[i]) / v[i], a1 = (h[i] - p[i]) / v[i];
        if (a0 > a1) std::swap(a0, a1);
        t0 = std::max(t0, a0);
        t1 = std::min(t1, a1);
        if (t0 > t1) return std::nullopt;
    }
    if (inside) return std::nullopt;
    return t0;
}

float headingDelta(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

float yawOf(Vec3 d) { return std::atan2(d.x, d.z) * kRadToDeg; }

Vec3 viewDirection(float yawDeg, float pitchDeg) {
    const float y = yawDeg * kDegToRad, p = pitchDeg * kDegToRad;
    return {std::sin(y) * std::cos(p), -std::sin(p), std::cos(y) * std::cos(p)};
}

// The fraction of the remaining way that easing covers in `dt` seconds.
float eased(float rate, float dt) { return 1.0f - std::exp(-rate * dt); }

}  // namespace

class FollowCameras : public Subsystem {
public:
    static FollowCameras* of(World& world) { return world.subsystem<FollowCameras>(); }

    void add(FollowCamera* c) {
        if (std::find(rigs_.begin(), rigs_.end(), c->id()) == rigs_.end()) rigs_.push_back(c->id());
    }
    void remove(FollowCamera* c) { std::erase(rigs_, c->id()); }

    void lateUpdate(World& world, float) override {
        const std::vector<ObjectId> rigs = rigs_;
        for (ObjectId id : rigs) {
            auto* rig = dynamic_cast<FollowCamera*>(world.resolve(id));
            if (!rig || !rig->live()) continue;
            if (GameObject* target = rig->gameObject().parent()) follow(world, *rig, *target);
        }
    }
    void sceneEnding(World&) override {
        rigs_.clear();
        dressingFor_ = -1;
    }
    // After the other subsystems' late work: everything has moved by then.
    int order() const override { return 50; }

private:
    static void follow(World& world, FollowCamera& rig, GameObject& target) {
        const double now = world.unscaledTime();
        const float dt = rig.lastTime_ < 0 ? 0.0f : static_cast<float>(std::max(0.0, now - rig.lastTime_));
        rig.lastTime_ = now;
        const float heroYaw = yawOf(target.transform().forward());
        if (!rig.placed_) {
            rig.placed_ = true;
            rig.yaw_ = heroYaw;
            rig.pitch_ = rig.pitch;
            rig.distance_ = rig.distance;
        }
        orbit(world, rig, now, dt);
        recentre(rig, now, dt, heroYaw);
        of(world)->place(world, rig, target, dt);
    }

    // Comes round behind the hero when the player wants it there: the stick let go for a
    // moment, or pushed so that he runs away from the rig for a while. Across the view or
    // towards it, the rig holds still.
    static void recentre(FollowCamera& rig, double now, float dt, float heroYaw) {
        const float h = input::axis(inputs::Horizontal), v = input::axis(inputs::Vertical);
        const bool pushed = std::isfinite(h) && std::isfinite(v) && std::hypot(h, v) > kStickDeadZone;
        if (pushed) rig.lastPush_ = now;
        const float d = headingDelta(rig.yaw_, heroYaw);
        const bool away = pushed && std::fabs(d) < kAwayCone;
        if (!away) rig.awaySince_ = -1;
        else if (rig.awaySince_ < 0) rig.awaySince_ = now;
        if (now - rig.lastOrbit_ <= rig.recentreAfter) return;
        if (!rig.holdsAcross) return chase(rig, dt, d);
        float limit = 0;
        if (!pushed && now - rig.lastPush_ > rig.recentreAfter) limit = kRestRecentreRate;
        else if (away && now - rig.awaySince_ > kAwayAfter) limit = kAwayRecentreRate;
        if (limit <= 0) return;
        const float step = d * eased(rig.ease, dt);
        rig.yaw_ += std::clamp(step, -limit * dt, limit * dt);
        rig.pitch_ += (rig.pitch - rig.pitch_) * eased(rig.ease, dt);
    }

    // A character whose sideways push only turns it (the human form walks where it faces, at
    // the pace of the stick's forward push) could never cross a view that held still: the rig
    // follows its facing instead, except while the stick is pulled back (it walks backwards
    // then) or it has turned well across the view.
    static void chase(FollowCamera& rig, float dt, float delta) {
        const float h = input::axis(inputs::Horizontal), v = input::axis(inputs::Vertical);
        if (v < 0) return;
        if ((h != 0 || v != 0) && std::fabs(delta) >= kChaseLimit) return;
        rig.yaw_ += delta * eased(rig.ease, dt);
        rig.pitch_ += (rig.pitch - rig.pitch_) * eased(rig.ease, dt);
    }

    // The player's own turns: a drag that began on empty screen, or the right stick.
    static void orbit(World& world, FollowCamera& rig, double now, float dt) {
        Engine* engine = Engine::currentOrNull();
        if (!engine) return;
        InputState& in = engine->input();
        const Vec3 pointer = in.pointer();
        // The player's settings: which way each axis turns the view, and how fast.
        const float speed = std::clamp(prefs::getFloat(settings::kCameraSpeed, 1), 0.25f, 3.0f);
        const float turnX = (prefs::getFloat(settings::kInvertX, 0) != 0 ? -1 : 1) * speed;
        const float turnY = (prefs::getFloat(settings::kInvertY, 0) != 0 ? -1 : 1) * speed;
        for (int b = 0; b < 2; ++b) {
            if (!in.pointerPressed(b)) continue;
            ScreenControls* ui = world.subsystem<ScreenControls>();
            rig.dragging_ = b == 1 || !ui || !ui->controlAt(world, pointer);
            rig.dragFrom_ = pointer;
        }
        if (rig.dragging_ && !in.pointerHeld(0) && !in.pointerHeld(1)) rig.dragging_ = false;
        if (rig.dragging_) {
            const Vec3 d = pointer - rig.dragFrom_;
            rig.dragFrom_ = pointer;
            if (d.x != 0 || d.y != 0) {
                rig.yaw_ += d.x * rig.orbitSpeed * turnX;
                rig.pitch_ = clamp(rig.pitch_ - d.y * rig.orbitSpeed * turnY, kMinPitch, kMaxPitch);
                rig.lastOrbit_ = now;
            }
        }
        const float sx = in.axis(kLookHorizontal), sy = in.axis(kLookVertical);
        if (sx != 0 || sy != 0) {
            rig.yaw_ += sx * rig.stickSpeed * dt * turnX;
            rig.pitch_ = clamp(rig.pitch_ - sy * rig.stickSpeed * dt * turnY, kMinPitch, kMaxPitch);
            rig.lastOrbit_ = now;
        }
        rig.yaw_ = std::fmod(rig.yaw_, 360.0f);
    }

    void place(World& world, FollowCamera& rig, GameObject& target, float dt) {
        Physics* physics = Physics::current();
        const Vec3 feet = target.transform().position();
        const Vec3 pivot = feet + Vec3{0, rig.height, 0};
        // A giant near him asks for a view from lower and further off; the rig eases into it.
        float pitch = rig.pitch_, distance = rig.distance;
        if (physics) frameTall(*physics, rig, target, pivot, pitch, distance);
        // Up at once (a giant's head is never cut off while the rig turns), back down gently.
        const float wantPitch = pitch - rig.pitch_;
        if (wantPitch < rig.framePitch_) rig.framePitch_ = wantPitch;
        else rig.framePitch_ += (wantPitch - rig.framePitch_) * eased(2 * rig.ease, dt);
        rig.frameDistance_ += (distance - rig.distance - rig.frameDistance_) * eased(2 * rig.ease, dt);
        pitch = clamp(rig.pitch_ + rig.framePitch_, kGiantMinPitch, kMaxPitch);
        distance = rig.distance + rig.frameDistance_;

        // How far out the view is clear along a pitch: of the world's solids, the other
        // characters, and the dressing drawn without colliders.
        struct Way {
            Vec3 dir, offset;
            float length = 0, reach = 0;
        };
        auto wayAt = [&](float p) {
            Way w;
            w.dir = viewDirection(rig.yaw_, p);
            const Vec3 right = cross(Vec3::up(), Vec3{w.dir.x, 0, w.dir.z}).normalized();
            w.offset = right * rig.side - w.dir * distance;
            w.length = w.offset.length();
            w.reach = w.length;
            if (physics && w.length > 0) {
                const Vec3 out = w.offset / w.length;
                if (auto hit = physics->sphereCast(pivot, kProbeRadius, out, w.length, openView()))
                    w.reach = std::min(w.reach, hit->distance - kClearance);
                w.reach = std::min(w.reach, dressingClear(world, pivot, out, w.length) - kClearance);
            }
            return w;
        };
        Way way = wayAt(pitch);
        // Shut in close from above (under a tree's crown, an awning), a view from lower down
        // may still be open: the rig takes the lower one at once rather than crowd him.
        if (way.reach < kLowerWhenShut * way.length)
            for (float lower : {kLowPitch, kMinPitch}) {
                if (lower >= pitch) continue;
                Way w = wayAt(lower);
                if (w.reach > way.reach + 0.5f) way = w;
            }
        const Vec3 dir = way.dir, offset = way.offset;
        const float length = way.length, reach = way.reach;
        if (length <= 0) return;
        const float clear = std::max(reach, 0.0f) / length;
        // In at once, out gently; never closer than its least distance unless a wall says so.
        float f = rig.distance_ / std::max(distance, 1e-3f);
        if (clear < f) f = clear;
        else f += (clear - f) * eased(rig.ease, dt);
        f = std::min(f, clear);
        f = std::max(f, std::min(rig.minDistance / length, clear));
        rig.distance_ = f * distance;
        Vec3 at = pivot + offset * f;
        Vec3 look = dir;
        // Pulled in against his own body, the rig rises over his head and looks down at him.
        if (auto* cc = target.getComponent<CharacterController>()) {
            const float radius = std::fabs(cc->radius);
            const float top = feet.y + cc->center.y + std::fabs(cc->height) / 2;
            const Vec3 across{at.x - feet.x, 0, at.z - feet.z};
            const float near = radius + kBodyClearance + kProbeRadius;
            if (across.length() < near && at.y < top + kBodyClearance) {
                float rise = top + kBodyClearance + kProbeRadius - at.y;
                if (physics)
                    if (auto hit = physics->sphereCast(at, kProbeRadius, Vec3::up(), rise + kClearance, openView()))
                        rise = std::max(hit->distance - kClearance, 0.0f);
                rise = std::clamp(dressingClear(world, at, Vec3::up(), rise + kClearance) - kClearance, 0.0f, rise);
                at.y += rise * (1 - across.length() / near);
                const Vec3 toPivot = pivot - at;
                if (toPivot.length() > 1e-3f) look = toPivot.normalized();
            }
        }
        Transform& t = rig.transform();
        t.setPosition(at);
        t.setRotation(Quat::lookRotation(look));
    }

    // The pitch and distance that frame the nearest giant whole below the bars at the top of the
    // screen, from the rig's own pitch and distance; left as they are when there is none.
    void frameTall(Physics& physics, FollowCamera& rig, GameObject& target, Vec3 pivot, float& pitch,
                   float& standOff) {
        const int enemy = physics::layerNumber("Enemy");
        if (enemy < 0) return;
        float topY = 0, best = kTallReach;
        Vec3 foot{};
        for (Collider* c : physics.overlapSphere(pivot, kTallReach, LayerMask{1} << enemy, false)) {
            auto* cc = dynamic_cast<CharacterController*>(c);
            if (!cc || std::fabs(cc->height) < kTall || &cc->gameObject() == &target || !cc->live()) continue;
            const Vec3 at = cc->gameObject().transform().position();
            const float d = distance(at, pivot);
            if (d >= best) continue;
            best = d;
            foot = at;
            topY = at.y + cc->center.y + std::fabs(cc->height) / 2;
        }
        if (best >= kTallReach) return;
        float halfFov = 30.0f;
        if (auto* cam = rig.gameObject().getComponent<Camera>()) halfFov = cam->fieldOfView / 2;
        const float topAngle = std::atan(std::tan(halfFov * kDegToRad) * kTopFree) * kRadToDeg;
        for (int i = 0; i < 12; ++i) {
            const Vec3 dir = viewDirection(rig.yaw_, pitch);
            // Where it stands: as far off as asked, unless something behind the hero held it in
            // closer last frame.
            const float off = std::min(standOff, std::max(rig.distance_, rig.minDistance));
            const Vec3 at = pivot - dir * off;
            const Vec3 flat = Vec3{dir.x, 0, dir.z}.normalized();
            const float along = dot(Vec3{foot.x - at.x, 0, foot.z - at.z}, flat);
            if (along <= 0.5f) return;  // behind the rig or at it: nothing to frame
            const float up = std::atan2(topY - at.y, along) * kRadToDeg;
            if (up + pitch <= topAngle) return;
            // Level first, then further off, and only then looking up (the hero's head stays at
            // the middle of the view whatever the pitch; in a narrow street his feet may go).
            if (pitch > kGiantLevelPitch) pitch = std::max(topAngle - up, kGiantLevelPitch);
            else if (standOff < rig.distance * kGiantMostDistance && off >= standOff) standOff *= 1.2f;
            else if (pitch > kGiantMinPitch) pitch = std::max(topAngle - up, kGiantMinPitch);
            else return;
        }
    }

    // How far along the ray from `from` the dressing drawn without colliders leaves the view
    // clear (`most` when nothing is met).
    float dressingClear(World& world, Vec3 from, Vec3 dir, float most) {
        gatherDressing(world);
        float t = most;
        for (const Crown& c : crowns_)
            if (auto hit = enterSphere(from, dir, c, t + kProbeRadius)) t = std::min(t, *hit - kProbeRadius);
        for (const Awning& a : awnings_)
            if (auto hit = enterBox(from, dir, a, t + kProbeRadius)) t = std::min(t, *hit - kProbeRadius);
        return std::max(t, 0.0f);
    }

    // The city's trees and awnings, gathered once a scene, the way the city is drawn: a tree's
    // two crowns over its trunk, and an awning round the shop fronts of every building tall
    // enough to have them.
    void gatherDressing(World& world) {
        if (dressingFor_ == world.sceneGeneration) return;
        dressingFor_ = world.sceneGeneration;
        crowns_.clear();
        awnings_.clear();
        struct Box {
            Vec3 centre, size;
            Quat turn;
        };
        std::vector<Box> boxes;
        float street = 0;
        float groundArea = -1;
        auto visit = [&](auto& self, GameObject* o) -> void {
            if (!o->activeInHierarchy()) return;
            auto* r = o->getComponent<sc::Renderer>();
            const Transform& t = o->transform();
            if (r && r->enabled() && r->mesh == MeshKind::Tree && !o->getComponent<RigidBody>()) {
                const Vec3 foot = t.position();
                crowns_.push_back({foot + Vec3{0, 3.2f, 0}, 1.3f});
                crowns_.push_back({foot + Vec3{0.4f, 4.1f, -0.3f}, 0.85f});
            }
            auto* c = o->getComponent<Collider>();
            if (r && r->enabled() && r->mesh == MeshKind::Box && r->figure.empty() && c && !c->isTrigger &&
                !o->getComponent<RigidBody>() && !o->getComponentInParent<Animator>()) {
                Vec3 s = t.localScale();
                for (const GameObject* p = o->parent(); p; p = p->parent()) {
                    const Vec3 ps = p->transform().localScale();
                    s = {s.x * ps.x, s.y * ps.y, s.z * ps.z};
                }
                const Vec3 size{r->size.x * s.x, r->size.y * s.y, r->size.z * s.z};
                const Vec3 centre = t.position() + t.rotation() * Vec3{r->offset.x * s.x, r->offset.y * s.y, r->offset.z * s.z};
                const Quat turn = Quat::euler(0, t.rotation().eulerAngles().y, 0);
                if (size.x > 40 && size.z > 40 && size.y <= 2) {
                    if (size.x * size.z > groundArea) groundArea = size.x * size.z, street = centre.y + size.y / 2;
                } else if (size.y >= 3 && std::min(size.x, size.z) >= 4) {
                    boxes.push_back({centre, size, turn});
                }
            }
            for (GameObject* ch : o->children()) self(self, ch);
        };
        for (GameObject* r : world.roots()) visit(visit, r);
        for (const Box& b : boxes) {
            const float base = b.centre.y - b.size.y / 2;
            const float bodyBase = std::max(base, street + kKerbHeight);
            if (base + b.size.y - bodyBase <= 5) continue;
            const float y = bodyBase + kShopTop - kAwningBelowShopTop;
            awnings_.push_back({{b.centre.x, y, b.centre.z},
                                {b.size.x / 2 + kAwningDepth, kAwningThick / 2, b.size.z / 2 + kAwningDepth},
                                b.turn});
        }
    }

    // What the rig has to see past: everything solid (the lamps and trunks that aiming rays
    // skip as well), the other characters too, except the hero himself (the probe starts
    // inside him).
    static LayerMask openView() {
        LayerMask mask = ~LayerMask{0};
        if (int n = physics::layerNumber("Hero"); n >= 0) mask &= ~(LayerMask{1} << n);
        return mask;
    }

    std::vector<ObjectId> rigs_;
    long dressingFor_ = -1;  // the scene the dressing below was gathered for
    std::vector<Crown> crowns_;
    std::vector<Awning> awnings_;
};

namespace {
const bool registered = registerSubsystem([] { return std::make_unique<FollowCameras>(); });

}  // namespace

}  // namespace sc::host

namespace sc {

void FollowCamera::onLiveChanged(bool live) {
    host::World* world = host::World::current();
    auto* rigs = world ? world->subsystem<host::FollowCameras>() : nullptr;
    if (!rigs) return;
    if (live) rigs->add(this);
    else rigs->remove(this);
}

}  // namespace sc
