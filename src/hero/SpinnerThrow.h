// A plain thrower: one Spinner from one launch point, with no stock and no lock-on.
#pragma once

#include "frame/frame.h"

namespace sc {

class SpinnerThrow : public Behaviour {
public:
    TemplateRef spinner;
    float shootSpeed = 50;        // launch force
    Ref<GameObject> Captain;      // launch point and direction
    Ref<Animator> anim;           // gets the "Throw" trigger

    static void describe(Schema<SpinnerThrow>& s) {
        s.field("spinner", &SpinnerThrow::spinner);
        s.field("shootSpeed", &SpinnerThrow::shootSpeed);
        s.field("Captain", &SpinnerThrow::Captain);
        s.field("anim", &SpinnerThrow::anim);
        s.method("animate", &SpinnerThrow::animate);
        s.method("Throw2", &SpinnerThrow::Throw2);
        s.method("Throw", &SpinnerThrow::Throw);
    }

    void animate();
    void Throw2();
    void Throw();
};

}  // namespace sc
