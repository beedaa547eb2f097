#include "enemies/BulletScript.h"

namespace sc {

namespace {
// The burst starts on the hero; the bullet goes a moment later.
constexpr float kRemoveAfterHit = 0.05f;
}

void BulletScript::describe(Schema<BulletScript>& s) {
    s.field("par", &BulletScript::par, Private);
    s.method("destroy", &BulletScript::destroy);
}

void BulletScript::firstFrame() { par = getComponent<ParticleEffect>(); }

void BulletScript::contactBegins(const Contact& c) {
    if (!c.other || !c.other->compareTag(tags::Player)) return;
    if (par) par->play();
    invoke(calls::destroy, kRemoveAfterHit);
}

void BulletScript::destroy() { scene::destroy(&gameObject()); }

SC_BEHAVIOUR(BulletScript);

}  // namespace sc
