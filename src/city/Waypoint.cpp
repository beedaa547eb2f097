/*
 * Turns its object towards a replaceable target, following the target's current position frame by
 * frame.
 */
#include "city/Waypoint.h"

namespace sc {

void Waypoint::everyFrame() {
    if (Transform* t = target.get()) transform().lookAt(t->position(), Vec3::up());
}

void Waypoint::lookat(Transform* obj) {
    target = obj;
}

SC_BEHAVIOUR(Waypoint);

}  // namespace sc
