// A prop that the hero's light blows ("Punch", "Kick") send flying: it bursts, turns black, is
// thrown up and along the hero's facing, and vanishes 3 s later with its own colour back.
// A Spinner does the same but only throws it up. Heavy blows ("HPunch", "HKick") are for
// civilians and pass through props.
#pragma once

#include "frame/frame.h"

namespace sc {

class ForceImpact : public Behaviour {
public:
    Ref<ParticleEffect> par;
    Ref<RigidBody> rigi;
    float force = 100;
    float UpForce = 100;
    // The visible body whose own material copy is blackened and restored.
    Ref<GameObject> mat;
    // The hero, looked up by tag when first enabled.
    Ref<GameObject> character;
    // The colour of `mat` when first enabled, put back when the prop vanishes.
    Color carColor{0, 0, 0, 0};

    static void describe(Schema<ForceImpact>& s) {
        s.field("par", &ForceImpact::par, Private);
        s.field("rigi", &ForceImpact::rigi, Private);
        s.field("force", &ForceImpact::force);
        s.field("UpForce", &ForceImpact::UpForce);
        s.field("mat", &ForceImpact::mat);
        s.field("character", &ForceImpact::character);
        s.field("carColor", &ForceImpact::carColor);
        s.method("Destroy", &ForceImpact::Destroy);
    }

    void firstFrame() override;
    void triggerEntered(Collider& other) override;
    void contactBegins(const Contact& c) override;

    void Destroy();

private:
    void knockBack(bool alongHeroFacing);
    Renderer* matRenderer() const;
};

}  // namespace sc
