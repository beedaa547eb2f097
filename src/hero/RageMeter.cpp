/*
 * Counts blows thrown into a clamped level and, once that level reaches kFull, lets Rage start a
 * timed state that ends in Calm. Level changes go through setLevel, which keeps the bar in step
 * with them. The punch and kick events share blowThrown, which either fills the level or, during a
 * rage, switches the given heavy volume on.
 */
#include "hero/RageMeter.h"

#include <algorithm>

namespace sc {

namespace {

void setColliderEnabled(const Ref<GameObject>& volume, bool on) {
    if (!volume) return;
    if (auto* c = volume->getComponent<Collider>()) c->setEnabled(on);
}

void setShown(const Ref<GameObject>& o, bool shown) {
    if (o) o->setActive(shown);
}

}  // namespace

void RageMeter::describe(Schema<RageMeter>& s) {
    s.field("rageSlider", &RageMeter::rageSlider);
    s.field("rageButton", &RageMeter::rageButton);
    s.field("heavyPunch", &RageMeter::heavyPunch);
    s.field("heavyKick", &RageMeter::heavyKick);
    s.field("perBlow", &RageMeter::perBlow);
    s.field("duration", &RageMeter::duration);
    s.field("raging", &RageMeter::raging);
    s.field("rage", &RageMeter::rage);
    s.method("CollisionOn", &RageMeter::CollisionOn);
    s.method("CollisionOff", &RageMeter::CollisionOff);
    s.method("CollisionOnK", &RageMeter::CollisionOnK);
    s.method("CollisionOffK", &RageMeter::CollisionOffK);
    s.method("Rage", &RageMeter::Rage);
    s.method("Calm", &RageMeter::Calm);
}

void RageMeter::firstFrame() {
    setLevel(rage);
    setShown(rageButton, rage >= kFull && !raging);
}

// While the rage lasts the bar runs down, so the player sees how long is left.
void RageMeter::everyFrame() {
    // With a duration of 8, a frame of 0.02 s takes off 100 * 0.02 / 8 = 0.25. The test on
    // duration keeps the division away from zero.
    if (raging && duration > 0) setLevel(rage - kFull * time::deltaTime() / duration);
}

void RageMeter::CollisionOn() { blowThrown(heavyPunch); }
void RageMeter::CollisionOnK() { blowThrown(heavyKick); }
void RageMeter::CollisionOff() { setColliderEnabled(heavyPunch, false); }
void RageMeter::CollisionOffK() { setColliderEnabled(heavyKick, false); }

void RageMeter::blowThrown(const Ref<GameObject>& heavy) {
    if (raging) {
        setColliderEnabled(heavy, true);
        return;
    }
    setLevel(rage + perBlow);
    if (rage >= kFull) setShown(rageButton, true);
}

void RageMeter::Rage() {
    // A second press during a rage stops here, so it cannot queue another Calm.
    if (raging || rage < kFull) return;
    raging = true;
    setShown(rageButton, false);
    invoke("Calm", duration);
}

void RageMeter::Calm() {
    raging = false;
    setLevel(0);
    // The rage can run out in the middle of a blow, so both volumes go off here without waiting
    // for the animation's event.
    setColliderEnabled(heavyPunch, false);
    setColliderEnabled(heavyKick, false);
}

void RageMeter::setLevel(float value) {
    rage = std::clamp(value, 0.0f, kFull);
    if (rageSlider) rageSlider->setValue(rage);
}

SC_BEHAVIOUR(RageMeter);

}  // namespace sc
