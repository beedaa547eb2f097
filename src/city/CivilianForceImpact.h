// Knocks a civilian down when the hero's heavy blows ("HPunch", "HKick") or a Spinner reach it:
// the fall animation, one shove along the hero's facing, and the civilian gone 2 s later.
// The light blows ("Punch", "Kick") are for enemies and props and leave civilians alone.
#pragma once

#include "frame/frame.h"

namespace sc {

class CivilianForceImpact : public Behaviour {
public:
    Ref<RigidBody> rigi;
    float force = 100;
    // The hero, looked up by tag when first enabled (a scene value is overwritten there).
    Ref<GameObject> target;
    Ref<Animator> anim;

    static void describe(Schema<CivilianForceImpact>& s) {
        s.field("rigi", &CivilianForceImpact::rigi, Private);
        s.field("force", &CivilianForceImpact::force);
        s.field("target", &CivilianForceImpact::target);
        s.field("anim", &CivilianForceImpact::anim);
        s.method("falsee", &CivilianForceImpact::falsee, false);
    }

    void firstFrame() override;
    void triggerEntered(Collider& other) override;
    void contactBegins(const Contact& c) override;

    void falsee();

private:
    void knockDown();
};

}  // namespace sc
