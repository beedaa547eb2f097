#include "hero/FlyDown.h"

namespace sc {

void FlyDown::everyFrame() {
    grounded = false;
    if (!tron) return;
    // The floor is looked for every frame, held or not.
    auto hit = physics::raycast(tron->position(), Vec3::down(), rayheight);
    if (hit && hit->collider && hit->collider->gameObject().compareTag(tags::Floor)) grounded = true;
    if (buttonpressed && tron->localPosition().y > kFloorLimit && !grounded)
        tron->translate(Vec3::up() * -(downSpeed * time::deltaTime()));
}

SC_BEHAVIOUR(FlyDown);

}  // namespace sc
