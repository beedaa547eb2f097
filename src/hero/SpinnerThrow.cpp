/*
 * Clones the spinner template at the launch point, sounds the throw and pushes the clone forward
 * by `shootSpeed`; the animation trigger is a separate call, throwing nothing itself.
 */
#include "hero/SpinnerThrow.h"

namespace sc {

void SpinnerThrow::animate() {
    if (anim) anim->setTrigger(params::Throw);
}

void SpinnerThrow::Throw2() { app::log("Throw"); }

void SpinnerThrow::Throw() {
    if (!spinner || !Captain) return;
    const Transform& from = Captain->transform();
    audio::playAt("throw", from.position());
    GameObject* s = scene::clone(spinner, from.position(), from.rotation());
    if (!s) return;
    if (auto* body = s->getComponent<RigidBody>()) body->addForce(from.forward() * shootSpeed);
}

SC_BEHAVIOUR(SpinnerThrow);

}  // namespace sc
