#include "city/CivilianScript.h"

namespace sc {

void CivilianScript::created() {
    controller = getComponent<CharacterController>();
    heading = static_cast<float>(random::range(0, 360));
    // Face the first heading at once, so a civilian never starts out turning from 0.
    transform().setEulerAngles({0, heading, 0});
    startRoutine(NewHeading());
}

Routine CivilianScript::NewHeading() {
    for (;;) {
        NewHeadingRoutine();
        // Read again on every pass: a scene or test may change the pace while it walks.
        co_await wait(directionChangeInterval);
    }
}

void CivilianScript::NewHeadingRoutine() {
    const float low = clamp(heading - maxHeadingChange, 0, 360);
    const float high = clamp(heading + maxHeadingChange, 0, 360);
    heading = random::range(low, high);
    targetRotation = {0, heading, 0};
}

void CivilianScript::everyFrame() {
    // The Euler triple is turned as a plain vector, not as a rotation: while upright this closes
    // the given fraction of the remaining yaw each frame, which is the easing the walk was tuned
    // with.
    const Vec3 current = transform().eulerAngles();
    const float fraction = time::deltaTime() * directionChangeInterval;
    transform().setEulerAngles(slerp(current, targetRotation, fraction));
    if (CharacterController* c = controller.get()) c->simpleMove(transform().forward() * speed);
}

SC_BEHAVIOUR(CivilianScript);

}  // namespace sc
