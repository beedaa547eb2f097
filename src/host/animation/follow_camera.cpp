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
// pulls it in at once; it eases out again once the way is clear.
//
// It runs after every behaviour of the frame has moved things, on real time, so that it keeps
// moving smoothly in slow motion.
#include <algorithm>
#include <cmath>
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
    void sceneEnding(World&) override { rigs_.clear(); }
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
        place(rig, target, dt);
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

    static void place(FollowCamera& rig, GameObject& target, float dt) {
        const Vec3 dir = viewDirection(rig.yaw_, rig.pitch_);
        const Vec3 right = cross(Vec3::up(), Vec3{dir.x, 0, dir.z}).normalized();
        const Vec3 pivot = target.transform().position() + Vec3{0, rig.height, 0};
        const Vec3 offset = right * rig.side - dir * rig.distance;
        const float length = offset.length();
        if (length <= 0) return;
        // How much of the way out the view is clear.
        float clear = 1.0f;
        if (Physics* physics = Physics::current())
            if (auto hit = physics->sphereCast(pivot, kProbeRadius, offset / length, length, openView()))
                clear = std::max(hit->distance - kClearance, 0.0f) / length;
        // In at once, out gently; never closer than its least distance unless a wall says so.
        float f = rig.distance_ / std::max(rig.distance, 1e-3f);
        if (clear < f) f = clear;
        else f += (clear - f) * eased(rig.ease, dt);
        f = std::min(f, clear);
        f = std::max(f, std::min(rig.minDistance / length, clear));
        rig.distance_ = f * rig.distance;
        Transform& t = rig.transform();
        t.setPosition(pivot + offset * f);
        t.setRotation(Quat::lookRotation(dir));
    }

    // What the rig has to see past: everything solid except the characters themselves.
    static LayerMask openView() {
        LayerMask mask = ~(LayerMask{1} << physics::kIgnoreRaycastLayer);
        for (const char* layer : {"Hero", "Enemy"})
            if (int n = physics::layerNumber(layer); n >= 0) mask &= ~(LayerMask{1} << n);
        return mask;
    }

    std::vector<ObjectId> rigs_;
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
