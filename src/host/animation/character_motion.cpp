// The characters' control set-up: a character with a controller is moved by the root motion of
// the animation state it is in. Its behaviours only set animation parameters; the state's
// forward speed and turn rate carry it, through the controller, which brings gravity, steps
// and walls. While the "Fly" parameter is set there is no gravity: flight holds the hero up.
#include <vector>

#include "frame/components.h"
#include "frame/vocabulary.h"
#include "host/animation/animation.h"
#include "host/core/subsystem.h"
#include "host/core/world.h"

namespace sc::host {

namespace {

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
            auto* cc = o.getComponent<CharacterController>();
            if (!cc || !cc->live()) continue;
            // An agent steers its own object; the two must not both move it.
            if (auto* agent = o.getComponent<NavAgent>(); agent && agent->live()) continue;
            move(o, *a, *cc, dt);
        }
    }
    // After the animation has picked this frame's state, before agents move.
    int order() const override { return 5; }

private:
    static void move(GameObject& o, const Animator& anim, CharacterController& cc, float dt) {
        Transform& t = o.transform();
        if (float turn = anim.rootTurnRate(); turn != 0)
            t.setRotation(Quat::angleAxis(turn * dt, Vec3::up()) * t.rotation());
        Vec3 forward = t.forward();
        forward.y = 0;
        Vec3 velocity = forward.normalized() * anim.rootForwardSpeed();
        if (anim.getBool(params::Fly)) cc.move(velocity * dt);
        else cc.simpleMove(velocity);
    }
};

const bool registered = registerSubsystem([] { return std::make_unique<CharacterMotion>(); });

}  // namespace

}  // namespace sc::host
