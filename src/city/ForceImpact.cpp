#include "city/ForceImpact.h"

namespace sc {

Renderer* ForceImpact::matRenderer() const {
    GameObject* body = mat.get();
    return body ? body->getComponent<Renderer>() : nullptr;
}

void ForceImpact::firstFrame() {
    character = scene::findWithTag(tags::Player);
    rigi = getComponent<RigidBody>();
    par = getComponent<ParticleEffect>();
    if (Renderer* r = matRenderer()) carColor = r->color();
}

void ForceImpact::triggerEntered(Collider& other) {
    if (other.gameObject().compareTag(tags::Punch) || other.gameObject().compareTag(tags::Kick))
        knockBack(true);
}

void ForceImpact::contactBegins(const Contact& c) {
    if (c.other && c.other->compareTag(tags::Spinner)) knockBack(false);
}

void ForceImpact::knockBack(bool alongHeroFacing) {
    if (ParticleEffect* p = par.get()) p->play();
    if (Renderer* r = matRenderer()) r->setColor(Color::black());
    RigidBody* body = rigi.get();
    if (body) body->addForce(Vec3::up() * UpForce);
    // The hero's facing, not the line from him to the prop.
    GameObject* hero = character.get();
    if (alongHeroFacing && body && hero) body->addForce(hero->transform().forward() * force);
    invoke(calls::Destroy, 3);
}

void ForceImpact::Destroy() {
    gameObject().setActive(false);
    // Restored even while hidden, so a scene that shows the prop again shows its own colour.
    if (Renderer* r = matRenderer()) r->setColor(carColor);
}

SC_BEHAVIOUR(ForceImpact);

}  // namespace sc
