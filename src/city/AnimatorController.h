// Shows a fade object for 3 s whenever an enemy ("Enemy") bumps into this object. Each bump
// starts its own 3 s; a later bump does not stretch the fade of an earlier one.
#pragma once

#include "frame/frame.h"

namespace sc {

class AnimatorController : public Behaviour {
public:
    Ref<GameObject> Fade;

    static void describe(Schema<AnimatorController>& s) {
        s.field("Fade", &AnimatorController::Fade);
        s.method("Wait", &AnimatorController::Wait, false);
    }

    void contactBegins(const Contact& c) override;
    Routine Wait();
};

}  // namespace sc
