// A passer-by: walks forward at a steady pace and drifts from heading to heading in small random
// steps. The knock-down lives apart, in CivilianForceImpact on the same object.
#pragma once

#include "frame/frame.h"

namespace sc {

class CivilianScript : public Behaviour {
public:
    float speed = 5;
    // Seconds between two heading choices, and also the factor of the per-frame turn.
    float directionChangeInterval = 1;
    float maxHeadingChange = 30;
    Ref<CharacterController> controller;
    // Degrees about the vertical, kept inside [0, 360]: a drift is clamped, never wrapped.
    float heading = 0;
    Vec3 targetRotation{};

    static void describe(Schema<CivilianScript>& s) {
        s.field("speed", &CivilianScript::speed);
        s.field("directionChangeInterval", &CivilianScript::directionChangeInterval);
        s.field("maxHeadingChange", &CivilianScript::maxHeadingChange);
        s.field("controller", &CivilianScript::controller, Private);
        s.field("heading", &CivilianScript::heading, Private);
        s.field("targetRotation", &CivilianScript::targetRotation, Private);
        s.method("NewHeading", &CivilianScript::NewHeading, false);
        s.method("NewHeadingRoutine", &CivilianScript::NewHeadingRoutine, false);
    }

    void created() override;
    void everyFrame() override;

    Routine NewHeading();
    void NewHeadingRoutine();
};

}  // namespace sc
