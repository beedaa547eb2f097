// The characters' control set-up: a character with a controller is moved by the root motion of
// the animation state it is in. Its behaviours only set animation parameters; the state's
// forward speed and turn rate carry it, through the controller, which brings gravity, steps
// and walls. While the "Fly" parameter is set there is no gravity: flight holds the hero up.
#include <vector>

#include "frame/components.h"
#include "frame/vocabulary.h"
#include "host/subsystem.h"
#include "host/world.h"

namespace sc::host {

namespace {

class CharacterMotion : public Subsystem {
public:
    void update(World& world, float dt) override {
        if (dt <= 0) return;
        std::vector<GameObject*> stack(world.roots().begin(), world.roots().end());
        while (!stack.empty()) {
            GameObject* o = stack.back();
            stack.pop_back();
            if (!o->activeInHierarchy()) continue;
            for (auto* c : o->children()) stack.push_back(c);
            auto* anim = o->getComponent<Animator>();
            auto* cc = o->getComponent<CharacterController>();
            if (!anim || !cc || !anim->live() || !cc->live() || !anim->applyRootMotion) continue;
            // An agent steers its own object; the two must not both move it.
            if (auto* agent = o->getComponent<NavAgent>(); agent && agent->live()) continue;
            move(*o, *anim, *cc, dt);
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
