// Shows a fade object for 3 s whenever a passenger ("Passenger") bumps into this object. Each bump
// starts its own 3 s; a later bump does not stretch the fade of an earlier one.
#pragma once

#include "frame/frame.h"

namespace sc {

class AnimatorController1 : public Behaviour {
public:
    Ref<GameObject> Fade;

    static void describe(Schema<AnimatorController1>& s) {
        s.field("Fade", &AnimatorController1::Fade);
        s.method("Wait", &AnimatorController1::Wait, false);
    }

    void contactBegins(const Contact& c) override;
    Routine Wait();
};

}  // namespace sc
