#include "city/CivilianForceImpact.h"

namespace sc {

void CivilianForceImpact::firstFrame() {
    target = scene::findWithTag(tags::Player);
    rigi = getComponent<RigidBody>();
}

void CivilianForceImpact::triggerEntered(Collider& other) {
    if (other.gameObject().compareTag(tags::HPunch) || other.gameObject().compareTag(tags::HKick))
        knockDown();
}

void CivilianForceImpact::contactBegins(const Contact& c) {
    if (c.other && c.other->compareTag(tags::Spinner)) knockDown();
}

void CivilianForceImpact::knockDown() {
    if (Animator* a = anim.get()) a->setBool(params::Fall, true);
    // Along the hero's facing, not away from him: a blow sends the body the way he looks.
    RigidBody* body = rigi.get();
    GameObject* hero = target.get();
    if (body && hero) body->addForce(hero->transform().forward() * force);
    // Every hit asks again; the first one to come due hides the civilian, the rest find it hidden.
    invoke(calls::falsee, 2);
}

// Hidden, not destroyed: the object stays in the scene, out of play.
void CivilianForceImpact::falsee() {
    gameObject().setActive(false);
}

SC_BEHAVIOUR(CivilianForceImpact);

}  // namespace sc
