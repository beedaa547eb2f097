// The characters' control set-up: a character with a controller is moved by the root motion of
// the animation state it is in. Its behaviours only set animation parameters; the state's
// forward speed and turn rate carry it, through the controller, which brings gravity, steps
// and walls. While the "Fly" parameter is set there is no gravity: flight holds the hero up.
//
// The hero's states say more: in a state that steers, the stick turns him towards where it
// points as the player sees it (pushed back, he turns round and runs at the camera); in one
// with a throttle, the stick's push sets the pace; a state with lift throws him up as he enters
// it on his feet, and in the air he keeps the pace he took off with.
#include <cmath>
#include <vector>

#include "frame/components.h"
#include "frame/services.h"
#include "frame/vocabulary.h"
#include "host/animation/animation.h"
#include "host/core/subsystem.h"
#include "host/core/world.h"

namespace sc::host {

namespace {

// Degrees per second that steering turns the hero at most: half a turn in a quarter second.
constexpr float kSteerRate = 720.0f;
// A stick pushed less than this is at rest as far as steering goes.
constexpr float kStickDeadZone = 0.15f;

float yawOf(Vec3 d) { return std::atan2(d.x, d.z) * kRadToDeg; }

// The difference b - a of two headings, in (-180, 180].
float headingDelta(float a, float b) {
    float d = std::fmod(b - a, 360.0f);
    if (d > 180) d -= 360;
    if (d <= -180) d += 360;
    return d;
}

// The heading the player sees the stick from: the follow camera riding with the character, or
// the world's own axes where it has none.
float viewYaw(const GameObject& o) {
    for (const GameObject* child : o.children())
        if (auto* rig = child->getComponent<FollowCamera>(); rig && rig->placed_ && child->activeInHierarchy())
            return rig->yaw_;
    return 0;
}

class CharacterMotion : public Subsystem {
public:
    void update(World& world, float dt) override {
        if (dt <= 0) return;
        auto* animation = world.subsystem<Animation>();
        if (!animation) return;
        // Only live animators can carry anyone; copied, since a move may wake other things.
        std::vector<Animator*> animators;
        for (Animator* a : animation->liveList())
            if (a && a->applyRootMotion) animators.push_back(a);
        for (Animator* a : animators) {
            if (!world.resolve(a->id()) || !a->live()) continue;
            GameObject& o = a->gameObject();
            // An agent steers its own object; the two must not both move it.
            if (auto* agent = o.getComponent<NavAgent>(); agent && agent->live()) continue;
            if (auto* cc = o.getComponent<CharacterController>(); cc && cc->live()) move(o, *a, *cc, dt);
            else if (auto* body = o.getComponent<RigidBody>(); body && body->live() && !body->isKinematic)
                moveBody(o, *a, *body, dt);
        }
    }
    // After the animation has picked this frame's state, before agents move.
    int order() const override { return 5; }

private:
    static const ControllerAsset::State* stateOf(AnimatorState& s) {
        return s.asset && s.current >= 0 ? &s.asset->states[static_cast<std::size_t>(s.current)] : nullptr;
    }

    // Turns the character as its state and the stick say; returns the velocity its state's pace
    // gives it along its facing.
    static Vec3 turnAndPace(GameObject& o, Animator& anim, const ControllerAsset::State* st, float dt) {
        Transform& t = o.transform();
        const Vec3 stickDir{input::axis(inputs::Horizontal), 0, input::axis(inputs::Vertical)};
        const float push = std::min(stickDir.length(), 1.0f);
        const bool steering = st && st->steer && push > kStickDeadZone;

        if (steering) {
            // The stick as the player sees it: up is away from the camera, right is its right.
            const float want = viewYaw(o) + yawOf(stickDir);
            const float now = yawOf(t.forward());
            const float d = headingDelta(now, want);
            const float step = std::min(std::fabs(d), kSteerRate * dt);
            t.setRotation(Quat::angleAxis(std::copysign(step, d), Vec3::up()) * t.rotation());
        } else if (float turn = anim.rootTurnRate(); turn != 0) {
            t.setRotation(Quat::angleAxis(turn * dt, Vec3::up()) * t.rotation());
        }

        Vec3 forward = t.forward();
        forward.y = 0;
        float speed = anim.rootForwardSpeed();
        if (st && st->throttle) speed *= push;
        return forward.normalized() * speed;
    }

    // The rigid-body set-up (the human form on a body of its own): the state turns it the same
    // way, and its pace is the body's speed across the ground; falling and jumps stay the
    // body's. A state that neither moves nor steers leaves the body to itself, so a jump
    // carries on as it left the ground.
    static void moveBody(GameObject& o, Animator& anim, RigidBody& body, float dt) {
        AnimatorState& s = AnimatorState::ensure(anim);
        const ControllerAsset::State* st = stateOf(s);
        if (!st || (st->forward == 0 && st->turn == 0 && !st->steer)) return;
        const Vec3 pace = turnAndPace(o, anim, st, dt);
        const Vec3 now = body.velocity();
        body.setVelocity({pace.x, now.y, pace.z});
    }

    static void move(GameObject& o, Animator& anim, CharacterController& cc, float dt) {
        AnimatorState& s = AnimatorState::ensure(anim);
        const ControllerAsset::State* st = stateOf(s);
        Vec3 velocity = turnAndPace(o, anim, st, dt);
        const float speed = velocity.length();

        // Only a controller that knows flight can be flying (the human form has no "Fly"); a
        // hero struck down in flight falls.
        const bool dead = s.asset && s.asset->param(params::Death) >= 0 && anim.getBool(params::Death);
        if (s.asset && s.asset->param(params::Fly) >= 0 && anim.getBool(params::Fly) && !dead) {
            cc.move(velocity * dt);
            s.carried = velocity;
            return;
        }
        // Entering a state with lift on his feet throws him up, once per entry.
        if (st && st->lift > 0 && s.liftedSerial != s.serial) {
            s.liftedSerial = s.serial;
            if (cc.isGrounded()) cc.launch(st->lift);
        }
        // In the air a state without its own pace keeps the one he left the ground with.
        if (!cc.isGrounded() && speed == 0) velocity = s.carried;
        cc.simpleMove(velocity);
        if (cc.isGrounded()) s.carried = velocity;
    }
};

const bool registered = registerSubsystem([] { return std::make_unique<CharacterMotion>(); });

}  // namespace

}  // namespace sc::host
