// The follow camera: the rig that rides behind the hero. It looks along its own heading over a
// point above him, standing a little to his right so that he is framed left of centre and what
// is ahead of him stays in view. The player turns it round him by dragging on empty screen
// (either mouse button) or with the right stick; left alone for a moment it eases back behind
// him, unless he is running at it, when it holds and backs away before him instead of swinging
// round (which would turn his "back" into "forward"). Something solid between the rig and the
// hero pulls it in at once; it eases out again once the way is clear.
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
// Beyond this angle between the hero's facing and the rig's heading it does not recentre.
constexpr float kRecentreLimit = 120.0f;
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
        if (now - rig.lastOrbit_ > rig.recentreAfter) {
            const float d = headingDelta(rig.yaw_, heroYaw);
            if (mayRecentre(d)) rig.yaw_ += d * eased(rig.ease, dt);
            rig.pitch_ += (rig.pitch - rig.pitch_) * eased(rig.ease, dt);
        }
        place(rig, target, dt);
    }

    // Swinging round behind a hero who is running at the camera would turn the player's "back"
    // into "forward" under his thumb: while the stick is pulled back, or he runs well across
    // the view, the rig holds its heading. A hero left standing is recentred whatever the angle.
    static bool mayRecentre(float delta) {
        const float h = input::axis(inputs::Horizontal), v = input::axis(inputs::Vertical);
        if (v < 0) return false;
        if (h == 0 && v == 0) return true;
        return std::fabs(delta) < kRecentreLimit;
    }

    // The player's own turns: a drag that began on empty screen, or the right stick.
    static void orbit(World& world, FollowCamera& rig, double now, float dt) {
        Engine* engine = Engine::currentOrNull();
        if (!engine) return;
        InputState& in = engine->input();
        const Vec3 pointer = in.pointer();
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
                rig.yaw_ += d.x * rig.orbitSpeed;
                rig.pitch_ = clamp(rig.pitch_ - d.y * rig.orbitSpeed, kMinPitch, kMaxPitch);
                rig.lastOrbit_ = now;
            }
        }
        const float sx = in.axis(kLookHorizontal), sy = in.axis(kLookVertical);
        if (sx != 0 || sy != 0) {
            rig.yaw_ += sx * rig.stickSpeed * dt;
            rig.pitch_ = clamp(rig.pitch_ - sy * rig.stickSpeed * dt, kMinPitch, kMaxPitch);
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
