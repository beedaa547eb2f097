/*
 * Turns calls made by name into effects on the enemy's parts. EnemyAttack() and EnemyAttackOff()
 * mark the start and end of the time the punch volume is on. Shoot() fires through the gunfire
 * helper shared with EnemyScript, then books DisableEffects() to end the flash.
 */
#include "enemies/AnimationEvents.h"

#include "enemies/gunfire.h"

namespace sc {

namespace {
constexpr float kFlashSeconds = 0.5f;
}

void AnimationEvents::describe(Schema<AnimationEvents>& s) {
    s.field("Punch", &AnimationEvents::Punch);
    s.field("Kick", &AnimationEvents::Kick);
    s.field("gunParticles", &AnimationEvents::gunParticles);
    s.field("gunLight", &AnimationEvents::gunLight);
    s.field("bullet", &AnimationEvents::bullet);
    s.field("bulletShooter", &AnimationEvents::bulletShooter);
    s.field("shootSpeed", &AnimationEvents::shootSpeed);
    s.field("rigi", &AnimationEvents::rigi);
    // These names are how methods are reached from outside the code, so renaming one means
    // changing whatever calls it by name as well.
    s.method("EnemyAttack", &AnimationEvents::EnemyAttack);
    s.method("EnemyAttackOff", &AnimationEvents::EnemyAttackOff);
    s.method("Shoot", &AnimationEvents::Shoot);
    s.method("DisableEffects", &AnimationEvents::DisableEffects);
}

void AnimationEvents::firstFrame() { rigi = getComponentInParent<RigidBody>(); }

void AnimationEvents::triggerEntered(Collider& other) {
    // Only a heavy punch is worth a note; the enemy's own behaviour does the reacting.
    if (other.gameObject().compareTag(tags::HPunch)) app::log("Player hit");
}

void AnimationEvents::EnemyAttack() { enemies::switchHitVolume(Punch, true); }
void AnimationEvents::EnemyAttackOff() { enemies::switchHitVolume(Punch, false); }

void AnimationEvents::Shoot() {
    enemies::fireBullet(gunParticles.get(), gunLight.get(), bullet, bulletShooter.get(), shootSpeed);
    // The light is put out half a second after the shot; the particles are not touched by that
    // call.
    invoke(calls::DisableEffects, kFlashSeconds);
}

void AnimationEvents::DisableEffects() {
    if (gunLight) gunLight->setEnabled(false);
}

SC_BEHAVIOUR(AnimationEvents);

}  // namespace sc
